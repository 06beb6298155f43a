#include "core/report/Report.h"

#include <QFont>
#include <QFontMetricsF>

#include "core/report/Pagination.h"

namespace tallivo::report {

const ReportObject& PreparedReport::objectOf(const PageItem& item) const {
    const std::vector<ReportObject>& objects =
        item.object.band < 0 ? layout.objects : layout.bands[std::size_t(item.object.band)].objects;
    return objects[std::size_t(item.object.index)];
}

Report::Report(Template layout) : m_layout(std::move(layout)) {}

Report Report::load(const QString& name) {
    return Report(loadTemplate(name));
}

ReportObject& Report::memo(const QString& name) {
    for (ReportObject& o : m_layout.objects)
        if (o.name == name)
            return o;
    for (Band& b : m_layout.bands)
        for (ReportObject& o : b.objects)
            if (o.name == name)
                return o;
    throw ReportError(
        QStringLiteral("Il modello di stampa \"%1\" non contiene l'oggetto \"%2\".").arg(m_layout.name, name));
}

Band& Report::band(const QString& name) {
    for (Band& b : m_layout.bands)
        if (b.name == name)
            return b;
    throw ReportError(
        QStringLiteral("Il modello di stampa \"%1\" non contiene la banda \"%2\".").arg(m_layout.name, name));
}

int Report::charactersPerLine(const QString& name) {
    const ReportObject& o = memo(name);
    // Measured large, where a glyph's advance is the font's and not a rounding of the moment's resolution.
    QFont font(o.font);
    font.setPixelSize(1000);
    font.setBold(o.bold);
    const double advancePerPixel = QFontMetricsF(font).horizontalAdvance(QLatin1Char('M')) / 1000.0;
    const double characterMm = advancePerPixel * o.pointSize * 25.4 / 72.0;
    // The painter leaves half a millimetre inside each edge; a hair more, so that rounding never cuts.
    const double usable = o.width - 1.0 - 0.05;
    return characterMm > 0 ? std::max(1, int(usable / characterMm)) : 1;
}

void Report::setText(const QString& name, const QString& text) {
    memo(name).lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void Report::setLines(const QString& name, const QStringList& lines) {
    ReportObject& m = memo(name);
    const double grown = double(lines.size()) * Template::lineHeightOf(m) - m.height;
    m.lines = lines;
    m.height += grown;
    for (Band& b : m_layout.bands)
        for (const ReportObject& o : b.objects)
            if (&o == &m)
                b.height += grown;
}

PreparedReport Report::prepare(const QDateTime& printedAt) const {
    PreparedReport out;
    out.layout = m_layout;
    Paginator pages(out, printedAt);
    pages.place(-1, 0);
    for (std::size_t b = 0; b < out.layout.bands.size(); ++b)
        pages.band(int(b));
    return out;
}

} // namespace tallivo::report
