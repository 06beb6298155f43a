/*
 * Picks the colours of the year chart's bars: each register family's colour, and for the year
 * before a tint halfway between that colour and white.
 */
#include "core/printing/ChartColours.h"

#include "core/printing/Colours.h"

namespace tallivo::charts {

QColor barColour(const BarSeries& series) {
    const QColor colour = series.kind == ArchiveKind::Incassi ? colours::kReceipts : colours::kPayments;
    return series.previous ? paler(colour) : colour;
}

QColor paler(const QColor& colour) {
    // Halfway to white.
    return QColor((colour.red() + 255) / 2, (colour.green() + 255) / 2, (colour.blue() + 255) / 2);
}

} // namespace tallivo::charts
