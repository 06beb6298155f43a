#include "ui/base/Conventions.h"

#include "core/report/Report.h"

#include <QFile>
#include <QFont>
#include <QLocale>
#include <QPainter>
#include <QSvgRenderer>

namespace tallivo {

void applyFormatConventions() {
    QLocale italian(QLocale::Italian, QLocale::Italy);
    QLocale::setDefault(italian);
    report::installFontSubstitutions();
}

QPixmap svgPixmap(const QString& svg, QSize size, qreal ratio) {
    QPixmap pixmap(size * ratio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/images/") + svg);
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPainter p(&pixmap);
    renderer.render(&p);
    p.end();
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QString resourceText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace tallivo
