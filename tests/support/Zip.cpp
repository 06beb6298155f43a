#include "support/Zip.h"

#include "core/export/ZipReader.h"

#include <QFile>

namespace tallivo::test {

std::optional<QByteArray> zipEntry(const QString& path, const QString& name) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    spreadsheet::ZipReader zip(f);
    std::vector<spreadsheet::ZipEntry> entries;
    if (!zip.entries(entries))
        return std::nullopt;
    for (const spreadsheet::ZipEntry& e : entries) {
        if (e.name != name)
            continue;
        QByteArray bytes;
        if (!zip.read(e, [&](QByteArrayView piece) { bytes.append(piece); }))
            return std::nullopt;
        return bytes;
    }
    return std::nullopt;
}

} // namespace tallivo::test
