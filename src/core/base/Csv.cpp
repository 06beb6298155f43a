#include "core/base/Csv.h"

#include <QIODevice>

namespace tallivo {
namespace {

constexpr qint64 kChunk = 64 * 1024;

} // namespace

CsvReader::CsvReader(QIODevice& input) : m_input(input) {}

bool CsvReader::fill() {
    if (m_eof)
        return false;
    const QByteArray bytes = m_input.read(kChunk);
    if (bytes.isEmpty()) {
        m_eof = true;
        // The decoder keeps an unfinished sequence for the next chunk: at the end there is none.
        if (endsInsideSequence())
            m_notUtf8 = m_endsInsideSequence = true;
        return false;
    }
    m_tail = (m_tail + bytes.right(4)).right(4);
    m_buffer = m_decoder.decode(bytes);
    if (m_decoder.hasError())
        m_notUtf8 = true;
    m_pos = 0;
    if (!m_started) {
        m_started = true;
        if (m_buffer.startsWith(QChar(0xFEFF)))
            m_pos = 1;
    }
    return !m_notUtf8;
}

bool CsvReader::endsInsideSequence() const {
    // Back from the end to the byte that starts the last sequence; its length says whether it is whole.
    for (qsizetype i = m_tail.size() - 1, continuation = 0; i >= 0; --i, ++continuation) {
        const auto byte = static_cast<unsigned char>(m_tail.at(i));
        if ((byte & 0xC0) == 0x80)
            continue;
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return continuation + 1 < length;
    }
    return false;
}

void CsvReader::addChar(CsvRow&, QChar c) {
    if (m_cell.size() < kMaxCellChars)
        m_cell += c;
    else
        m_cellOverlong = true;
}

void CsvReader::endCell(CsvRow& row) {
    ++row.cellCount;
    if (row.cells.size() < kMaxCells) {
        row.cells.append(m_cell);
        row.overlong.append(m_cellOverlong);
    }
    m_cell.clear();
    m_cellOverlong = false;
}

bool CsvReader::next(CsvRow& row, int maxCells) {
    row = CsvRow();
    row.line = m_line;
    bool quoted = false;
    bool cellStarted = false; // something of the row has been read: a blank line is no row
    int quoteLine = 0;
    auto finishRow = [&] {
        endCell(row);
        return true;
    };
    for (;;) {
        if (m_notUtf8)
            return false;
        if (m_cut)
            return false;
        if (m_cellOverlong || row.cellCount > maxCells) {
            // Refused whatever follows: the rest is not read, and reading ends here.
            if (m_cellOverlong)
                endCell(row);
            row.cut = m_cut = true;
            return true;
        }
        if (m_pos >= m_buffer.size() && !fill()) {
            if (m_endsInsideSequence && !m_cutSequenceLine) {
                m_cutSequenceLine = m_line;
                m_cutSequenceCell = row.cellCount;
            }
            if (m_notUtf8)
                return false;
            if (quoted) {
                m_unterminatedQuoteLine = quoteLine;
                return false;
            }
            if (cellStarted || !m_cell.isEmpty() || row.cellCount > 0)
                return finishRow();
            return false;
        }
        const QChar c = m_buffer.at(m_pos++);
        if (quoted) {
            if (c == u'"') {
                // A quote followed by a quote is one quote; the pair may straddle two chunks.
                if (m_pos >= m_buffer.size())
                    fill();
                if (m_pos < m_buffer.size() && m_buffer.at(m_pos) == u'"') {
                    addChar(row, c);
                    ++m_pos;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n')
                    ++m_line;
                addChar(row, c);
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            cellStarted = true;
            quoteLine = m_line;
        } else if (c == u',') {
            endCell(row);
            cellStarted = true;
        } else if (c == u'\r') {
            // CR before LF belongs to the line end; a lone CR is kept as text.
            if (m_pos >= m_buffer.size())
                fill();
            if (m_pos < m_buffer.size() && m_buffer.at(m_pos) == u'\n')
                continue;
            addChar(row, c);
            cellStarted = true;
        } else if (c == u'\n') {
            ++m_line;
            if (cellStarted || !m_cell.isEmpty() || row.cellCount > 0)
                return finishRow();
            row.line = m_line; // an empty line: the row begins on the next one
        } else {
            addChar(row, c);
            cellStarted = true;
        }
    }
}

QByteArray csvCell(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('"')) || t.startsWith(QLatin1Char(' ')))
        t = QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return t.toUtf8();
}

} // namespace tallivo
