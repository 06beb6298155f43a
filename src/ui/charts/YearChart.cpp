/*
 * Draws the year's bars and the cumulative difference line with Qt Charts, building a whole new
 * chart on each draw and deleting the one it replaces. Scales, values, colours, labels and tip
 * texts all come from the charts core, so the screen and the printed page share their axes. Bars
 * the scales call cut are kept as Cut entries, whose gap, box and value items placeCuts moves in
 * pixels after each draw and on each plot area change. Hovering a bar or the line calls tip, which
 * moves one viewport label beside the pointer.
 */
#include "ui/charts/YearChart.h"

#include "core/charts/ChartScale.h"
#include "core/charts/YearText.h"
#include "core/printing/ChartColours.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCursor>
#include <QGraphicsLayout>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>

namespace tallivo {
namespace {

// Qt Charts takes this as the share of a category the whole group fills, so each series' bar gets
// 0.8 divided by the number of series.
constexpr double kBarWidth = 0.8; // of a period's room, as on paper

// Scales with steps() intervals need steps() + 1 ticks, so 4 steps make 5 ticks; cents are shown
// only when the scale asks for decimals.
QValueAxis* valueAxis(const charts::ValueScale& scale, QChart* chart) {
    auto* axis = new QValueAxis(chart);
    axis->setRange(scale.low, scale.high);
    axis->setTickCount(scale.steps() + 1);
    axis->setLabelFormat(scale.decimals() ? QStringLiteral("€ %.2f") : QStringLiteral("€ %.0f"));
    return axis;
}

} // namespace

YearChart::YearChart(QWidget* parent) : QChartView(parent) {
    setRenderHint(QPainter::Antialiasing);
    lblSuggerimento = new QLabel(viewport());
    lblSuggerimento->setObjectName(QStringLiteral("lblSuggerimento"));
    lblSuggerimento->setTextFormat(Qt::PlainText);
    lblSuggerimento->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblSuggerimento->setStyleSheet(QStringLiteral("QLabel { background: #FFFFE1; color: black; border: 1px solid "
                                                  "#767676; padding: 3px 5px; }"));
    lblSuggerimento->hide();
}

void YearChart::tip(bool on, const QString& text) {
    if (!on) {
        lblSuggerimento->hide();
        return;
    }
    lblSuggerimento->setText(text);
    lblSuggerimento->adjustSize();
    // Beside the pointer, never under it, and inside the view.
    const QPoint at = viewport()->mapFromGlobal(QCursor::pos()) + QPoint(14, 18);
    // Room is the furthest top-left corner that keeps the label whole: in a 400-wide view a
    // 120-wide label starts at most at 280, so a pointer at 390 puts it at 280, not 404; the max
    // with 0 pins a label wider than the view to the left edge.
    const QSize room = viewport()->size() - lblSuggerimento->size();
    lblSuggerimento->move(std::clamp(at.x(), 0, std::max(room.width(), 0)),
                          std::clamp(at.y(), 0, std::max(room.height(), 0)));
    lblSuggerimento->show();
    lblSuggerimento->raise();
}

void YearChart::draw(const charts::YearFigures& f, const charts::ChartOptions& options) {
    // The old chart's cut items are deleted along with that chart, so the tip is hidden and the
    // cut list emptied before anything new is built.
    lblSuggerimento->hide();
    m_cuts.clear();
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    // The value axes write their numbers in this locale: thousands with a dot, decimals with a comma.
    chart->setLocale(charts::amountLocale());
    chart->setLocalizeNumbers(true);
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);

    const charts::ChartScales scales = charts::chartScales(f, options);
    const std::vector<charts::BarSeries> series = charts::barSeries(f, options);
    const int count = charts::periodCount(options.period);
    auto* bars = new QBarSeries(chart);
    bars->setBarWidth(kBarWidth);
    for (std::size_t s = 0; s < series.size(); ++s) {
        const charts::BarSeries& one = series[s];
        auto* set = new QBarSet(one.name);
        for (int i = 0; i < count; ++i) {
            const double v = one.values[std::size_t(i)];
            set->append(v);
            // Groups start at i − 0.4 and series s takes the s-th slice of 0.8: with two series at
            // period 3 the first bar's middle is 2.8 and the second's 3.2, each 0.4 wide.
            if (scales.isCut(v))
                m_cuts.push_back({i - kBarWidth / 2 + (double(s) + 0.5) * kBarWidth / double(series.size()),
                                  kBarWidth / double(series.size()), v, nullptr, nullptr, nullptr});
        }
        set->setColor(charts::barColour(one));
        set->setBorderColor(charts::barColour(one));
        const ArchiveKind kind = one.kind;
        const bool previous = one.previous;
        const charts::Period period = options.period;
        // Kind, flag and period are copied into the lambda, but the figures are held by reference.
        connect(set, &QBarSet::hovered, this, [this, &f, kind, previous, period](bool on, int index) {
            tip(on, charts::barTip(f, kind, period, index, previous));
        });
        bars->append(set);
    }

    auto* line = new QLineSeries(chart);
    line->setName(charts::differenceName(f.year));
    line->setPen(QPen(charts::kDifferenceColour, 2.5));
    line->setPointsVisible(true);
    for (int i = 0; i < count; ++i)
        line->append(i, charts::periodCumulative(f, options.period, i));
    connect(line, &QLineSeries::hovered, this,
            [this, &f, count, period = options.period](const QPointF& point, bool on) {
                // The hovered point's x is rounded back to a period, 2.97 giving 3, and clamped so
                // it never indexes past the last period.
                tip(on, charts::differenceTip(f, period, std::clamp(qRound(point.x()), 0, count - 1)));
            });

    chart->addSeries(bars);
    chart->addSeries(line);
    auto* periods = new QBarCategoryAxis(chart);
    for (int i = 0; i < count; ++i)
        periods->append(charts::periodLabel(options.period, i));
    QValueAxis* values = valueAxis(scales.bars, chart);
    QValueAxis* difference = valueAxis(scales.difference, chart);
    difference->setLabelsColor(charts::kDifferenceColour);
    difference->setGridLineVisible(false);
    chart->addAxis(periods, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    chart->addAxis(difference, Qt::AlignRight);
    bars->attachAxis(periods);
    bars->attachAxis(values);
    line->attachAxis(periods);
    line->attachAxis(difference);

    // A bar drawn cut: a white gap under the top says it goes on, and its value is written over it.
    for (Cut& cut : m_cuts) {
        cut.gap = new QGraphicsRectItem(chart);
        cut.gap->setBrush(Qt::white);
        cut.gap->setPen(Qt::NoPen);
        cut.box = new QGraphicsRectItem(chart);
        cut.box->setBrush(Qt::white);
        cut.box->setPen(QPen(QColor(0x76, 0x76, 0x76)));
        cut.value = new QGraphicsSimpleTextItem(charts::cutText(cut.amount), chart);
        // These z values keep gap, box and text above the bars, with the text over its box.
        cut.gap->setZValue(100);
        cut.box->setZValue(100);
        cut.value->setZValue(101);
    }
    m_bars = bars;
    // placeCuts maps each cut at the top of the left axis, so a cut bar is shown reaching the
    // scale's ceiling.
    m_top = scales.bars.high;
    // The cut items are plain scene items, so they must be moved again in pixels whenever resizing
    // moves the plot area.
    connect(chart, &QChart::plotAreaChanged, this, [this] { placeCuts(); });

    QChart* old = this->chart();
    setChart(chart);
    // The view gives up the chart it showed without deleting it.
    delete old;
    placeCuts();
}

void YearChart::placeCuts() {
    QChart* chart = this->chart();
    if (!chart || !m_bars)
        return;
    for (Cut& cut : m_cuts) {
        // The bar's edges at the top of the scale, in scene pixels, mapped through the bar series
        // so its own axes are used.
        const QPointF left = chart->mapToPosition({cut.x - cut.width / 2, m_top}, m_bars);
        const QPointF right = chart->mapToPosition({cut.x + cut.width / 2, m_top}, m_bars);
        const QRectF text = cut.value->boundingRect();
        const double middle = (left.x() + right.x()) / 2;
        // The box wraps the text with 3 pixels on each side and starts 2 below the top; the
        // 4-pixel white gap lies 4 pixels under the box and reaches one pixel past each edge of
        // the bar.
        cut.box->setRect(middle - text.width() / 2 - 3, left.y() + 2, text.width() + 6, text.height() + 2);
        cut.value->setPos(middle - text.width() / 2, left.y() + 3);
        cut.gap->setRect(left.x() - 1, left.y() + text.height() + 8, right.x() - left.x() + 2, 4);
    }
}

} // namespace tallivo
