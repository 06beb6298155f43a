#include "ui/charts/YearChart.h"

#include "core/base/Colours.h"
#include "core/charts/ChartScale.h"
#include "core/charts/YearText.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCursor>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QToolTip>
#include <QValueAxis>

namespace tallivo {

YearChart::YearChart(QWidget* parent) : QChartView(parent) {
    setRenderHint(QPainter::Antialiasing);
}

void YearChart::tip(bool on, const QString& text) {
    if (on)
        QToolTip::showText(QCursor::pos(), text, this);
    else
        QToolTip::hideText();
}

void YearChart::draw(const charts::YearFigures& f, bool previousYear) {
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    // The value axis writes its numbers in this locale: thousands with a dot, decimals with a comma.
    chart->setLocale(charts::amountLocale());
    chart->setLocalizeNumbers(true);
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);

    auto* bars = new QBarSeries(chart);
    const auto addSet = [&](ArchiveKind kind, bool previous) {
        auto* set = new QBarSet(charts::seriesName(kind, previous ? f.year - 1 : f.year));
        for (double v : previous ? f.of(kind).previous.months : f.of(kind).year.months)
            set->append(v);
        const QColor colour = kind == ArchiveKind::Incassi ? colours::kReceipts : colours::kPayments;
        set->setColor(previous ? charts::paler(colour) : colour);
        set->setBorderColor(set->color());
        connect(set, &QBarSet::hovered, this,
                [this, &f, kind, previous](bool on, int month) { tip(on, charts::barTip(f, kind, month, previous)); });
        bars->append(set);
    };
    // As on paper: each register's year before beside it.
    if (previousYear)
        addSet(ArchiveKind::Incassi, true);
    addSet(ArchiveKind::Incassi, false);
    if (previousYear)
        addSet(ArchiveKind::Pagamenti, true);
    addSet(ArchiveKind::Pagamenti, false);

    auto* line = new QLineSeries(chart);
    line->setName(charts::differenceName(f.year));
    line->setPen(QPen(charts::kDifferenceColour, 2.5));
    line->setPointsVisible(true);
    for (int m = 0; m < 12; ++m)
        line->append(m, f.cumulative(m));
    connect(line, &QLineSeries::hovered, this, [this, &f](const QPointF& point, bool on) {
        tip(on, charts::differenceTip(f, std::clamp(qRound(point.x()), 0, 11)));
    });

    chart->addSeries(bars);
    chart->addSeries(line);
    auto* months = new QBarCategoryAxis(chart);
    for (int m = 0; m < 12; ++m)
        months->append(charts::shortMonth(m));
    const charts::ValueScale scale = charts::chartScale(f, previousYear);
    auto* values = new QValueAxis(chart);
    values->setRange(scale.low, scale.high);
    values->setTickCount(scale.steps() + 1);
    values->setLabelFormat(scale.decimals() ? QStringLiteral("€ %.2f") : QStringLiteral("€ %.0f"));
    chart->addAxis(months, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(bars), static_cast<QAbstractSeries*>(line)}) {
        s->attachAxis(months);
        s->attachAxis(values);
    }

    QChart* old = this->chart();
    setChart(chart);
    // The view gives up the chart it showed without deleting it.
    delete old;
}

} // namespace tallivo
