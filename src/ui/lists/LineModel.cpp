#include "ui/lists/LineModel.h"

#include "ui/base/LongWork.h"

#include <QColor>
#include <QFont>
#include <QListView>

namespace tallivo {

void LineModel::setEntries(lists::Lines entries, const QFontMetrics& metrics) {
    beginResetModel();
    m_entries = std::move(entries);
    // The lines are written in a font of fixed pitch: the longest has the most characters.
    m_itemSize =
        QSize(metrics.horizontalAdvance(QString(m_entries.longest(), QLatin1Char('M'))) + 8, metrics.height() + 2);
    endResetModel();
}

int LineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant LineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_entries.size()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_entries.line(std::size_t(index.row()));
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    case Qt::SizeHintRole:
        return m_itemSize;
    default:
        return {};
    }
}

const QString kEmptyListText = QStringLiteral("Ricerca non applicabile: la lista non contiene nessuna voce.");

namespace {
constexpr int kLayoutBatch = 20000;
} // namespace

QListView* lineList(const QString& name, LineModel* model, QWidget* parent) {
    auto* view = new QListView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->setUniformItemSizes(true);
    // Laying out a million rows in one go holds the window for tens of milliseconds: in stretches, between
    // which it handles its events.
    view->setLayoutMode(QListView::Batched);
    view->setBatchSize(kLayoutBatch);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setFont(QFont(QStringLiteral("Courier New"), 12));
    view->setStyleSheet(QStringLiteral("QListView { color: black; }"));
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return view;
}

bool findLine(QListView* view, const LineModel& model, const QString& key, QString& lastKey) {
    if (model.entries().empty())
        return false;
    int current = view->currentIndex().isValid() ? view->currentIndex().row() : -1;
    if (current < 0) {
        current = 0;
        view->setCurrentIndex(model.index(0));
    }
    // A list of a million lines takes a good part of a second to search: beside the window, with a bar when long.
    std::optional<int> found;
    if (!runLongWork(view->window(), QStringLiteral("Ricerca in corso..."), [&](const WorkProgress& progress) {
            found = lists::findNext(model.entries(), current, key, lastKey, progress);
        }))
        return true;
    if (found) {
        const QModelIndex index = model.index(*found);
        view->setCurrentIndex(index);
        view->scrollTo(index);
    }
    lastKey = lists::lowerAZ(key);
    return true;
}

} // namespace tallivo
