#pragma once

#include "core/charts/YearView.h"

#include <QColor>

// The colours of the year's chart, on screen and on paper alike.
namespace tallivo::charts {

// A register's colour, paler for the year before.
QColor barColour(const BarSeries& series);
// The paler colour of the year before's bars.
QColor paler(const QColor& colour);
// The line of the difference summed from January.
inline constexpr QColor kDifferenceColour(0x80, 0x00, 0x00);

} // namespace tallivo::charts
