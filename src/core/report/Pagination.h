#pragma once

#include "core/report/Report.h"

namespace tallivo::report {

// Lays a report's objects out on pages: objects at their place, bands one under the other, a band that may
// split flowing its longest memo over as many pages as it needs.
class Paginator {
public:
    Paginator(PreparedReport& out, const QDateTime& printedAt);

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
    QStringList linesOf(const ReportObject& o) const;
    // The height of a band and of those it keeps with it, up to the first that keeps none.
    double heightKeptTogether(int index) const;

    PreparedReport& m_out;
    QDateTime m_at;
    double m_left, m_top, m_bottom;
    double m_y = 0;
    double m_pageTop = 0; // where a page's own bands begin, under a repeated header
    int m_pageFooter = -1;
};

} // namespace tallivo::report
