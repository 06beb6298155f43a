#pragma once

#include "core/charts/YearView.h"

#include <QString>

namespace tallivo::charts {

// The value axis of the chart, the same on screen and on paper: from `low` to `high` in steps of `step`.
struct ValueScale {
    double low = 0;
    double high = 0;
    double step = 0;
    int steps() const;
    // Decimals its labels need: none for whole steps, two otherwise.
    int decimals() const;
};

// An axis in round steps (1, 2, 2.5 or 5 times a power of ten), about `wanted` of them, that holds zero and every
// value from `least` to `most`. With nothing to hold, 0 to 100.
ValueScale valueScale(double least, double most, int wanted = 5);

// A bar more than this many times the next largest is drawn cut, on a scale made for the others: one large month
// must not flatten the rest.
inline constexpr double kCutRatio = 3;

// The two value axes of the chart: the bars on the left, the difference summed from January on the right, each
// with its own unit, so that neither flattens the other. Both have their zero on the same grid line and as many
// steps, so that the grid serves both.
struct ChartScales {
    ValueScale bars;
    ValueScale difference;
    // A bar drawn cut at the top of the scale, its value written on it.
    bool isCut(double value) const { return value > bars.high + bars.step * 1e-6; }
};
ChartScales chartScales(const YearFigures& figures, const ChartOptions& options);

// A label of the value axis: "€ 12.000", with the scale's decimals.
QString axisLabel(double value, const ValueScale& scale);

} // namespace tallivo::charts
