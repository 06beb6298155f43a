/*
 * Places a prepared report's objects on pages, in millimetres from the top and left margins, with
 * m_y as the height already used on the current page. The constructor reserves room for the page
 * footer and opens the first page. The caller then places the page objects, calls band() for each
 * band in order, and ends with closePages(). band() moves to a new page when a band and those kept
 * with it do not fit, repeating the opening band's header, and hands an oversized master band to
 * splitBand(). With a sink, each finished page is closed, numbered and passed on at once; without
 * one, all pages stay in the report and are numbered at the end.
 */
#include "core/report/Pagination.h"

#include "core/base/DateText.h"

#include <algorithm>
#include <cmath>

namespace tallivo::report {

Paginator::Paginator(PreparedReport& out, const QDateTime& printedAt, Sink sink, qint64 total)
    : m_out(out), m_at(printedAt), m_left(out.layout.marginLeft), m_top(out.layout.marginTop),
      m_bottom(out.paperHeight() - out.layout.marginBottom - out.layout.marginTop), m_sink(std::move(sink)),
      m_total(total) {
    // m_bottom is the usable height below the top margin, and the page footer's height is taken
    // off it. For a 297 mm page with 10 mm margins and an 8 mm footer it is 297 - 10 - 10 - 8 =
    // 269.
    for (std::size_t b = 0; b < m_out.layout.bands.size(); ++b)
        if (m_out.layout.bands[b].kind == BandKind::PageFooter) {
            m_pageFooter = int(b);
            m_bottom -= m_out.layout.bands[b].height;
        }
    // The first page exists before any band, so place(-1, 0) has a page to add to.
    m_out.pages.emplace_back();
}

QStringList Paginator::linesOf(const ReportObject& o) const {
    // Only objects marked for expressions get [DATE] and [TIME] filled in from the print time
    // given to the constructor.
    if (!o.expressions)
        return o.lines;
    QStringList lines = o.lines;
    for (QString& line : lines) {
        line.replace(QStringLiteral("[DATE]"), dateText(m_at.date()));
        line.replace(QStringLiteral("[TIME]"), m_at.time().toString(QStringLiteral("HH:mm:ss")));
    }
    return lines;
}

std::vector<ReportObject> Paginator::objectsOf(int band) const {
    std::vector<ReportObject> objects = designedObjects(m_out.layout, band);
    if (band >= 0)
        for (const Band::Filled& f : m_out.layout.bands[std::size_t(band)].filled) {
            // A copy holds no objects of its own: it takes its design's objects and overrides, by
            // index, the lines and heights that fillMemo() recorded.
            objects[std::size_t(f.index)].lines = f.lines;
            objects[std::size_t(f.index)].height = f.height;
        }
    return objects;
}

void Paginator::add(ObjectRef ref, const QRectF& rect, QStringList lines) {
    const ObjectKind kind = designedObjects(m_out.layout, ref.band)[std::size_t(ref.index)].kind;
    m_out.pages.back().items.push_back({kind, rect, std::move(lines), ref});
}

void Paginator::place(int band, double y) {
    const std::vector<ReportObject> objects = objectsOf(band);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const ReportObject& o = objects[i];
        add({band, int(i)}, QRectF(m_left + o.x, m_top + y + o.y, o.width, o.height), linesOf(o));
    }
}

double Paginator::heightKeptTogether(int index) const {
    const std::vector<Band>& bands = m_out.layout.bands;
    double height = 0;
    // Includes the first band that does not keep with the next and stops there: bands of 10 and 20
    // mm kept with the next, then a 5 mm band, give 35.
    for (std::size_t b = std::size_t(index); b < bands.size(); ++b) {
        height += bands[b].height;
        if (!bands[b].keepWithNext)
            break;
    }
    return height;
}

void Paginator::band(int index) {
    const Band& b = m_out.layout.bands[std::size_t(index)];
    // A band that must open a page does so unless nothing stands on the current page yet.
    if (b.newPage && m_y > 0)
        newPage(index);
    // A band taller than a whole page (under its header) cannot be kept whole: it flows.
    const double pageRoom = m_bottom - (b.header >= 0 ? m_out.layout.bands[std::size_t(b.header)].height : 0);
    // The band is split only when it would cross the foot of the page at this point; one that
    // still fits is laid whole even if marked to split.
    if (b.kind == BandKind::Master && (b.split || b.height > pageRoom) && m_y + b.height > m_bottom) {
        splitBand(index);
        return;
    }
    // Title bands never move. At the top of a page a group that still does not fit is laid anyway,
    // so that it does not open empty page after empty page.
    if (b.kind != BandKind::Title && m_y + heightKeptTogether(index) > m_bottom && m_y > 0)
        newPage(index);
    place(index, m_y);
    m_y += b.height;
}

void Paginator::newPage(int opener) {
    // With a sink, the page just finished is closed and handed over before the next one starts, so
    // out.pages holds one page at a time.
    if (m_sink)
        handOver();
    m_out.pages.emplace_back();
    m_y = 0;
    const int header = opener < 0 ? -1 : m_out.layout.bands[std::size_t(opener)].header;
    if (header >= 0) {
        place(header, m_y);
        m_y += m_out.layout.bands[std::size_t(header)].height;
    }
    // Comparing against m_pageTop tells whether anything besides the repeated header stands on the
    // page.
    m_pageTop = m_y;
}

void Paginator::closePages() {
    if (m_sink) {
        handOver();
        return;
    }
    // Without a sink, every page is known here, so each one is numbered against the final count.
    for (std::size_t p = 0; p < m_out.pages.size(); ++p)
        closePage(m_out.pages[p], qint64(p) + 1, qint64(m_out.pages.size()));
}

void Paginator::handOver() {
    // Numbers come from the count of hand-overs, so they keep growing even though the pages are
    // cleared.
    closePage(m_out.pages.back(), ++m_handed, m_total);
    m_sink(m_out.pages.back());
    m_out.pages.clear();
}

void Paginator::closePage(PreparedPage& page, qint64 number, qint64 total) {
    if (m_pageFooter < 0)
        return;
    const std::vector<ReportObject>& objects = m_out.layout.bands[std::size_t(m_pageFooter)].objects;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const ReportObject& o = objects[i];
        QStringList lines = linesOf(o);
        // "Pagina 2 di 14" where a print has several pages; nothing on a page alone.
        lines.replaceInStrings(QStringLiteral("[PAGINA]"),
                               total > 1 ? QStringLiteral("Pagina %1 di %2").arg(number).arg(total) : QString());
        lines.replaceInStrings(QStringLiteral("[PAGE]"), QString::number(number));
        lines.replaceInStrings(QStringLiteral("[PAGES]"), QString::number(total));
        // The footer sits just under the usable height, at m_top + m_bottom, and takes its objects
        // from the footer band itself.
        page.items.push_back({o.kind,
                              QRectF(m_left + o.x, m_top + m_bottom + o.y, o.width, o.height),
                              std::move(lines),
                              {m_pageFooter, int(i)}});
    }
}

// The band's memo with the most lines flows over as many pages as it needs; the band's other objects come
// with its first piece.
void Paginator::splitBand(int index) {
    const Band& b = m_out.layout.bands[std::size_t(index)];
    const std::vector<ReportObject> objects = objectsOf(index);
    int flowing = -1;
    QStringList lines;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const QStringList l = linesOf(objects[i]);
        // Only a strictly longer memo replaces the current choice, so on a tie the first memo
        // found flows.
        if (objects[i].kind == ObjectKind::Memo && (flowing < 0 || l.size() > lines.size())) {
            flowing = int(i);
            lines = l;
        }
    }
    // With no memo to flow, the band cannot split and moves whole to a new page.
    if (flowing < 0) {
        newPage(index);
        place(index, m_y);
        m_y += b.height;
        return;
    }
    const ReportObject& memo = objects[std::size_t(flowing)];
    const double step = Template::lineHeightOf(memo);
    const double below = std::max(0.0, b.height - memo.y - memo.height);
    qsizetype next = 0;
    bool first = true;
    while (first || next < lines.size()) {
        // Lines that fit below, counted in floating point and brought into an int's range only then.
        const double room = std::floor((m_bottom - m_y - memo.y) / step + 1e-6);
        // With m_bottom 250, m_y 200, memo.y 5 and 5 mm lines, 45 / 5 gives 9 lines. The 1e-6
        // keeps a quotient computed just under 9 from losing a line.
        int fit = int(std::clamp(room, -1.0, double(lines.size()) + 1.0));
        // At the top of a page at least one line is placed even if it does not fit; otherwise the
        // loop would make no progress.
        if (fit <= 0 && m_y > m_pageTop) {
            newPage(index);
            continue;
        }
        fit = std::max(fit, 1);
        const QStringList piece = lines.mid(next, fit);
        // The band's other objects appear only with the first piece, at their designed place.
        if (first)
            for (std::size_t i = 0; i < objects.size(); ++i)
                if (int(i) != flowing) {
                    const ReportObject& o = objects[i];
                    add({index, int(i)}, QRectF(m_left + o.x, m_top + m_y + o.y, o.width, o.height), linesOf(o));
                }
        add({index, flowing}, QRectF(m_left + memo.x, m_top + m_y + memo.y, memo.width, piece.size() * step), piece);
        // Each piece starts memo.y below the current position, so the memo's offset within the
        // band repeats on every page.
        m_y += memo.y + piece.size() * step;
        next += piece.size();
        first = false;
        if (next < lines.size())
            newPage(index);
    }
    // The band's space below the memo is added once, after the last piece.
    m_y += below;
}

} // namespace tallivo::report
