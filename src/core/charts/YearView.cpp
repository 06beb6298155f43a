/*
 * Groups month totals into periods of one month or of three, and builds the bar series the chart
 * draws from them. Period index i covers months i*n to (i+1)*n-1, with n being 1 or 3. barSeries
 * gives, for receipts and then payments, the year before's series when it is asked for, then the
 * year's. nothingToDraw checks those same series to the cent.
 */
#include "core/charts/YearView.h"

#include "core/charts/YearText.h"
#include "core/rules/Amounts.h"
#include "core/statements/Statement.h"

namespace tallivo::charts {
namespace {

int monthsIn(Period period) {
    return period == Period::Month ? 1 : 3;
}

} // namespace

int periodCount(Period period) {
    return 12 / monthsIn(period);
}

QString periodLabel(Period period, int index) {
    return period == Period::Month ? shortMonth(index) : QStringLiteral("%1° trim.").arg(index + 1);
}

QString periodName(Period period, int index) {
    return period == Period::Month ? statements::monthNames().at(index)
                                   : QStringLiteral("%1° trimestre").arg(index + 1);
}

double periodAmount(const MonthTotals& totals, Period period, int index) {
    double sum = 0;
    // A quarter index of 1 sums months 3 to 5, April to June.
    for (int m = index * monthsIn(period); m < (index + 1) * monthsIn(period); ++m)
        sum += totals.months[std::size_t(m)];
    return sum;
}

double periodCumulative(const YearFigures& f, Period period, int index) {
    // The running sum up to the period's last month: quarter 0 gives cumulative(2), the end of
    // March.
    return f.cumulative((index + 1) * monthsIn(period) - 1);
}

std::vector<BarSeries> barSeries(const YearFigures& f, const ChartOptions& options) {
    std::vector<BarSeries> series;
    for (ArchiveKind kind : {ArchiveKind::Incassi, ArchiveKind::Pagamenti}) {
        // The year before comes first, so within each register its series comes before that of the
        // asked year.
        for (bool previous : {true, false}) {
            if (previous && !options.previousYear)
                continue;
            BarSeries s{kind, previous, seriesName(kind, previous ? f.year - 1 : f.year), {}};
            const MonthTotals& totals = previous ? f.of(kind).previous : f.of(kind).year;
            for (int i = 0; i < periodCount(options.period); ++i)
                s.values.push_back(periodAmount(totals, options.period, i));
            series.push_back(std::move(s));
        }
    }
    return series;
}

// A value under half a cent rounds to zero and does not count as something to draw.
bool nothingToDraw(const YearFigures& f, const ChartOptions& options) {
    for (const BarSeries& s : barSeries(f, options))
        for (double v : s.values)
            if (amounts::roundHalfAway(v, 2) != 0)
                return false;
    return true;
}

} // namespace tallivo::charts
