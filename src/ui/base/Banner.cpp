/*
 * Paints a rounded navy-to-steel-blue band across the widget, with a white rounded plate holding
 * the logo at its left and the title in bold white Verdana after it; every size follows the
 * widget's height.
 */
#include "ui/base/Banner.h"

#include "ui/base/Palette.h"

#include <QPainter>
#include <QSvgRenderer>

namespace tallivo {

Banner::Banner(const QString& name, const QString& title, QWidget* parent) : QWidget(parent), m_title(title) {
    setObjectName(name);
}

void Banner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, width(), 0);
    band.setColorAt(0, palette::kNavy);
    band.setColorAt(1, palette::kSteelBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // At the dialogs' 50-pixel height, mark is 40: the plate is 48 by 40, the logo fits within 42
    // by 36, and the title starts 70 pixels in.
    const int mark = height() - 10;
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(6, 5, mark + 8, mark), 6, 6);
    QSvgRenderer logo(QStringLiteral(":/images/logo_marchio.svg"));
    logo.setAspectRatioMode(Qt::KeepAspectRatio);
    logo.render(&p, QRectF(9, 7, mark + 2, mark - 4));
    QFont f(QStringLiteral("Verdana"), 14);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(rect().adjusted(mark + 30, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, m_title);
}

} // namespace tallivo
