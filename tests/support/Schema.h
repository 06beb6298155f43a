#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tallivo::test {

// The project's own copy of the FatturaPA schema: resources/schemas.
QString schemaFolder();
QString schemaFile();

// Whether each file passes the FatturaPA schema, as xmllint says, offline (the folder's catalog maps the
// signature schema to its local copy). Without xmllint (libxml2-utils) the calling test fails, and nothing is
// returned; `report`, when given, receives what xmllint said.
std::optional<QList<bool>> schemaVerdicts(const QStringList& files, QString* report = nullptr);

} // namespace tallivo::test
