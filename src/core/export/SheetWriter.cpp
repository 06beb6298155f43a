/*
 * Turns records or grid texts into the Cells views the writers take. The constructor resolves each
 * column's field names to record indices once. Each of() call then refills the same vectors,
 * reusing m_bytes for cells that need new bytes.
 */
#include "core/export/SheetWriter.h"

#include "core/base/Windows1252.h"

namespace tallivo::spreadsheet {

RowCells::RowCells(const Table& table) {
    const RecordLayout& layout = archiveInfo(table.archive).layout;
    for (const Column& c : table.columns) {
        std::vector<int> fields;
        for (const QString& f : c.fields)
            fields.push_back(layout.indexOf(f));
        m_fields.push_back(std::move(fields));
    }
    m_bytes.resize(m_fields.size());
    m_cells.resize(m_fields.size());
}

const Cells& RowCells::of(const Record& record) {
    for (std::size_t c = 0; c < m_fields.size(); ++c) {
        const std::vector<int>& fields = m_fields[c];
        // A single field becomes a view straight into the record, with no copy.
        if (fields.size() == 1) {
            m_cells[c] = record.trimmedView(fields.front());
            continue;
        }
        // With several fields, the first and last trimmed values are joined by a blank in this
        // column's buffer: "AB" and "12" give "AB 12".
        QByteArray& joined = m_bytes[c];
        joined.resize(0);
        joined.append(record.trimmedView(fields.front()));
        joined.append(' ');
        joined.append(record.trimmedView(fields.back()));
        m_cells[c] = joined;
    }
    return m_cells;
}

const Cells& RowCells::of(const QStringList& texts) {
    for (std::size_t c = 0; c < m_fields.size(); ++c) {
        // Missing trailing texts give empty cells, and texts beyond the columns are ignored.
        m_bytes[c] = c < std::size_t(texts.size()) ? cp1252::encode(texts.at(qsizetype(c))) : QByteArray();
        m_cells[c] = m_bytes[c];
    }
    return m_cells;
}

} // namespace tallivo::spreadsheet
