#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

class QIODevice;

namespace tallivo::test {

// An entry of a zip file, as its central directory lists it.
struct ZipEntry {
    QString name;
    int method = 0; // 0 stored, 8 deflated
    qint64 compressedSize = 0;
    qint64 size = 0;
    qint64 localHeader = 0;
    quint32 crc = 0;
};

// Reads a zip file (a workbook is one) entry by entry, inflating each in pieces, so that memory stays flat
// however large an entry is.
class ZipReader {
public:
    explicit ZipReader(QIODevice& device);
    // The entries of the central directory; false when the file is not a sound zip.
    bool entries(std::vector<ZipEntry>& out);
    // Hands the entry's bytes to `piece` in order; false when they cannot be read or do not inflate to the
    // size and checksum the directory gives.
    bool read(const ZipEntry& entry, const std::function<void(QByteArrayView)>& piece);

private:
    QByteArray readAt(qint64 offset, qint64 length);
    QIODevice& m_device;
};

} // namespace tallivo::test
