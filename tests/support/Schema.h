#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tallivo::test {

// The project's own copy of the FatturaPA schema: resources/schemas.
QString schemaFolder();
QString schemaFile();

// The copy of the schema of the exchange system's messages.
QString messagesSchemaFile();

// Whether each file passes the FatturaPA schema (or `schema`), as xmllint says, offline (the folder's catalog maps
// the signature schema to its local copy). Without xmllint (libxml2-utils) the calling test fails, and nothing is
// returned; `report`, when given, receives what xmllint said.
std::optional<QList<bool>> schemaVerdicts(const QStringList& files, QString* report = nullptr,
                                          const QString& schema = schemaFile());

} // namespace tallivo::test
