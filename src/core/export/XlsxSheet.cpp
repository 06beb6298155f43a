#include "core/export/XlsxSheet.h"

#include "core/archive/DateText.h"
#include "core/archive/Windows1252.h"
#include "core/export/ZipReader.h"
#include "core/registers/Amounts.h"

#include <QFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>

namespace tallivo::spreadsheet {
namespace {

QByteArrayView trimmedBytes(QByteArrayView cell) {
    qsizetype begin = 0, end = cell.size();
    while (begin < end && static_cast<unsigned char>(cell[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(cell[end - 1]) <= 32)
        --end;
    return cell.sliced(begin, end - begin);
}

// The root element of an XML part, from its first bytes.
QByteArray rootOf(const QByteArray& head) {
    qsizetype at = 0;
    while ((at = head.indexOf('<', at)) >= 0 && at + 1 < head.size() && (head[at + 1] == '?' || head[at + 1] == '!'))
        ++at;
    if (at < 0)
        return {};
    qsizetype end = at + 1;
    while (end < head.size() && head[end] != ' ' && head[end] != '>' && head[end] != '/')
        ++end;
    return head.mid(at + 1, end - at - 1);
}

// The library writes rows and parts through temporary files without checking every write: a full disk there
// would give a workbook cut short and no error. So the file is read back: every part inflates to its size and
// ends with the closing of its root, and the sheet's last row is the last one written.
bool workbookIsWhole(const QString& path, quint32 lastRow) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    ZipReader zip(file);
    std::vector<ZipEntry> entries;
    if (!zip.entries(entries) || entries.empty())
        return false;
    constexpr qsizetype kTail = 128 * 1024;
    for (const ZipEntry& entry : entries) {
        QByteArray head, tail;
        const bool read = zip.read(entry, [&](QByteArrayView piece) {
            if (head.size() < 512)
                head.append(piece.first(std::min<qsizetype>(piece.size(), 512 - head.size())));
            tail.append(piece);
            if (tail.size() > 2 * kTail)
                tail.remove(0, tail.size() - kTail);
        });
        if (!read)
            return false;
        if (!entry.name.endsWith(QLatin1String(".xml")) && !entry.name.endsWith(QLatin1String(".rels")))
            continue;
        const QByteArray root = rootOf(head);
        if (root.isEmpty() || !tail.trimmed().endsWith("</" + root + ">"))
            return false;
        if (entry.name == QLatin1String("xl/worksheets/sheet1.xml")) {
            const qsizetype row = tail.lastIndexOf("<row r=\"");
            if (row < 0 || tail.mid(row + 8, tail.indexOf('"', row + 8) - row - 8).toUInt() != lastRow + 1)
                return false;
        }
    }
    return true;
}

} // namespace

XlsxSheet::XlsxSheet(const QString& path, const Table& table) : m_path(path), m_table(table) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    errno = 0;
    m_book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!m_book)
        fail();
}

XlsxSheet::~XlsxSheet() {
    // A workbook never closed (a failure on the way) is dropped unwritten.
    if (m_book)
        lxw_workbook_free(m_book);
}

void XlsxSheet::fail() const {
    throw WriteFailed(errno ? errno : EIO);
}

void XlsxSheet::check(int error) const {
    if (error != LXW_NO_ERROR)
        fail();
}

void XlsxSheet::begin() {
    errno = 0;
    m_sheet = workbook_add_worksheet(m_book, m_table.sheetName.toUtf8().constData());
    if (!m_sheet)
        fail();
    m_header = workbook_add_format(m_book);
    format_set_bold(m_header);
    m_code = workbook_add_format(m_book);
    format_set_num_format(m_code, "@");
    m_amount = workbook_add_format(m_book);
    format_set_num_format(m_amount, "#,##0.00");
    m_date = workbook_add_format(m_book);
    format_set_num_format(m_date, "dd/mm/yyyy");
    for (std::size_t c = 0; c < m_table.columns.size(); ++c) {
        const Column& column = m_table.columns[c];
        check(worksheet_set_column_pixels(m_sheet, lxw_col_t(c), lxw_col_t(c), quint32(column.width),
                                          column.type == CellType::Code ? m_code : nullptr));
        check(worksheet_write_string(m_sheet, 0, lxw_col_t(c), column.header.toUtf8().constData(), m_header));
    }
    worksheet_freeze_panes(m_sheet, 1, 0);
    m_row = 0;
}

void XlsxSheet::row(const Cells& cells) {
    ++m_row;
    for (std::size_t c = 0; c < cells.size() && c < m_table.columns.size(); ++c) {
        const QByteArrayView cell = trimmedBytes(cells[c]);
        if (cell.isEmpty())
            continue;
        const auto col = lxw_col_t(c);
        switch (m_table.columns[c].type) {
        case CellType::Amount:
            if (const std::optional<double> value = amounts::parse(cell)) {
                check(worksheet_write_number(m_sheet, m_row, col, *value, m_amount));
                continue;
            }
            break;
        case CellType::Date:
            if (const QDate date = parseDateText(cp1252::decode(cell.data(), cell.size())); date.isValid()) {
                lxw_datetime when{date.year(), date.month(), date.day(), 0, 0, 0.0};
                check(worksheet_write_datetime(m_sheet, m_row, col, &when, m_date));
                continue;
            }
            break;
        case CellType::Text:
        case CellType::Code:
        case CellType::Flag:
            break;
        }
        // Text cells never hold a formula, whatever they begin with.
        m_utf8 = cp1252::decode(cell.data(), cell.size()).toUtf8();
        check(worksheet_write_string(m_sheet, m_row, col, m_utf8.constData(),
                                     m_table.columns[c].type == CellType::Text ? nullptr : m_code));
    }
    // The rows go to a temporary file whose writes the library does not check.
    if (m_sheet->optimize_tmpfile && std::ferror(m_sheet->optimize_tmpfile))
        fail();
}

void XlsxSheet::end() {
    check(worksheet_autofilter(m_sheet, 0, 0, m_row, lxw_col_t(m_table.columns.size() - 1)));
    errno = 0;
    lxw_workbook* book = m_book;
    m_book = nullptr; // closing frees it, whatever the outcome
    if (m_sheet->optimize_tmpfile && std::fflush(m_sheet->optimize_tmpfile) != 0)
        fail();
    check(workbook_close(book));
    if (!workbookIsWhole(m_path, m_row))
        fail();
}

} // namespace tallivo::spreadsheet
