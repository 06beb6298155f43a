#pragma once

#include "core/charts/YearView.h"

#include <QChartView>

class QLabel;

namespace tallivo {

// The year's chart on screen (Qt Charts): a bar a period for receipts and one for payments in the families'
// colours, paler bars for the year before when asked, on the left-hand axis; the line of the difference summed
// from January on the right-hand one; both axes those of the printed page, in euro with Italian separators. A bar
// far above the others is drawn cut, its value written on it. Each bar and point says its figures while the mouse
// rests on it.
class YearChart : public QChartView {
public:
    explicit YearChart(QWidget* parent);

    // The tip of the bar or point under the mouse: a label of the view's own, which the mouse goes through, so
    // that it never takes the hover from the bar it speaks of (a tooltip window would, and vanish).
    QLabel* lblSuggerimento;

    // Draws the figures, which must outlive the chart's next drawing.
    void draw(const charts::YearFigures& figures, const charts::ChartOptions& options);

private:
    void tip(bool on, const QString& text);
    void placeCuts();

    struct Cut {
        double x;     // the bar's middle, in the months' axis
        double width; // the bar's width, in the same
        double amount;
        QGraphicsRectItem* gap;
        QGraphicsSimpleTextItem* value;
        QGraphicsRectItem* box;
    };
    std::vector<Cut> m_cuts;
    QAbstractSeries* m_bars = nullptr;
    double m_top = 0;
};

} // namespace tallivo
