#include "core/export/XlsxSheet.h"

#include "core/base/DateText.h"
#include "core/base/Windows1252.h"
#include "core/rules/Amounts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <thread>
#include <utility>

namespace tallivo::spreadsheet {
namespace {

// The cells' bytes of a batch of rows written out beside the reading (some 1,200 rows of a register).
constexpr qsizetype kBatchBytes = 256 * 1024;

// The styles the cells use, by their place in styles.xml.
enum Style { kPlain = 0, kBold = 1, kTextStyle = 2, kDateStyle = 3, kAmountStyle = 4 };

const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

QByteArray columnName(std::size_t column) {
    QByteArray name;
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(char('A' + (n - 1) % 26));
    return name;
}

// Writes into memory made ready beforehand: a large register has millions of cells, and a check of room
// for every character would cost more than the writing.
struct Out {
    char* at;
    void put(char c) { *at++ = c; }
    void put(const char* text, std::size_t length) {
        if (length == 0)
            return; // an empty view may have no bytes at all to copy from
        std::memcpy(at, text, length);
        at += length;
    }
    template <std::size_t N> void put(const char (&text)[N]) { put(text, N - 1); }
    void put(QByteArrayView bytes) { put(bytes.data(), std::size_t(bytes.size())); }
};

// At most what a cell of `length` bytes takes written out: each byte may become the 7 of an escape.
qsizetype cellRoom(qsizetype length) {
    return 7 * length + 128;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

// Whether the text at `at` reads as the spreadsheet programs' escape of a character: "_x", four hex digits, "_".
bool escapeAt(QByteArrayView text, qsizetype at) {
    return at + 7 <= text.size() && text[at] == '_' && text[at + 1] == 'x' && isHexDigit(text[at + 2]) &&
           isHexDigit(text[at + 3]) && isHexDigit(text[at + 4]) && isHexDigit(text[at + 5]) && text[at + 6] == '_';
}

// What a byte of a cell's text asks of the writing: most bytes are copied as they are.
enum ByteKind : unsigned char { kCopied, kBlank, kSpecial };

constexpr std::array<ByteKind, 256> byteKinds() {
    std::array<ByteKind, 256> kinds{};
    for (int b = 0; b < 256; ++b)
        kinds[b] = b < 32 || b >= 0x80 || b == '&' || b == '<' || b == '>' || b == '_' ? kSpecial
                   : b == ' '                                                          ? kBlank
                                                                                       : kCopied;
    return kinds;
}

constexpr std::array<ByteKind, 256> kByteKinds = byteKinds();

// Text as XML character data in UTF-8, from its Windows-1252 bytes: markup escaped, the control characters XML
// cannot hold written as the spreadsheet programs' own escape, and a text that looks like that escape written
// with its underscore escaped, so that it reads back as itself. Returns whether the text has blanks that a
// spreadsheet program may fold or trim unless told to keep them: tabs, line breaks, a blank at either end or
// beside another. One pass over the bytes: a large sheet has tens of millions of cells.
bool putText(Out& out, QByteArrayView cp1252Bytes) {
    static const char hex[] = "0123456789ABCDEF";
    const qsizetype size = cp1252Bytes.size();
    bool blanks = size > 0 && (cp1252Bytes.front() == ' ' || cp1252Bytes.back() == ' ');
    for (qsizetype i = 0; i < size; ++i) {
        const char c = cp1252Bytes[i];
        const auto byte = static_cast<unsigned char>(c);
        const ByteKind kind = kByteKinds[byte];
        if (kind == kCopied) {
            out.put(c);
            continue;
        }
        if (kind == kBlank) {
            blanks = blanks || (i > 0 && cp1252Bytes[i - 1] == ' ');
            out.put(c);
            continue;
        }
        if (byte >= 0x80) {
            const char16_t u = cp1252::charOf(byte);
            if (u < 0x800) {
                out.put(char(0xC0 | (u >> 6)));
            } else {
                out.put(char(0xE0 | (u >> 12)));
                out.put(char(0x80 | ((u >> 6) & 0x3F)));
            }
            out.put(char(0x80 | (u & 0x3F)));
        } else if (c == '&') {
            out.put("&amp;");
        } else if (c == '<') {
            out.put("&lt;");
        } else if (c == '>') {
            out.put("&gt;");
        } else if (c == '\t' || c == '\n' || c == '\r') {
            blanks = true;
            out.put(c);
        } else if (byte < 32) {
            const char escape[] = {'_', 'x', '0', '0', hex[byte >> 4], hex[byte & 15], '_'};
            out.put(escape, 7);
        } else if (c == '_' && escapeAt(cp1252Bytes, i)) {
            out.put("_x005F_");
        } else {
            out.put(c);
        }
    }
    return blanks;
}

QByteArrayView trimmedBytes(QByteArrayView cell) {
    qsizetype begin = 0, end = cell.size();
    while (begin < end && static_cast<unsigned char>(cell[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(cell[end - 1]) <= 32)
        --end;
    return cell.sliced(begin, end - begin);
}

// The start of a cell: its style, and its reference only when it does not follow the cell before it in its row
// (a reference on every cell was a third of a sheet's bytes).
void openCell(Out& out, QByteArrayView column, QByteArrayView row, bool follows, Style style) {
    out.put("<c");
    if (!follows) {
        out.put(" r=\"");
        out.put(column);
        out.put(row);
        out.put('"');
    }
    if (style != kPlain) {
        out.put(" s=\"");
        out.put(char('0' + int(style)));
        out.put('"');
    }
}

void putTextCell(Out& out, QByteArrayView column, QByteArrayView row, bool follows, Style style, QByteArrayView text) {
    openCell(out, column, row, follows, style);
    out.put(" t=\"inlineStr\"><is><t>");
    char* const written = out.at;
    if (putText(out, text)) {
        // The rare text whose blanks must be kept: moved on to make room for the mark.
        static const char keep[] = " xml:space=\"preserve\"";
        const std::size_t length = sizeof keep - 1;
        std::memmove(written - 1 + length, written - 1, std::size_t(out.at - written + 1));
        std::memcpy(written - 1, keep, length);
        out.at += length;
    }
    out.put("</t></is></c>");
}

// An amount that reads as one, written as the decimal number it is: its digits with a point.
void putAmountValue(Out& out, QByteArrayView amount) {
    qsizetype i = 0;
    if (amount[0] == '-' || amount[0] == '+') {
        if (amount[0] == '-')
            out.put('-');
        ++i;
    }
    const qsizetype comma = amount.indexOf(',');
    const qsizetype integerEnd = comma < 0 ? amount.size() : comma;
    while (i + 1 < integerEnd && amount[i] == '0')
        ++i;
    if (i == integerEnd)
        out.put('0');
    else
        out.put(amount.sliced(i, integerEnd - i));
    if (comma >= 0 && comma + 1 < amount.size()) {
        out.put('.');
        out.put(amount.sliced(comma + 1));
    }
}

// Appends to `xml` what `write` puts, within `room` bytes made ready first.
template <class Write> void appendWithin(QByteArray& xml, qsizetype room, Write&& write) {
    const qsizetype start = xml.size();
    xml.resize(start + room);
    Out out{xml.data() + start};
    write(out);
    xml.resize(out.at - xml.data());
}

QByteArray escapedAttribute(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

// Width in characters of the default font for a width in pixels, as the programs store it.
QByteArray columnWidth(int pixels) {
    const double characters = pixels <= 12 ? pixels / 12.0 : (pixels - 5) / 7.0;
    const double stored = pixels <= 12 ? characters : double(qint64((characters * 7 + 5) / 7 * 256)) / 256;
    return QByteArray::number(stored, 'g', 10);
}

} // namespace

// A batch's rows as the sheet's XML. Cells follow the one before them in their row without a reference.
XlsxSheet::Batch XlsxSheet::withXml(const Table& table, const std::vector<QByteArray>& columnNames, Batch batch) {
    QByteArray& xml = batch.xml;
    xml.resize(batch.room);
    Out out{xml.data()};
    const char* at = batch.cells.constData();
    const std::size_t columns = table.columns.size();
    const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    for (quint32 row = batch.firstRow; row < batch.firstRow + batch.rows; ++row) {
        char digits[12];
        const QByteArrayView number(digits, std::to_chars(digits, digits + sizeof digits, row).ptr - digits);
        out.put("<row r=\"");
        out.put(number);
        out.put("\">");
        std::size_t next = 0; // the column a cell without reference lands in
        for (std::size_t c = 0; c < columns; ++c) {
            quint32 length;
            std::memcpy(&length, at, sizeof length);
            const QByteArrayView cell(at + sizeof length, qsizetype(length));
            at += sizeof length + length;
            if (cell.isEmpty())
                continue;
            const bool follows = c == next;
            next = c + 1;
            const CellType type = table.columns[c].type;
            if (type == CellType::Amount && amounts::parse(cell)) {
                openCell(out, columnNames[c], number, follows, kAmountStyle);
                out.put("><v>");
                putAmountValue(out, cell);
                out.put("</v></c>");
                continue;
            }
            // Days since the spreadsheet programs' epoch; their calendar is right from March 1900 on.
            if (const int key = type == CellType::Date ? dateKey(cell) : 0; key >= 19000301) {
                const QDate date(key / 10000, key / 100 % 100, key % 100);
                openCell(out, columnNames[c], number, follows, kDateStyle);
                out.put("><v>");
                char days[24];
                out.put(days,
                        std::size_t(std::to_chars(days, days + sizeof days, date.toJulianDay() - epoch).ptr - days));
                out.put("</v></c>");
                continue;
            }
            putTextCell(out, columnNames[c], number, follows, type == CellType::Text ? kPlain : kTextStyle, cell);
        }
        out.put("</row>");
    }
    xml.resize(out.at - xml.data());
    return batch;
}

XlsxSheet::XlsxSheet(QIODevice& device, const Table& table, quint32 sheetRows)
    : m_table(table), m_sheetRows(std::max<quint32>(sheetRows, 2)), m_zip(device),
      // One batch being handed to the zip while every core writes one.
      m_mostBatches(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8) + 1),
      m_workers(m_mostBatches - 1) {}

QByteArray XlsxSheet::sheetName(std::size_t index) const {
    const QString name = index == 0 ? m_table.sheetName : m_table.sheetName + QStringLiteral(" (%1)").arg(index + 1);
    return escapedAttribute(name);
}

QByteArray XlsxSheet::lastColumn() const {
    return columnName(m_table.columns.size() - 1);
}

void XlsxSheet::begin() {
    const QByteArray head(kXmlHead);
    m_zip.entry(QStringLiteral("_rels/.rels"),
                head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" "
                       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                       "Target=\"xl/workbook.xml\"/>"
                       "<Relationship Id=\"rId2\" "
                       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                       "extended-properties\" Target=\"docProps/app.xml\"/>"
                       "</Relationships>");
    m_zip.entry(QStringLiteral("docProps/app.xml"),
                head + "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                       "extended-properties\"><Application>Tallivo</Application></Properties>");
    m_zip.entry(QStringLiteral("xl/styles.xml"),
                head + "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                       "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"@\"/>"
                       "<numFmt numFmtId=\"165\" formatCode=\"dd/mm/yyyy\"/>"
                       "<numFmt numFmtId=\"166\" formatCode=\"#,##0.00\"/></numFmts>"
                       "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
                       "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
                       "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
                       "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
                       "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
                       "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
                       "</cellStyleXfs><cellXfs count=\"5\">"
                       "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
                       "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
                       "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                       "applyNumberFormat=\"1\"/>"
                       "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                       "applyNumberFormat=\"1\"/>"
                       "<xf numFmtId=\"166\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                       "applyNumberFormat=\"1\"/>"
                       "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
                       "</cellStyles></styleSheet>");
    m_columns.clear();
    for (std::size_t c = 0; c < m_table.columns.size(); ++c)
        m_columns.push_back(columnName(c));
    m_batch.cells.reserve(kBatchBytes + 4096);
    m_lastRows.clear();
    beginSheet();
}

// A sheet, left open for its rows: the header stays in view, codes columns default to text.
void XlsxSheet::beginSheet() {
    const std::size_t index = m_lastRows.size();
    m_zip.beginEntry(QStringLiteral("xl/worksheets/sheet%1.xml").arg(index + 1));
    m_xml = QByteArray(kXmlHead) +
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            "<sheetViews><sheetView" +
            (index == 0 ? " tabSelected=\"1\"" : "") +
            " workbookViewId=\"0\">"
            "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
            "<selection pane=\"bottomLeft\"/></sheetView></sheetViews>"
            "<sheetFormatPr defaultRowHeight=\"15\"/><cols>";
    for (std::size_t c = 0; c < m_table.columns.size(); ++c) {
        const Column& column = m_table.columns[c];
        const QByteArray n = QByteArray::number(qulonglong(c + 1));
        m_xml += "<col min=\"" + n + "\" max=\"" + n + "\" width=\"" + columnWidth(column.width) + "\"" +
                 (column.type == CellType::Code ? " style=\"2\"" : "") + " customWidth=\"1\"/>";
    }
    m_xml += "</cols><sheetData><row r=\"1\">";
    for (std::size_t c = 0; c < m_table.columns.size(); ++c) {
        const QByteArray header = cp1252::encode(m_table.columns[c].header);
        appendWithin(m_xml, cellRoom(header.size()),
                     [&](Out& out) { putTextCell(out, m_columns[c], "1", c > 0, kBold, header); });
    }
    m_xml += "</row>";
    flushSheet();
    m_row = 1;
}

void XlsxSheet::putRow(const Cells& cells) {
    if (m_row == m_sheetRows) {
        endSheet();
        beginSheet();
    }
    ++m_row;
    if (m_batch.rows == 0)
        m_batch.firstRow = m_row;
    // Each cell trimmed, as its length and its bytes; a missing cell is an empty one.
    const std::size_t columns = m_table.columns.size();
    m_trimmed.assign(columns, QByteArrayView());
    qsizetype bytes = qsizetype(columns * sizeof(quint32));
    for (std::size_t c = 0; c < cells.size() && c < columns; ++c) {
        m_trimmed[c] = trimmedBytes(cells[c]);
        bytes += m_trimmed[c].size();
        if (!m_trimmed[c].isEmpty())
            m_batch.room += cellRoom(m_trimmed[c].size());
    }
    appendWithin(m_batch.cells, bytes, [&](Out& out) {
        for (const QByteArrayView cell : m_trimmed) {
            const auto length = quint32(cell.size());
            out.put(reinterpret_cast<const char*>(&length), sizeof length);
            out.put(cell);
        }
    });
    m_batch.room += 64;
    ++m_batch.rows;
    if (m_batch.cells.size() >= kBatchBytes)
        sendBatch();
}

// The batch's rows to a thread of their own, written out while the next rows are read.
void XlsxSheet::sendBatch() {
    if (m_batch.rows == 0)
        return;
    if (m_rowsXml.size() >= m_mostBatches)
        writeOldestBatch();
    Batch next;
    if (!m_spare.empty()) {
        next = std::move(m_spare.back());
        m_spare.pop_back();
    }
    next.firstRow = next.rows = 0;
    next.room = 0;
    next.cells.resize(0);
    next.cells.reserve(kBatchBytes + 4096);
    m_rowsXml.push_back(m_workers.run([this, batch = std::exchange(m_batch, std::move(next))]() mutable {
        return withXml(m_table, m_columns, std::move(batch));
    }));
}

// The oldest batch's rows into the sheet, once written.
void XlsxSheet::writeOldestBatch() {
    Batch written = m_rowsXml.front().get();
    m_rowsXml.pop_front();
    m_zip.write(written.xml);
    if (m_spare.size() < m_mostBatches)
        m_spare.push_back(std::move(written));
}

void XlsxSheet::flushSheet() {
    m_zip.write(m_xml);
    m_xml.resize(0);
}

void XlsxSheet::endSheet() {
    sendBatch();
    while (!m_rowsXml.empty())
        writeOldestBatch();
    m_xml += "</sheetData><autoFilter ref=\"A1:" + lastColumn() + QByteArray::number(m_row) +
             "\"/><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
             "footer=\"0.3\"/></worksheet>";
    flushSheet();
    m_zip.endEntry();
    m_lastRows.push_back(m_row);
}

// The parts that list the sheets come last, once the number of sheets and each one's last row are known.
void XlsxSheet::end() {
    endSheet();
    const QByteArray head(kXmlHead);
    QByteArray sheets, filters, relations, types;
    for (std::size_t i = 0; i < m_lastRows.size(); ++i) {
        const QByteArray n = QByteArray::number(qulonglong(i + 1));
        const QByteArray name = sheetName(i);
        sheets += "<sheet name=\"" + name + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        filters += "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"" + QByteArray::number(qulonglong(i)) +
                   "\" hidden=\"1\">'" + name + "'!$A$1:$" + lastColumn() + "$" + QByteArray::number(m_lastRows[i]) +
                   "</definedName>";
        relations += "<Relationship Id=\"rId" + n +
                     "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                     "Target=\"worksheets/sheet" +
                     n + ".xml\"/>";
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    }
    m_zip.entry(QStringLiteral("xl/workbook.xml"),
                head +
                    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                    "<bookViews><workbookView/></bookViews><sheets>" +
                    sheets + "</sheets><definedNames>" + filters + "</definedNames></workbook>");
    const QByteArray styles = "rId" + QByteArray::number(qulonglong(m_lastRows.size() + 1));
    m_zip.entry(QStringLiteral("xl/_rels/workbook.xml.rels"),
                head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                    relations + "<Relationship Id=\"" + styles +
                    "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                    "Target=\"styles.xml\"/></Relationships>");
    m_zip.entry(QStringLiteral("[Content_Types].xml"),
                head +
                    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                    "<Default Extension=\"rels\" "
                    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                    "<Override PartName=\"/docProps/app.xml\" "
                    "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
                    "<Override PartName=\"/xl/workbook.xml\" "
                    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                    "<Override PartName=\"/xl/styles.xml\" "
                    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>" +
                    types + "</Types>");
    m_zip.finish();
}

} // namespace tallivo::spreadsheet
