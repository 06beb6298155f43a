/*
 * Writes the .xls compatible file as one HTML table. begin puts the header markup and bold column
 * headings, each row becomes a tr of escaped cells, and end closes the document. Text is encoded
 * to Windows-1252, and rows gather in m_pending until kFlushBytes, so the device sees few large
 * writes. A short write throws WriteFailed with no system error.
 */
#include "core/export/HtmlSheet.h"

#include "core/base/Windows1252.h"

#include <QIODevice>

namespace tallivo::spreadsheet {
namespace {

// A cell, trimmed; what spreadsheet programs would take for markup is written as the text the user typed.
void appendCell(QByteArray& out, QByteArrayView cell, bool asText) {
    // Bytes up to 32, that is spaces and control characters, are cut from both ends.
    qsizetype begin = 0, end = cell.size();
    while (begin < end && static_cast<unsigned char>(cell[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(cell[end - 1]) <= 32)
        --end;
    // One program reads the number format, the other the sdnum attribute: both keep the cell as typed.
    out.append(asText ? QByteArrayView("<td style=\"text-align: left; mso-number-format:'\\@';\" sdnum=\"1040;0;@\">")
                      : QByteArrayView("<td style=\"text-align: left;\">"));
    // Runs between characters that need escaping are copied with one append each: "a<b" writes
    // "a", then "&lt;", then "b".
    qsizetype run = begin;
    for (qsizetype i = begin; i < end; ++i) {
        const char c = cell[i];
        const char* entity = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : nullptr;
        if (!entity)
            continue;
        out.append(cell.data() + run, i - run);
        out.append(entity);
        run = i + 1;
    }
    out.append(cell.data() + run, end - run);
    out.append("</td>");
}

} // namespace

HtmlSheet::HtmlSheet(QIODevice& device, const Table& table) : m_device(device), m_table(table) {}

void HtmlSheet::write(const QByteArray& bytes) {
    m_pending.append(bytes);
    // Flushes once at least kFlushBytes are pending, so a block can overshoot by up to one write.
    if (m_pending.size() >= kFlushBytes)
        flush();
}

void HtmlSheet::flush() {
    // Any short write counts as a failure.
    if (m_device.write(m_pending) != m_pending.size())
        throw WriteFailed();
    // resize(0) empties the buffer but keeps its allocation for the next block.
    m_pending.resize(0);
}

void HtmlSheet::put(const QString& text) {
    write(cp1252::encode(text));
}

void HtmlSheet::begin() {
    put(QStringLiteral("<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                       "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
                       "xmlns=\"http://www.w3.org/TR/REC-html40\">"
                       "<head>"
                       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
                       "<!--[if gte mso 9]><xml>"
                       "<x:ExcelWorkbook><x:ExcelWorksheets><x:ExcelWorksheet><x:Name>") +
        m_table.sheetName +
        QStringLiteral("</x:Name><x:WorksheetOptions><x:Selected/><x:Panes><x:Pane><x:Number>1</x:Number>"
                       "<x:ActiveRow>3</x:ActiveRow></x:Pane></x:Panes>"
                       "<x:ProtectContents>False</x:ProtectContents><x:ProtectObjects>False</x:ProtectObjects>"
                       "<x:ProtectScenarios>False</x:ProtectScenarios></x:WorksheetOptions></x:ExcelWorksheet>"
                       "</x:ExcelWorksheets></x:ExcelWorkbook></xml><![endif]--></head><body><table x:str><tr>"));
    for (const Column& c : m_table.columns)
        put(QStringLiteral("<td style=\"text-align: left; font-weight: bold;\" width=%1>").arg(c.width) + c.header +
            QStringLiteral("</td>"));
    put(QStringLiteral("</tr>"));
}

void HtmlSheet::putRow(const Cells& cells) {
    m_row.resize(0);
    m_row.append("<tr>");
    // Cells beyond the table's columns are dropped, and a short row writes fewer cells.
    for (std::size_t c = 0; c < cells.size() && c < m_table.columns.size(); ++c)
        appendCell(m_row, cells[c], m_table.columns[c].type != CellType::Amount);
    m_row.append("</tr>");
    write(m_row);
}

void HtmlSheet::end() {
    put(QStringLiteral("</table></body></html>"));
    // The final flush writes out whatever stayed below kFlushBytes.
    flush();
}

} // namespace tallivo::spreadsheet
