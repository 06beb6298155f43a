#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

class QIODevice;
struct z_stream_s;

namespace tallivo::spreadsheet {

// Writes a zip file (a workbook is one) to a device as it goes: each entry deflated piece by piece straight
// into the file, its sizes and checksum after its data, the directory at the end. Nothing is held but the
// piece at hand, and every write is checked: a device that refuses one throws WriteFailed.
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

private:
    struct Entry {
        QByteArray name;
        quint32 crc = 0;
        quint32 compressed = 0;
        quint32 size = 0;
        quint32 offset = 0;
    };
    void put(QByteArrayView bytes);
    void deflateInput(int flush);

    QIODevice& m_device;
    z_stream_s* m_stream = nullptr;
    std::vector<Entry> m_entries;
    Entry m_current;
    qint64 m_written = 0;
    qint64 m_entryIn = 0;
    qint64 m_entryOut = 0;
    QByteArray m_out;
    quint16 m_time = 0;
    quint16 m_date = 0;
};

} // namespace tallivo::spreadsheet
