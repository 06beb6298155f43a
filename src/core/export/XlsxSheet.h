#pragma once

#include "core/export/SheetWriter.h"
#include "core/export/ZipWriter.h"

class QIODevice;

namespace tallivo::spreadsheet {

// A real workbook (.xlsx), written in one pass straight into the file, so that memory stays flat however large
// the archive: one sheet named after the archive, a bold header row that stays in view, with an autofilter,
// the columns as wide as the compatible file's. Codes are text cells, amounts numbers with two decimals and a
// thousands separator, dates dates shown dd/mm/yyyy; a value that does not read as its type stays text, and
// no text is ever a formula. A cell's text is the text the compatible file shows.
class XlsxSheet : public SheetWriter {
public:
    XlsxSheet(QIODevice& device, const Table& table);
    void begin() override;
    void row(const Cells& cells) override;
    void end() override;

private:
    void flushSheet();

    const Table& m_table;
    ZipWriter m_zip;
    QByteArray m_xml;                  // the sheet's rows, deflated a piece at a time
    std::vector<QByteArray> m_columns; // "A", "B", ...
    quint32 m_row = 1;
};

} // namespace tallivo::spreadsheet
