/*
 * Splits CSV text into rows of cells in one pass that tracks whether it is inside quotes, keeping
 * for each row the file line it began on; a quote still open at the end returns only the rows
 * before it plus the line where it opened.
 */
#include "core/archive/Csv.h"

namespace tallivo {

CsvDocument parseCsv(const QString& input) {
    CsvDocument doc;
    QString text = input;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    int line = 1;
    int rowLine = 1;
    QStringList cells;
    QString cell;
    bool quoted = false;
    bool cellStarted = false;
    int quoteLine = 0;

    auto endRow = [&] {
        cells.append(cell);
        // A line with no characters leaves one empty, unstarted cell and is dropped; a line
        // holding only a comma or "" still counts as a row.
        const bool blank = cells.size() == 1 && cells.front().isEmpty() && !cellStarted;
        if (!blank)
            doc.rows.push_back({rowLine, cells});
        cells.clear();
        cell.clear();
        cellStarted = false;
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Line breaks inside quotes still advance the count, so later rows report their
                // true line.
                if (c == u'\n')
                    ++line;
                cell += c;
            }
            continue;
        }
        // A quote opens quoting even in mid-cell: ab"c"d gives the cell abcd.
        if (c == u'"') {
            quoted = true;
            cellStarted = true;
            quoteLine = line;
        } else if (c == u',') {
            cells.append(cell);
            cell.clear();
            cellStarted = true;
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            continue;
        } else if (c == u'\n') {
            endRow();
            ++line;
            rowLine = line;
        } else {
            cell += c;
            cellStarted = true;
        }
    }
    if (quoted) {
        doc.unterminatedQuoteLine = quoteLine;
        return doc;
    }
    // Ends a last row that has no line feed; after a trailing line feed all three are clear and no
    // empty row is added.
    if (cellStarted || !cell.isEmpty() || !cells.isEmpty())
        endRow();
    return doc;
}

} // namespace tallivo
