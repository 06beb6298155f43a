#pragma once

#include "core/export/SheetWriter.h"
#include "core/export/ZipWriter.h"

class QIODevice;

namespace tallivo::spreadsheet {

// A real workbook (.xlsx), written in one pass straight into the file, so that memory stays flat however large
// the archive: a sheet named after the archive, a bold header row that stays in view, with an autofilter,
// the columns as wide as the compatible file's. Codes are text cells, amounts numbers with two decimals and a
// thousands separator, dates dates shown dd/mm/yyyy; a value that does not read as its type stays text, and
// no text is ever a formula. A cell's text is the text the compatible file shows.
// Rows past what a sheet holds go on in further sheets, "Registro Incassi (2)" and on, each with its header,
// view and filter, written one after the other.
class XlsxSheet : public SheetWriter {
public:
    // `sheetRows`: the rows of a sheet, its header among them (at least one row besides it).
    XlsxSheet(QIODevice& device, const Table& table, quint32 sheetRows = kSheetRows);
    void begin() override;
    void end() override;

private:
    void putRow(const Cells& cells) override;
    void beginSheet();
    void endSheet();
    void flushSheet();
    QByteArray sheetName(std::size_t index) const;
    QByteArray lastColumn() const;

    const Table& m_table;
    quint32 m_sheetRows;
    ZipWriter m_zip;
    QByteArray m_xml;                  // the sheet's rows, deflated a piece at a time
    std::vector<QByteArray> m_columns; // "A", "B", ...
    std::vector<quint32> m_lastRows;   // each closed sheet's last row, for its filter
    quint32 m_row = 1;
};

} // namespace tallivo::spreadsheet
