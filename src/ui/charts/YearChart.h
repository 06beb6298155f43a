#pragma once

#include "core/charts/YearFigures.h"

#include <QChartView>

namespace tallivo {

// The year's chart on screen (Qt Charts): a bar a month for receipts and one for payments in the families'
// colours, paler bars for the year before when asked, the line of the difference summed from January, and the
// value axis of the printed page, in euro with Italian separators. Each bar and point says its figures when the
// mouse is on it.
class YearChart : public QChartView {
public:
    explicit YearChart(QWidget* parent);

    // Draws the figures, which must outlive the chart's next drawing.
    void draw(const charts::YearFigures& figures, bool previousYear);

private:
    void tip(bool on, const QString& text);
};

} // namespace tallivo
