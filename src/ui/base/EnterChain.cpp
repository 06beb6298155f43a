/*
 * Event filters that turn Enter into a focus move along a list of widgets; the filter consumes
 * that Enter.
 */
#include "ui/base/EnterChain.h"

#include <QKeyEvent>
#include <QWidget>

namespace tallivo {

namespace {
bool isEnter(QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

// Outside a ring, the last widget gets no filter, so Enter there reaches the widget itself.
EnterChain::EnterChain(QObject* owner, QList<QWidget*> chain, bool ring) : QObject(owner), m_chain(std::move(chain)) {
    for (qsizetype i = 0; i < m_chain.size(); ++i)
        if (ring || i + 1 < m_chain.size())
            m_chain[i]->installEventFilter(this);
}

bool EnterChain::eventFilter(QObject* watched, QEvent* event) {
    if (!isEnter(event))
        return false;
    const qsizetype i = m_chain.indexOf(static_cast<QWidget*>(watched));
    if (i < 0)
        return false;
    // In a ring of three, Enter in the third (i = 2) gives (2 + 1) % 3 = 0, the first.
    m_chain.at((i + 1) % m_chain.size())->setFocus(Qt::TabFocusReason);
    return true;
}

void enterMovesTo(QWidget* from, QWidget* to) {
    // The chain is parented to `from`, so it is deleted along with that widget.
    new EnterChain(from, {from, to}, false);
}

} // namespace tallivo
