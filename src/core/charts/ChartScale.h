#pragma once

#include "core/charts/YearFigures.h"

#include <QColor>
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

// The axis for what the chart shows: the bars of the year (and of the year before, when shown) and the line of the
// difference summed from January.
ValueScale chartScale(const YearFigures& figures, bool previousYear);

// A label of the value axis: "€ 12.000", with the scale's decimals.
QString axisLabel(double value, const ValueScale& scale);

// The paler colour of the year before's bars.
QColor paler(const QColor& colour);
// The line of the difference summed from January.
inline constexpr QColor kDifferenceColour(0x80, 0x00, 0x00);

} // namespace tallivo::charts
