/*
 * Paints a filled rectangle that is rounded when the radius is positive, with a 2-unit border only
 * when the border colour is valid.
 */
#include "ui/base/Panel.h"

#include <QPainter>

namespace tallivo {

Panel::Panel(const QString& name, QColor fill, QWidget* parent, QColor border, int radius)
    : QWidget(parent), m_fill(fill), m_border(border), m_radius(radius) {
    setObjectName(name);
}

void Panel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(m_fill);
    if (m_border.isValid())
        p.setPen(QPen(m_border, 2));
    else
        p.setPen(Qt::NoPen);
    // The one-unit inset keeps the 2-unit pen, which is centred on the edge, from being clipped.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_radius > 0)
        p.drawRoundedRect(r, m_radius, m_radius);
    else
        p.drawRect(r);
}

} // namespace tallivo
