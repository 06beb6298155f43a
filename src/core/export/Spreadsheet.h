#pragma once

#include "core/archive/Archive.h"
#include "core/archive/OutputFile.h"
#include "core/archive/Record.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <vector>

class QIODevice;

namespace tallivo::spreadsheet {

// One column of an export grid: what it shows of a record and how it is written.
struct Column {
    QString control; // "colCliente"
    QString gridHeader;
    int gridWidth;
    bool readOnly;
    QStringList fields; // one field, or two joined by a blank
    QString exportHeader;
    int exportWidth;
};

// What the export of an archive writes: its file, its sheet and its columns (the row number, which is not
// exported, not among them).
struct Table {
    ArchiveKind archive;
    QString fileName; // in the program folder
    QString sheetName;
    std::vector<Column> columns;
};

const Table& table(ArchiveKind kind);

// The text of a grid cell for a record: the field to text, or two fields joined by a blank (which stays
// when the second is empty).
QString cellText(const Record& record, const Column& column);

// The device refused a write; the file being written knows why.
struct WriteFailed : std::runtime_error {
    WriteFailed() : std::runtime_error("write failed") {}
};

// Writes the worksheet document piece by piece, in Windows-1252, on one line, with nothing held in
// memory. Throws WriteFailed when the device refuses a write.
class Writer {
public:
    Writer(QIODevice& device, const Table& table);
    // The skeleton and the bold header row.
    void begin();
    // One data row: a cell a column, trimmed when written, the markup characters escaped.
    void row(const QStringList& cells);
    // The row of a record as stored, written from its bytes (the archive is Windows-1252 already).
    void row(const Record& record);
    // The closing tags; everything written reaches the device.
    void end();

private:
    void put(const QString& text);
    // Rows gather in memory and go to the device a block at a time.
    void write(const QByteArray& bytes);
    void flush();
    static constexpr qsizetype kFlushBytes = 256 * 1024;
    static void appendCell(QByteArray& out, QByteArrayView cell);

    QIODevice& m_device;
    const Table& m_table;
    std::vector<std::vector<int>> m_fields; // each column's fields, by their index in the record
    QByteArray m_row;
    QByteArray m_joined;
    QByteArray m_pending;
};

// Writes the spreadsheet file `path` whole: the skeleton, the rows `rows` writes, the closing tags, through
// a temporary file renamed over it once complete, so that a failure leaves the previous file as it was. A
// file that cannot be written throws OutputError with the export's message (failureText); a failure of
// `rows` goes on as it is.
void writeFile(const QString& path, const Table& table, const std::function<void(Writer&)>& rows);

// Writes the archive as stored, one row a record. Throws ArchiveError when the archive cannot be read and
// OutputError when the file cannot be written.
void exportArchive(const ProgramFolder& folder, ArchiveKind kind, const QString& path);

// The export's failure, as the export window says it when the file is held open by another program.
inline const QString kExportFailedText =
    QStringLiteral("Attenzione: il sistema non permette di esportare i dati.\n\r\n\rAccertarsi che il file di Excel "
                   "non sia già aperto.");

// The export's failure for its cause: the open file only when that is what the system said.
QString failureText(OutputCause cause);

} // namespace tallivo::spreadsheet
