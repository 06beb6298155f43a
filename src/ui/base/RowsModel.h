#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

namespace tallivo {

// A read-only table of rows of `Row`, each shown as texts under fixed headings (the texts are the tooltips too, for
// a column too narrow); a row's colour or font comes from `styleOf`.
template <class Row> class RowsModel : public QAbstractTableModel {
public:
    RowsModel(QStringList headings, QObject* parent) : QAbstractTableModel(parent), m_headings(std::move(headings)) {}

    const std::vector<Row>& rows() const { return m_rows; }
    // Headings and rows at once, for a table whose columns change with what it shows.
    void setTable(QStringList headings, std::vector<Row> rows) {
        beginResetModel();
        m_headings = std::move(headings);
        m_rows = std::move(rows);
        endResetModel();
    }
    void setRows(std::vector<Row> rows) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    void append(const std::vector<Row>& rows) {
        if (rows.empty())
            return;
        beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size() + rows.size()) - 1);
        m_rows.insert(m_rows.end(), rows.begin(), rows.end());
        endInsertRows();
    }

    // The texts of a row, as the table shows them.
    virtual QStringList rowTexts(int row) const = 0;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(m_headings.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= int(m_rows.size()))
            return {};
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return rowTexts(index.row()).value(index.column());
        return styleOf(m_rows[std::size_t(index.row())], index.column(), role);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_headings.value(section);
        return {};
    }

protected:
    virtual QVariant styleOf(const Row&, int /*column*/, int /*role*/) const { return {}; }

private:
    QStringList m_headings;
    std::vector<Row> m_rows;
};

} // namespace tallivo
