#include "core/report/Report.h"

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
