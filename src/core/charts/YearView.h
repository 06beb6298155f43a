#pragma once

#include "core/charts/YearFigures.h"

#include <QString>

#include <vector>

namespace tallivo::charts {

// The chart and its table go by month or by quarter.
enum class Period { Month, Quarter };

// How the window shows the year, and so its page: by month or by quarter, with the year before's bars or without.
struct ChartOptions {
    Period period = Period::Month;
    bool previousYear = true;
};

// 12 or 4.
int periodCount(Period period);
// Under the bars: "Gen" to "Dic", "1° trim." to "4° trim.".
QString periodLabel(Period period, int index);
// In the table and the tips: "Marzo", "1° trimestre".
QString periodName(Period period, int index);
// A register's amount in one period (0 to 11, or 0 to 3).
double periodAmount(const MonthTotals& totals, Period period, int index);
// Receipts less payments of the year, summed from January to the end of the period.
double periodCumulative(const YearFigures& figures, Period period, int index);

// One series of bars, a value a period, in the order drawn: each register's year before (when shown) beside its
// year, receipts first. Their colours are the drawing's (core/printing/ChartColours.h).
struct BarSeries {
    ArchiveKind kind;
    bool previous;
    QString name;
    std::vector<double> values;
};
std::vector<BarSeries> barSeries(const YearFigures& figures, const ChartOptions& options);

// Every bar shown is zero: there is nothing to draw, and the window and the page say so.
bool nothingToDraw(const YearFigures& figures, const ChartOptions& options);

} // namespace tallivo::charts
