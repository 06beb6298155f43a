#include "core/export/ZipWriter.h"

#include "core/export/SheetWriter.h"

#include <QDateTime>
#include <QIODevice>

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

namespace tallivo::spreadsheet {
namespace {

constexpr quint16 kVersion = 20;
constexpr quint16 kFlags = 0x0008 | 0x0800; // sizes after the data; names in UTF-8
constexpr quint16 kDeflated = 8;
constexpr qsizetype kDictionaryBytes = 32 * 1024; // the window deflate looks back over
constexpr std::size_t kMostThreads = 8;

std::atomic<quint64> g_beside{0};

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

// A stretch deflated on its own: blocks ending on a byte (a sync flush) so that the next stretch's follow it, the
// last one closing the stream. ISA-L's deflate at its second level: several times zlib's fastest and a little
// smaller on the sheets' text.
ZipWriter::Deflated deflateAlone(QByteArray input, QByteArray dictionary, bool last, QByteArray output) {
    ZipWriter::Deflated out;
    out.bytes = std::move(output);
    out.size = input.size();
    out.crc = crc32_gzip_refl(0, reinterpret_cast<unsigned char*>(input.data()), quint64(input.size()));
    // The level's working memory, a few hundred kilobytes, kept by each of the workers' threads.
    thread_local std::vector<quint8> work(ISAL_DEF_LVL2_DEFAULT);
    isal_zstream stream;
    isal_deflate_init(&stream);
    stream.level = 2;
    stream.level_buf = work.data();
    stream.level_buf_size = quint32(work.size());
    stream.end_of_stream = last ? 1 : 0;
    stream.flush = last ? NO_FLUSH : SYNC_FLUSH;
    if (!dictionary.isEmpty() && isal_deflate_set_dict(&stream, reinterpret_cast<quint8*>(dictionary.data()),
                                                       quint32(dictionary.size())) != COMP_OK)
        throw WriteFailed(EIO);
    stream.next_in = reinterpret_cast<quint8*>(input.data());
    stream.avail_in = quint32(input.size());
    // Text never grows much; stored blocks at worst add a few bytes every 64 KiB.
    out.bytes.resize(input.size() + input.size() / 64 + 1024);
    for (;;) {
        stream.next_out = reinterpret_cast<quint8*>(out.bytes.data()) + stream.total_out;
        stream.avail_out = quint32(out.bytes.size() - qsizetype(stream.total_out));
        const quint32 readBefore = stream.total_in, writtenBefore = stream.total_out;
        if (isal_deflate(&stream) != COMP_OK)
            throw WriteFailed(EIO);
        const bool done =
            stream.avail_in == 0 && (last ? stream.internal_state.state == ZSTATE_END : stream.avail_out > 0);
        if (done)
            break;
        if (stream.avail_out == 0)
            out.bytes.resize(out.bytes.size() * 2);
        else if (stream.total_in == readBefore && stream.total_out == writtenBefore)
            throw WriteFailed(EIO); // no progress with room to spare: never seen, but no endless loop
    }
    out.bytes.resize(qsizetype(stream.total_out));
    out.input = std::move(input);
    return out;
}

} // namespace

quint64 ZipWriter::stretchesBeside() {
    return g_beside.load();
}

ZipWriter::ZipWriter(QIODevice& device)
    : m_device(device), m_workers(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostThreads)) {
    // One stretch being written while every core deflates one.
    m_mostDeflating = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostThreads) + 1;
    const QDateTime now = QDateTime::currentDateTime();
    m_time = quint16(now.time().hour() << 11 | now.time().minute() << 5 | now.time().second() / 2);
    m_date = quint16((std::max(now.date().year(), 1980) - 1980) << 9 | now.date().month() << 5 | now.date().day());
}

ZipWriter::~ZipWriter() = default; // the workers finish the stretches still deflating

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
    m_entryIn = m_entryOut = 0;
    m_stretch.clear();
    m_dictionary.clear();
}

void ZipWriter::write(QByteArrayView bytes) {
    while (!bytes.isEmpty()) {
        if (m_stretch.capacity() < kStretchBytes)
            m_stretch.reserve(kStretchBytes);
        const qsizetype take = std::min(bytes.size(), kStretchBytes - m_stretch.size());
        m_stretch.append(bytes.first(take));
        bytes = bytes.sliced(take);
        if (m_stretch.size() == kStretchBytes)
            deflateStretch(false);
    }
}

void ZipWriter::deflateStretch(bool last) {
    if (m_deflating.size() >= m_mostDeflating)
        writeOldest();
    const QByteArray dictionary = std::exchange(m_dictionary, m_stretch.right(kDictionaryBytes));
    m_deflating.push_back(
        m_workers.run([input = std::exchange(m_stretch, spare()), dictionary, last, output = spare()]() mutable {
            return deflateAlone(std::move(input), dictionary, last, std::move(output));
        }));
    if (m_workers.beside())
        ++g_beside;
}

QByteArray ZipWriter::spare() {
    if (m_spare.empty())
        return QByteArray();
    QByteArray buffer = std::move(m_spare.back());
    m_spare.pop_back();
    buffer.resize(0);
    return buffer;
}

void ZipWriter::keep(QByteArray&& buffer) {
    // Two for each stretch in flight, and the one being filled.
    if (m_spare.size() < 2 * m_mostDeflating + 1)
        m_spare.push_back(std::move(buffer));
}

// The oldest stretch's bytes into the file, once deflated; a failure to deflate it is thrown here.
void ZipWriter::writeOldest() {
    Deflated stretch = m_deflating.front().get();
    m_deflating.pop_front();
    put(stretch.bytes);
    m_current.crc = quint32(crc32_combine(m_current.crc, stretch.crc, z_off_t(stretch.size)));
    m_entryIn += stretch.size;
    m_entryOut += stretch.bytes.size();
    keep(std::move(stretch.bytes));
    keep(std::move(stretch.input));
}

void ZipWriter::endEntry() {
    deflateStretch(true);
    while (!m_deflating.empty())
        writeOldest();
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
