/*
 * Reads a zip file through its central directory and streams entries out through a callback.
 * entries finds the end record near the file's tail and walks the directory's 46-byte headers;
 * read goes to an entry's local header, skips that header's own name and extra field, then either
 * copies stored bytes or inflates raw deflate data in 64 KiB pieces. A running CRC-32 and a byte
 * count are checked against the directory at the end. Every multi-byte field is little-endian and
 * is read by u16 and u32.
 */
#include "support/ZipReader.h"

#include <QIODevice>

#include <zlib.h>

namespace tallivo::test {
namespace {

constexpr qint64 kPiece = 64 * 1024;

// Little-endian: the bytes 01 02 03 04 at `at` give 0x04030201. Callers check first that four
// bytes lie at `at`.
quint32 u32(const QByteArray& b, qsizetype at) {
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
           quint32(quint8(b[at + 3])) << 24;
}

quint16 u16(const QByteArray& b, qsizetype at) {
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

} // namespace

ZipReader::ZipReader(QIODevice& device) : m_device(device) {}

// Returns an empty array for a negative offset or length, or when the seek fails. A read past the
// end returns fewer bytes than asked, which callers catch by checking the size.
QByteArray ZipReader::readAt(qint64 offset, qint64 length) {
    if (offset < 0 || length < 0 || !m_device.seek(offset))
        return {};
    return m_device.read(length);
}

bool ZipReader::entries(std::vector<ZipEntry>& out) {
    out.clear();
    const qint64 size = m_device.size();
    // The end record lies in the last 64 KiB (its comment is at most that long).
    const qint64 tailStart = std::max<qint64>(0, size - 65557);
    const QByteArray tail = readAt(tailStart, size - tailStart);
    // The search runs from the end of the tail, so the last signature found is taken; all 22 bytes
    // of the end record must then fit in the tail.
    const qsizetype end = tail.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > tail.size())
        return false;
    const int count = u16(tail, end + 10);
    // The directory's size is at offset 12 and its start at offset 16. A start past the file gives
    // a short or empty array, which the header check in the loop rejects.
    const QByteArray directory = readAt(u32(tail, end + 16), u32(tail, end + 12));
    qsizetype at = 0;
    for (int i = 0; i < count; ++i) {
        if (at + 46 > directory.size() || u32(directory, at) != 0x02014b50)
            return false;
        ZipEntry e;
        e.method = u16(directory, at + 10);
        e.crc = u32(directory, at + 16);
        e.compressedSize = u32(directory, at + 20);
        e.size = u32(directory, at + 24);
        const int nameLength = u16(directory, at + 28), extra = u16(directory, at + 30),
                  comment = u16(directory, at + 32);
        e.localHeader = u32(directory, at + 42);
        // The name must also fit. The extra field and the comment are only stepped over, so a
        // directory cut short inside them is caught by the next header's check.
        if (at + 46 + nameLength > directory.size())
            return false;
        e.name = QString::fromUtf8(directory.mid(at + 46, nameLength));
        out.push_back(e);
        at += 46 + nameLength + extra + comment;
    }
    return true;
}

bool ZipReader::read(const ZipEntry& entry, const std::function<void(QByteArrayView)>& handed) {
    // The checksum runs over the inflated bytes as they are handed on, so it is complete only once
    // the whole entry has passed through `piece`.
    uLong crc = crc32_z(0, nullptr, 0);
    const auto piece = [&](QByteArrayView bytes) {
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), size_t(bytes.size()));
        handed(bytes);
    };
    const QByteArray local = readAt(entry.localHeader, 30);
    if (local.size() != 30 || u32(local, 0) != 0x04034b50)
        return false;
    // The local header's name and extra lengths, at offsets 26 and 28, can differ from the
    // directory's, so the data's start is worked out from the local header.
    qint64 offset = entry.localHeader + 30 + u16(local, 26) + u16(local, 28);
    qint64 left = entry.compressedSize, produced = 0;
    if (entry.method == 0) {
        while (left > 0) {
            const QByteArray bytes = readAt(offset, std::min(left, kPiece));
            if (bytes.isEmpty())
                return false;
            piece(bytes);
            offset += bytes.size();
            left -= bytes.size();
            produced += bytes.size();
        }
        return produced == entry.size && crc == entry.crc;
    }
    if (entry.method != 8)
        return false;
    z_stream s{};
    // Negative window bits select raw deflate with no zlib header or trailer, which is how zip
    // stores method 8.
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK)
        return false;
    QByteArray out(kPiece, Qt::Uninitialized);
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        // When no compressed input is left, an empty input is fed once more, so inflate can still
        // flush output it is holding.
        const QByteArray in = left > 0 ? readAt(offset, std::min(left, kPiece)) : QByteArray();
        if (left > 0 && in.isEmpty())
            break;
        offset += in.size();
        left -= in.size();
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        s.avail_in = uInt(in.size());
        do {
            s.next_out = reinterpret_cast<Bytef*>(out.data());
            s.avail_out = uInt(out.size());
            status = inflate(&s, Z_NO_FLUSH);
            // Z_BUF_ERROR only means that no progress was possible with the current buffers, so
            // the loop goes on and the outer loop supplies more input.
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                inflateEnd(&s);
                return false;
            }
            const qsizetype got = out.size() - qsizetype(s.avail_out);
            produced += got;
            if (got > 0)
                piece(QByteArrayView(out.constData(), got));
        } while (s.avail_out == 0 && status != Z_STREAM_END);
        if (in.isEmpty() && status != Z_STREAM_END)
            break; // the data ended before the stream did
    }
    inflateEnd(&s);
    return status == Z_STREAM_END && produced == entry.size && crc == entry.crc;
}

} // namespace tallivo::test
