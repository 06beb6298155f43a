#include "core/report/Report.h"

#include <QFont>
#include <QFontMetricsF>

#include "core/report/Pagination.h"

#include <algorithm>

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

void Report::addObject(ReportObject object) {
    m_layout.objects.push_back(std::move(object));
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

int Report::addBand(const QString& design, int header) {
    const int index = int(std::find_if(m_layout.bands.begin(), m_layout.bands.end(),
                                       [&](const Band& b) { return b.name == design && b.kind == BandKind::Detail; }) -
                          m_layout.bands.begin());
    if (index == int(m_layout.bands.size()))
        throw ReportError(
            QStringLiteral("Il modello di stampa \"%1\" non contiene la banda \"%2\".").arg(m_layout.name, design));
    Band copy = m_layout.bands[std::size_t(index)];
    copy.kind = BandKind::Master;
    copy.split = false;
    copy.design = index;
    copy.header = header;
    m_layout.bands.push_back(std::move(copy));
    return int(m_layout.bands.size()) - 1;
}

void Report::setText(int band, const QString& memo, const QString& text) {
    Band& b = m_layout.bands.at(std::size_t(band));
    const auto found = std::find_if(b.objects.begin(), b.objects.end(), [&](const ReportObject& o) {
        return o.name == memo && o.kind == ObjectKind::Memo;
    });
    if (found == b.objects.end())
        throw ReportError(
            QStringLiteral("Il modello di stampa \"%1\" non contiene l'oggetto \"%2\" nella banda \"%3\".")
                .arg(m_layout.name, memo, b.name));
    ReportObject& m = *found;
    if (!m.wordWrap) {
        m.lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
        return;
    }
    m.lines = wrapLines(m, text);
    const ReportObject& designed =
        b.design < 0 ? m : m_layout.bands[std::size_t(b.design)].objects[std::size_t(found - b.objects.begin())];
    const double designedBand = b.design < 0 ? b.height : m_layout.bands[std::size_t(b.design)].height;
    m.height = std::max(designed.height, double(m.lines.size()) * Template::lineHeightOf(m));
    const double below = std::max(0.0, designedBand - designed.y - designed.height);
    b.height = std::max(b.height, m.y + m.height + below);
}

PreparedReport Report::prepare(const QDateTime& printedAt) const& {
    return Report(m_layout).prepare(printedAt);
}

PreparedReport Report::prepare(const QDateTime& printedAt) && {
    PreparedReport out;
    out.layout = std::move(m_layout);
    Paginator pages(out, printedAt);
    pages.place(-1, 0);
    for (std::size_t b = 0; b < out.layout.bands.size(); ++b)
        if (out.layout.bands[b].kind != BandKind::Detail && out.layout.bands[b].kind != BandKind::PageFooter)
            pages.band(int(b));
    pages.closePages();
    return out;
}

} // namespace tallivo::report
