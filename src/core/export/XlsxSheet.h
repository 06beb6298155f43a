#pragma once

#include "core/base/Workers.h"
#include "core/export/SheetWriter.h"
#include "core/export/ZipWriter.h"

#include <deque>
#include <future>
#include <vector>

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
    // Rows read and not yet written out: each cell's length (4 bytes) and its bytes, trimmed; then their XML.
    struct Batch {
        quint32 firstRow = 0;
        quint32 rows = 0;
        qsizetype room = 0; // at most what their XML takes
        QByteArray cells;
        QByteArray xml;
    };
    static Batch withXml(const Table& table, const std::vector<QByteArray>& columnNames, Batch batch);

    void putRow(const Cells& cells) override;
    void sendBatch();
    void writeOldestBatch();
    void beginSheet();
    void endSheet();
    void flushSheet();
    QByteArray sheetName(std::size_t index) const;
    QByteArray lastColumn() const;

    const Table& m_table;
    quint32 m_sheetRows;
    ZipWriter m_zip;
    QByteArray m_xml;                  // a sheet's start and end
    std::vector<QByteArray> m_columns; // "A", "B", ...
    std::vector<quint32> m_lastRows;   // each closed sheet's last row, for its filter
    quint32 m_row = 1;
    Batch m_batch;
    std::vector<Batch> m_spare;            // written batches, their memory used again
    std::vector<QByteArrayView> m_trimmed; // the cells of the row at hand
    std::size_t m_mostBatches = 1;
    std::deque<std::future<Batch>> m_rowsXml;
    Workers m_workers; // last: done before what the batches read goes
};

} // namespace tallivo::spreadsheet
