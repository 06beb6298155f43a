#pragma once

#include "core/lists/Lists.h"

#include <QAbstractListModel>
#include <QFontMetrics>
#include <QSize>

#include <vector>

class QListView;
class QWidget;

namespace tallivo {

// The lines of a list, each with the number of its record (not shown).
class LineModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // Every line is as wide as the widest, so that the list scrolls sideways over all of it.
    void setEntries(lists::Lines entries, const QFontMetrics& metrics);
    const lists::Lines& entries() const { return m_entries; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    lists::Lines m_entries;
    QSize m_itemSize;
};

// The list box of the list windows and the statement views: lines in "Courier New" 12, black, scrolling
// sideways over the widest.
QListView* lineList(const QString& name, LineModel* model, QWidget* parent);

// "Trova": the next line holding the key becomes current. False when the list is empty, which the caller
// reports.
bool findLine(QListView* view, const LineModel& model, const QString& key, QString& lastKey);

// "Ricerca non applicabile: la lista non contiene nessuna voce."
extern const QString kEmptyListText;

} // namespace tallivo
