#include "core/export/ZipWriter.h"

#include "core/export/SheetWriter.h"

#include <QDateTime>
#include <QIODevice>

#include <zlib.h>

#include <limits>

namespace tallivo::spreadsheet {
namespace {

constexpr quint16 kVersion = 20;
constexpr quint16 kFlags = 0x0008 | 0x0800; // sizes after the data; names in UTF-8
constexpr quint16 kDeflated = 8;
constexpr qsizetype kOutPiece = 256 * 1024;

void le16(QByteArray& b, quint16 v) {
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void le32(QByteArray& b, quint32 v) {
    le16(b, quint16(v & 0xFFFF));
    le16(b, quint16(v >> 16));
}

// Beyond what a zip without its 64-bit extension holds: no register comes near it.
quint32 checked32(qint64 value) {
    if (value < 0 || value >= qint64(std::numeric_limits<quint32>::max()))
        throw WriteFailed(EFBIG);
    return quint32(value);
}

} // namespace

ZipWriter::ZipWriter(QIODevice& device) : m_device(device), m_out(kOutPiece, Qt::Uninitialized) {
    const QDateTime now = QDateTime::currentDateTime();
    m_time = quint16(now.time().hour() << 11 | now.time().minute() << 5 | now.time().second() / 2);
    m_date = quint16((std::max(now.date().year(), 1980) - 1980) << 9 | now.date().month() << 5 | now.date().day());
}

ZipWriter::~ZipWriter() {
    if (m_stream) {
        deflateEnd(m_stream);
        delete m_stream;
    }
}

void ZipWriter::put(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return;
    if (m_device.write(bytes.data(), bytes.size()) != bytes.size())
        throw WriteFailed();
    m_written += bytes.size();
}

void ZipWriter::beginEntry(const QString& name) {
    m_current = Entry();
    m_current.name = name.toUtf8();
    m_current.offset = checked32(m_written);
    QByteArray header;
    le32(header, 0x04034b50);
    le16(header, kVersion);
    le16(header, kFlags);
    le16(header, kDeflated);
    le16(header, m_time);
    le16(header, m_date);
    le32(header, 0); // checksum and sizes follow the data
    le32(header, 0);
    le32(header, 0);
    le16(header, quint16(m_current.name.size()));
    le16(header, 0);
    header.append(m_current.name);
    put(header);
    m_stream = new z_stream();
    // The fastest level: the sheet of a large register is most of the work, and text compresses well anyway.
    if (deflateInit2(m_stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        delete m_stream;
        m_stream = nullptr;
        throw WriteFailed(ENOMEM);
    }
    m_entryIn = m_entryOut = 0;
}

void ZipWriter::deflateInput(int flush) {
    int status = Z_OK;
    do {
        m_stream->next_out = reinterpret_cast<Bytef*>(m_out.data());
        m_stream->avail_out = uInt(m_out.size());
        status = deflate(m_stream, flush);
        if (status == Z_STREAM_ERROR)
            throw WriteFailed(EIO);
        const qsizetype produced = m_out.size() - qsizetype(m_stream->avail_out);
        put(QByteArrayView(m_out.constData(), produced));
        m_entryOut += produced;
    } while (m_stream->avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
}

void ZipWriter::write(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return;
    m_current.crc = quint32(crc32_z(m_current.crc, reinterpret_cast<const Bytef*>(bytes.data()), size_t(bytes.size())));
    m_entryIn += bytes.size();
    m_stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    m_stream->avail_in = uInt(bytes.size());
    deflateInput(Z_NO_FLUSH);
}

void ZipWriter::endEntry() {
    m_stream->next_in = nullptr;
    m_stream->avail_in = 0;
    deflateInput(Z_FINISH);
    deflateEnd(m_stream);
    delete m_stream;
    m_stream = nullptr;
    m_current.compressed = checked32(m_entryOut);
    m_current.size = checked32(m_entryIn);
    QByteArray descriptor;
    le32(descriptor, 0x08074b50);
    le32(descriptor, m_current.crc);
    le32(descriptor, m_current.compressed);
    le32(descriptor, m_current.size);
    put(descriptor);
    m_entries.push_back(m_current);
}

void ZipWriter::entry(const QString& name, QByteArrayView bytes) {
    beginEntry(name);
    write(bytes);
    endEntry();
}

void ZipWriter::finish() {
    const quint32 start = checked32(m_written);
    QByteArray directory;
    for (const Entry& e : m_entries) {
        le32(directory, 0x02014b50);
        le16(directory, kVersion | 3 << 8); // made on Unix
        le16(directory, kVersion);
        le16(directory, kFlags);
        le16(directory, kDeflated);
        le16(directory, m_time);
        le16(directory, m_date);
        le32(directory, e.crc);
        le32(directory, e.compressed);
        le32(directory, e.size);
        le16(directory, quint16(e.name.size()));
        le16(directory, 0);
        le16(directory, 0);
        le16(directory, 0);
        le16(directory, 0);
        le32(directory, 0100644u << 16);
        le32(directory, e.offset);
        directory.append(e.name);
    }
    QByteArray end;
    le32(end, 0x06054b50);
    le16(end, 0);
    le16(end, 0);
    le16(end, quint16(m_entries.size()));
    le16(end, quint16(m_entries.size()));
    le32(end, quint32(directory.size()));
    le32(end, start);
    le16(end, 0);
    put(directory);
    put(end);
}

} // namespace tallivo::spreadsheet
