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

private:
    void add(ObjectRef ref, const QRectF& rect, QStringList lines);
    void newPage();
    void splitBand(int index);
    QStringList linesOf(const ReportObject& o) const;

    PreparedReport& m_out;
    QDateTime m_at;
    double m_left, m_top, m_bottom;
    double m_y = 0;
};

} // namespace tallivo::report
