#pragma once

#include "core/export/Table.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace tallivo::spreadsheet {

// The cells of one row, a cell a column, as Windows-1252 bytes (what the archive stores); the writers trim
// them.
using Cells = std::vector<QByteArrayView>;

// The rows one sheet of a spreadsheet program holds, its header row among them.
constexpr quint32 kSheetRows = 1'048'576;

// A sheet written row by row, whatever the file's format, with nothing held in memory. Failures of the file
// throw WriteFailed (the file being written knows why) or OutputError.
class SheetWriter {
public:
    virtual ~SheetWriter() = default;
    // The sheet and its header row.
    virtual void begin() = 0;
    void row(const Cells& cells) {
        putRow(cells);
        ++m_rows;
    }
    // The closing; everything written reaches the file.
    virtual void end() = 0;
    // The rows of data written so far.
    qint64 rows() const { return m_rows; }

private:
    virtual void putRow(const Cells& cells) = 0;
    qint64 m_rows = 0;
};

// The file refused a write: `errnum` is the system's reason when the writer knows it, else the file being
// written does.
struct WriteFailed : std::runtime_error {
    explicit WriteFailed(int errnum = 0) : std::runtime_error("write failed"), errnum(errnum) {}
    int errnum;
};

// Makes the cells of a row from a record as stored (two fields joined by a blank, as the grid shows them),
// or from the texts of the grid, which the user may have edited.
class RowCells {
public:
    explicit RowCells(const Table& table);
    // Views into the record and into this object, valid until the next call.
    const Cells& of(const Record& record);
    const Cells& of(const QStringList& texts);

private:
    std::vector<std::vector<int>> m_fields; // each column's fields, by their index in the record
    std::vector<QByteArray> m_bytes;        // a buffer a column, for joined or encoded cells
    Cells m_cells;
};

} // namespace tallivo::spreadsheet
