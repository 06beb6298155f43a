#pragma once

#include "core/base/Workers.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <deque>
#include <future>
#include <vector>

class QIODevice;

namespace tallivo::spreadsheet {

// Writes a zip file (a workbook is one) to a device as it goes: each entry deflated a stretch at a time straight
// into the file, its sizes and checksum after its data, the directory at the end, and every write checked: a
// device that refuses one throws WriteFailed. The stretches of an entry are deflated on every core at once (a
// large sheet is most of an export's work), each into deflate blocks of its own that end on a byte, joined in
// their order into the one stream the zip holds; each stretch starts from the end of the one before as its
// dictionary, so the file is nearly as small as one deflated whole. Only a few stretches are held at a time.
class ZipWriter {
public:
    explicit ZipWriter(QIODevice& device);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void beginEntry(const QString& name);
    void write(QByteArrayView bytes);
    void endEntry();
    // The directory; the zip is whole once it is written.
    void finish();

    // A small entry at once.
    void entry(const QString& name, QByteArrayView bytes);

    // The input of a stretch; its deflated bytes, checksum and size.
    static constexpr qsizetype kStretchBytes = 1 << 20;
    struct Deflated {
        QByteArray bytes;
        quint32 crc = 0;
        qint64 size = 0;
        QByteArray input; // handed back, its memory taken for a later stretch
    };
    // How many stretches were deflated beside the writing thread, for the tests that show the path runs.
    static quint64 stretchesBeside();

private:
    struct Entry {
        QByteArray name;
        quint32 crc = 0;
        quint32 compressed = 0;
        quint32 size = 0;
        quint32 offset = 0;
    };
    void put(QByteArrayView bytes);
    void deflateStretch(bool last);
    void writeOldest();
    QByteArray spare();
    void keep(QByteArray&& buffer);

    QIODevice& m_device;
    std::vector<Entry> m_entries;
    Entry m_current;
    qint64 m_written = 0;
    qint64 m_entryIn = 0;
    qint64 m_entryOut = 0;
    QByteArray m_stretch;    // the input not yet handed to a thread
    QByteArray m_dictionary; // the end of the stretch before it
    // Buffers of a megabyte and more used again: taken from the system for each stretch, their pages would be
    // faulted in and given back again and again, a share of an export's time.
    std::vector<QByteArray> m_spare;
    std::deque<std::future<Deflated>> m_deflating;
    Workers m_workers;
    std::size_t m_mostDeflating = 1;
    quint16 m_time = 0;
    quint16 m_date = 0;
};

} // namespace tallivo::spreadsheet
