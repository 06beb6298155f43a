/*
 * Fills a print template and turns it into pages. Report edits its template in place: memos found
 * by name get text or lines, bands get copies of a Detail design, and runs attach a factory of
 * cursors that fill one copy after another. prepare() hands the template to a Paginator and keeps
 * every page. layOut() lays everything out twice, first only counting pages and then passing each
 * page to a sink, numbered against that count. A copy never owns objects: designedObjects()
 * resolves it to its design's objects, and per-copy texts and heights live in its filled entries.
 */
#include "core/report/Report.h"

#include <QFont>
#include <QFontMetricsF>

#include "core/report/Pagination.h"

#include <algorithm>

namespace tallivo::report {

const ReportObject& PreparedReport::objectOf(const PageItem& item) const {
    return designedObjects(layout, item.object.band)[std::size_t(item.object.index)];
}

const std::vector<ReportObject>& designedObjects(const Template& layout, int band) {
    // Band -1 stands for the page's own objects, outside any band.
    if (band < 0)
        return layout.objects;
    const Band& b = layout.bands[std::size_t(band)];
    return b.design < 0 ? b.objects : layout.bands[std::size_t(b.design)].objects;
}

Report::Report(Template layout) : m_layout(std::move(layout)) {}

Report Report::load(const QString& name) {
    return Report(loadTemplate(name));
}

// Searches the page objects first, then each band's own objects, and returns the first match by
// name. Copies hold no objects, so only designed objects are found.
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
    // Advance per pixel times the point size gives points, and 25.4 / 72 turns points into
    // millimetres: 0.6 at 10 pt is 6 pt, about 2.12 mm.
    const double characterMm = advancePerPixel * o.pointSize * 25.4 / 72.0;
    // The painter leaves half a millimetre inside each edge; a hair more, so that rounding never cuts.
    const double usable = o.width - 1.0 - 0.05;
    // A 50 mm memo with 2 mm characters has 48.95 mm usable and holds 24 characters. A zero
    // advance gives 1 instead of dividing by zero.
    return characterMm > 0 ? std::max(1, int(usable / characterMm)) : 1;
}

void Report::addObject(ReportObject object) {
    m_layout.objects.push_back(std::move(object));
}

void Report::setText(const QString& name, const QString& text) {
    // The text is cut at each newline, and an empty text gives no lines rather than one empty
    // line.
    memo(name).lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void Report::setLines(const QString& name, const QStringList& lines) {
    ReportObject& m = memo(name);
    // The memo grows or shrinks to exactly its lines, and the band holding it, found by address,
    // changes by the same amount: 3 lines of 4 mm in a 5 mm memo add 7 mm to both.
    const double grown = double(lines.size()) * Template::lineHeightOf(m) - m.height;
    m.lines = lines;
    m.height += grown;
    for (Band& b : m_layout.bands)
        for (const ReportObject& o : b.objects)
            if (&o == &m)
                b.height += grown;
}

int Report::addBand(const QString& design, int header) {
    // The design is the first Detail band with that name. The copy takes its height and flags but
    // no objects, and goes at the end of the band list.
    const int index = int(std::find_if(m_layout.bands.begin(), m_layout.bands.end(),
                                       [&](const Band& b) { return b.name == design && b.kind == BandKind::Detail; }) -
                          m_layout.bands.begin());
    if (index == int(m_layout.bands.size()))
        throw ReportError(
            QStringLiteral("Il modello di stampa \"%1\" non contiene la banda \"%2\".").arg(m_layout.name, design));
    const Band& designed = m_layout.bands[std::size_t(index)];
    Band copy;
    copy.name = designed.name;
    copy.height = designed.height;
    copy.keepWithNext = designed.keepWithNext;
    copy.newPage = designed.newPage;
    copy.design = index;
    copy.header = header;
    // push_back may reallocate the list, so `designed` must not be used after this line.
    m_layout.bands.push_back(std::move(copy));
    return int(m_layout.bands.size()) - 1;
}

namespace {

// The text of a memo of band `band`: see Report::setText().
void fillMemo(Template& layout, int band, const QString& memo, const QString& text) {
    Band& b = layout.bands.at(std::size_t(band));
    const std::vector<ReportObject>& objects = designedObjects(layout, band);
    const auto found = std::find_if(objects.begin(), objects.end(), [&](const ReportObject& o) {
        return o.name == memo && o.kind == ObjectKind::Memo;
    });
    if (found == objects.end())
        throw ReportError(
            QStringLiteral("Il modello di stampa \"%1\" non contiene l'oggetto \"%2\" nella banda \"%3\".")
                .arg(layout.name, memo, b.name));
    const ReportObject& designed = *found;
    // A band of the template itself changes its own memo; a copy keeps what changes beside its design's.
    Band::Filled own{int(found - objects.begin()), {}, designed.height};
    Band::Filled* filled = &own;
    if (b.design >= 0) {
        const auto kept =
            std::find_if(b.filled.begin(), b.filled.end(), [&](const Band::Filled& f) { return f.index == own.index; });
        filled = kept != b.filled.end() ? &*kept : &b.filled.emplace_back(own);
    }
    const double designedBand = b.design < 0 ? b.height : layout.bands[std::size_t(b.design)].height;
    if (!designed.wordWrap) {
        // Without word wrap the memo keeps its height, and lines beyond it are cut when painted.
        filled->lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    } else {
        filled->lines = wrapLines(designed, text);
        filled->height = std::max(designed.height, double(filled->lines.size()) * Template::lineHeightOf(designed));
        const double below = std::max(0.0, designedBand - designed.y - designed.height);
        // The band grows to hold the wrapped memo and keeps the designed space below it. A 20 mm
        // band with a 10 mm memo at 5 mm and four 4 mm lines gives 5 + 16 + 5 = 26. Taking the
        // maximum lets each wrapped memo of one copy push the band.
        b.height = std::max(b.height, designed.y + filled->height + below);
    }
    if (b.design < 0) {
        ReportObject& m = b.objects[std::size_t(own.index)];
        m.lines = std::move(own.lines);
        m.height = own.height;
    }
}

// The band of a run, filled with one copy after another.
class RunBand : public BandTexts {
public:
    RunBand(Template& layout, int band) : m_layout(layout), m_band(band) {}
    void setText(const QString& memo, const QString& text) override { fillMemo(m_layout, m_band, memo, text); }
    // The next copy from `next`; false, and no height, after the last.
    bool fill(const BandCursor& next) {
        Band& b = m_layout.bands[std::size_t(m_band)];
        // Each copy starts from the design's height with nothing filled, so nothing from the
        // previous copy carries over.
        b.filled.clear();
        b.height = m_layout.bands[std::size_t(b.design)].height;
        const bool filled = next(*this);
        if (!filled)
            b.height = 0;
        return filled;
    }

private:
    Template& m_layout;
    int m_band;
};

} // namespace

void Report::setText(int band, const QString& memo, const QString& text) {
    fillMemo(m_layout, band, memo, text);
}

int Report::addRun(const QString& design, int header, std::function<BandCursor()> open) {
    const int band = addBand(design, header);
    Band& run = m_layout.bands[std::size_t(band)];
    if (run.keepWithNext)
        throw ReportError(QStringLiteral("Il modello di stampa \"%1\": la banda \"%2\" non può essere ripetuta.")
                              .arg(m_layout.name, design));
    run.run = std::move(open);
    return band;
}

PreparedReport Report::prepare(const QDateTime& printedAt) const& {
    // Prepares a copy of the template, so this Report stays unchanged and can be prepared again.
    return Report(m_layout).prepare(printedAt);
}

namespace {

void layOutAll(Paginator& pages, Template& layout) {
    // Each run's cursor and whether its band holds a copy not yet laid out. A run's first copy is made as soon as
    // a band kept with it is laid out, which needs its height.
    std::vector<BandCursor> cursors(layout.bands.size());
    std::vector<char> pending(layout.bands.size(), 0);
    const auto open = [&](std::size_t b) {
        if (!cursors[b]) {
            // Each layout pass calls run() again, and layOut() makes two passes, so a run's
            // factory must yield the same copies each time.
            cursors[b] = layout.bands[b].run();
            pending[b] = RunBand(layout, int(b)).fill(cursors[b]);
        }
    };
    // The page's own objects go on the first page only.
    pages.place(-1, 0);
    for (std::size_t b = 0; b < layout.bands.size(); ++b) {
        const Band& band = layout.bands[b];
        // Detail designs appear only through their copies, and closePages() lays the page footer.
        if (band.kind == BandKind::Detail || band.kind == BandKind::PageFooter)
            continue;
        // Runs among the bands kept with this one get their first copy now, so
        // heightKeptTogether() sees the copy's real height instead of the design's.
        for (std::size_t kept = b; kept + 1 < layout.bands.size() && layout.bands[kept].keepWithNext; ++kept)
            if (layout.bands[kept + 1].run)
                open(kept + 1);
        if (!band.run) {
            pages.band(int(b));
            continue;
        }
        open(b);
        // Each copy is laid out and then the band is refilled with the next one; a run with no
        // copies lays out nothing.
        while (pending[b]) {
            pages.band(int(b));
            pending[b] = RunBand(layout, int(b)).fill(cursors[b]);
        }
    }
    pages.closePages();
}

} // namespace

PreparedReport Report::prepare(const QDateTime& printedAt) && {
    PreparedReport out;
    out.layout = std::move(m_layout);
    Paginator pages(out, printedAt);
    layOutAll(pages, out.layout);
    return out;
}

qint64 Report::layOut(const QDateTime& printedAt, const PageSink& sink) && {
    PreparedReport out;
    out.layout = std::move(m_layout);
    qint64 total = 0;
    {
        // The counting pass drops each page as it is handed over, and its only result is the
        // total.
        Paginator counting(out, printedAt, [&](PreparedPage&) { ++total; });
        layOutAll(counting, out.layout);
    }
    Paginator pages(
        out, printedAt, [&](PreparedPage& page) { sink(out, page); }, total);
    // The second pass lays out the same template again, now with the total for the page footers;
    // RunBand::fill() resets what the first pass left in the copies.
    layOutAll(pages, out.layout);
    return total;
}

} // namespace tallivo::report
