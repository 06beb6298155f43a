#pragma once

#include "core/report/Report.h"

namespace tallivo::report {

// Lays a report's objects out on pages: objects at their place, bands one under the other, a band that may
// split flowing its longest memo over as many pages as it needs.
class Paginator {
public:
    // Given a sink, each page goes to it as soon as it is complete, closed with its page footer as page so many of
    // `total`, and is let go: `out` then holds the page being laid out only.
    using Sink = std::function<void(PreparedPage&)>;
    Paginator(PreparedReport& out, const QDateTime& printedAt, Sink sink = {}, qint64 total = 0);

    // The objects of the page, or of band `band`, placed `y` mm below the top margin.
    void place(int band, double y);
    void band(int index);
    // Lays the page footer, if the template has one, at the foot of every page, numbered.
    void closePages();

private:
    void add(ObjectRef ref, const QRectF& rect, QStringList lines);
    // A new page, opened by band `opener`: the band's header goes first.
    void newPage(int opener = -1);
    void splitBand(int index);
    // A band's objects as laid out: a copy's are its design's with the texts and heights it fills in.
    std::vector<ReportObject> objectsOf(int band) const;
    void handOver();
    void closePage(PreparedPage& page, qint64 number, qint64 total);
    QStringList linesOf(const ReportObject& o) const;
    // The height of a band and of those it keeps with it, up to the first that keeps none.
    double heightKeptTogether(int index) const;

    PreparedReport& m_out;
    QDateTime m_at;
    double m_left, m_top, m_bottom;
    double m_y = 0;
    double m_pageTop = 0; // where a page's own bands begin, under a repeated header
    int m_pageFooter = -1;
    Sink m_sink;
    qint64 m_total = 0;
    qint64 m_handed = 0;
};

} // namespace tallivo::report
