/*
 * Takes one named entry out of a zip file on disk and inflates it whole into memory, using
 * ZipReader for the directory and the inflating.
 */
#include "support/Zip.h"

#include "support/ZipReader.h"

#include <QFile>

namespace tallivo::test {

std::optional<QByteArray> zipEntry(const QString& path, const QString& name) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    ZipReader zip(f);
    std::vector<ZipEntry> entries;
    if (!zip.entries(entries))
        return std::nullopt;
    // The first entry whose name matches exactly is the one used. A read that fails the size or
    // checksum check yields nothing at all, never a partial byte array.
    for (const ZipEntry& e : entries) {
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
