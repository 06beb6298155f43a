/*
 * Draws a highlight frame behind an edit while that edit has the focus. attach creates the frame
 * as a sibling under the edit's parent, and the frame then filters the edit's events: focus in
 * refits it, shows it and restacks it under the edit; focus out or hiding hides it; moves and
 * resizes refit it.
 */
#include "ui/base/FocusFrame.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

namespace tallivo {

FocusFrame* FocusFrame::attach(QWidget* edit) {
    return new FocusFrame(edit);
}

FocusFrame::FocusFrame(QWidget* edit) : QFrame(edit->parentWidget()), m_edit(edit) {
    QString name = edit->objectName();
    if (name.startsWith(QLatin1String("txt")))
        name = name.mid(3);
    setObjectName(QStringLiteral("eff") + name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    follow();
    stackUnder(edit);
    hide();
    edit->installEventFilter(this);
}

void FocusFrame::follow() {
    // The frame reaches 4 units past each side: a 100×20 edit at (10,10) gets a 108×28 frame at
    // (6,6).
    setGeometry(m_edit->geometry().adjusted(-4, -4, 4, 4));
}

bool FocusFrame::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        follow();
        show();
        stackUnder(m_edit);
        break;
    case QEvent::FocusOut:
        hide();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        follow();
        break;
    case QEvent::Hide:
        hide();
        break;
    default:
        break;
    }
    return false;
}

void FocusFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient border(0, 0, 0, height());
    border.setColorAt(0, QColor(0xFF, 0xD7, 0x00));
    border.setColorAt(1, Qt::white);
    p.setPen(QPen(QBrush(border), 2));
    p.setBrush(QColor(0xFF, 0xF1, 0x76));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
}

} // namespace tallivo
