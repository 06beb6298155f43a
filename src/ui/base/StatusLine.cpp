#include "ui/base/StatusLine.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

namespace tallivo {

StatusLine::StatusLine(QLabel* panInfo, const QString& startText) : QObject(panInfo), m_label(panInfo) {
    m_label->setText(startText);
}

void StatusLine::setHint(QWidget* control, const QString& hint) {
    m_hints.insert(control, hint);
    control->setMouseTracking(true);
    control->installEventFilter(this);
}

void StatusLine::watch(QWidget* window) {
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* w : all) {
        if (m_hints.contains(w) || !clears(w))
            continue;
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

bool StatusLine::clears(QWidget* w) const {
    // Edits, combos and the like leave the line unchanged; what remains is background.
    if (qobject_cast<QLabel*>(w))
        return true;
    if (qobject_cast<QAbstractButton*>(w))
        return false;
    return w->metaObject() == &QWidget::staticMetaObject || w->metaObject() == &QFrame::staticMetaObject ||
           w->inherits("tallivo::Panel") || w->isWindow();
}

bool StatusLine::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseMove && event->type() != QEvent::Enter)
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::MouseMove) {
        // A move over a control without mouse tracking (an edit) reaches its parent: judge by the
        // control really under the mouse.
        if (QWidget* under = w->childAt(static_cast<QMouseEvent*>(event)->position().toPoint()))
            w = under;
    }
    const auto hint = m_hints.constFind(w);
    if (hint != m_hints.constEnd())
        m_label->setText(*hint);
    else if (event->type() == QEvent::MouseMove && clears(w))
        m_label->clear();
    return false;
}

} // namespace tallivo
