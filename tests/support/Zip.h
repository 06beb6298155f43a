#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tallivo::test {

// One entry of a zip file (a workbook is one), inflated; nothing when the file or the entry is not there.
std::optional<QByteArray> zipEntry(const QString& path, const QString& name);

} // namespace tallivo::test
