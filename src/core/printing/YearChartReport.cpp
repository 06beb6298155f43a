/*
 * Builds the page of the year's chart from the "andamento" template. It fills the title, year and
 * filter texts, then either writes the empty text or draws the chart inside the template's chart
 * frame; last it fills the table's eight columns and moves the total's band to the height of the
 * last row. `ChartDrawing` does all its work in its constructor. It first shrinks the frame to the
 * plot by the widths of the two axes' labels, the legend band and the month row. It then appends
 * the legend, grid and labels, bars and cumulative line to the report as rectangles, lines and
 * memos, all placed in millimetres.
 */
#include "core/printing/YearChartReport.h"

#include "core/charts/ChartScale.h"
#include "core/charts/YearText.h"
#include "core/printing/ChartColours.h"
#include "core/printing/ListReports.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace tallivo {
namespace {

using charts::YearFigures;

const QColor kGrid(0xD9, 0xDE, 0xE5);
const QColor kAxis(0x40, 0x40, 0x40);
// The cut value's text sits 4.5 mm above the plot's top, inside this band and under the legend's
// entries, which take roughly its first 7 mm.
constexpr double kLegendHeight = 15; // mm above the plot: the legend, then the value of a bar drawn cut
constexpr double kMonthsHeight = 7;
constexpr double kLabelPoints = 7;

// The chart in the rectangle `area` of the page (millimetres from the printable area's top left), made of the
// template's own kinds of objects.
class ChartDrawing {
public:
    ChartDrawing(report::Report& report, const QRectF& area, const YearFigures& figures,
                 const charts::ChartOptions& options)
        : m_report(report), m_figures(figures), m_options(options), m_scales(charts::chartScales(figures, options)),
          m_count(charts::periodCount(options.period)) {
        // Each value axis as wide as its longest label, so that no amount is cut however large.
        m_plot = area.adjusted(labelsWidth(m_scales.bars) + 2, kLegendHeight, -labelsWidth(m_scales.difference) - 2,
                               -kMonthsHeight);
        legend(area);
        grid(area);
        bars();
        line();
    }

private:
    // Linear: scale.low sits on the plot's bottom and scale.high on its top; with low 0, high
    // 1000, bottom 150 and height 100, a value of 250 lands at 125.
    double y(double value, const charts::ValueScale& scale) const {
        return m_plot.bottom() - (value - scale.low) / (scale.high - scale.low) * m_plot.height();
    }
    // One slot per period: a plot 240 mm wide with 12 periods gives 20 mm slots.
    double groupWidth() const { return m_plot.width() / m_count; }

    static report::ReportObject label(const QString& line) {
        report::ReportObject o;
        o.pointSize = kLabelPoints;
        o.lines = QStringList{line};
        return o;
    }
    static double labelsWidth(const charts::ValueScale& scale) {
        double widest = 0;
        // Measures the label at every grid step from low to low + steps × step, the same values
        // `grid` writes.
        for (int i = 0; i <= scale.steps(); ++i) {
            const QString text = charts::axisLabel(scale.low + i * scale.step, scale);
            widest = std::max(widest, report::textWidth(label(text), text));
        }
        // The half millimetre the painter leaves each side, and a little air.
        return widest + 2;
    }

    // An object of the drawing in `r`; lines may run up or to the left, their end being the start plus a width
    // and a height of either sign.
    static report::ReportObject placed(report::ReportObject o, report::ObjectKind kind, const QRectF& r) {
        o.kind = kind;
        o.x = r.x();
        o.y = r.y();
        o.width = r.width();
        o.height = r.height();
        return o;
    }
    void rectangle(const QRectF& r, const QColor& fill) {
        report::ReportObject o = placed({}, report::ObjectKind::Rectangle, r);
        o.fill = fill;
        m_report.addObject(std::move(o));
    }
    void segment(QPointF from, QPointF to, const QColor& colour, double width) {
        report::ReportObject o =
            placed({}, report::ObjectKind::Line, QRectF(from, QSizeF(to.x() - from.x(), to.y() - from.y())));
        o.stroke = colour;
        o.strokeWidth = width;
        m_report.addObject(std::move(o));
    }
    void text(const QRectF& r, const QString& line, Qt::Alignment align, const QColor& colour = Qt::black) {
        report::ReportObject o = placed(label(line), report::ObjectKind::Memo, r);
        // Labels are always centred vertically in their box, whatever horizontal alignment is
        // asked.
        o.align = align | Qt::AlignVCenter;
        o.color = colour;
        m_report.addObject(std::move(o));
    }

    void legend(const QRectF& area) {
        double x = m_plot.left();
        const double top = area.top() + 3;
        // Entries are 48 mm apart from the plot's left: a 3 mm square for a bar series or a 5 mm
        // line for the difference, then the name in a 40 mm box.
        const auto entry = [&](const QString& name, const QColor& colour, bool isLine) {
            if (isLine)
                segment({x, top + 1.5}, {x + 5, top + 1.5}, colour, 0.5);
            else
                rectangle({x + 1, top, 3, 3}, colour);
            text({x + 6, top - 0.5, 40, 4}, name, Qt::AlignLeft);
            x += 48;
        };
        for (const charts::BarSeries& s : charts::barSeries(m_figures, m_options))
            entry(s.name, charts::barColour(s), false);
        entry(charts::differenceName(m_figures.year), charts::kDifferenceColour, true);
    }

    void grid(const QRectF& area) {
        const charts::ValueScale &left = m_scales.bars, &right = m_scales.difference;
        // Both axes are written at the left scale's grid heights, one label per left step, so the
        // difference scale's labels are only placed correctly when it has as many steps as the bar
        // scale.
        for (int i = 0; i <= left.steps(); ++i) {
            const double at = y(left.low + i * left.step, left);
            segment({m_plot.left(), at}, {m_plot.right(), at}, kGrid, 0.15);
            // Each label is 4 mm tall and centred on its grid line; it fills the room between the
            // area's edge and the plot, less 1 mm.
            text({area.left(), at - 2, m_plot.left() - area.left() - 1, 4},
                 charts::axisLabel(left.low + i * left.step, left), Qt::AlignRight);
            text({m_plot.right() + 1, at - 2, area.right() - m_plot.right() - 1, 4},
                 charts::axisLabel(right.low + i * right.step, right), Qt::AlignLeft, charts::kDifferenceColour);
        }
        for (int i = 0; i < m_count; ++i)
            text({m_plot.left() + i * groupWidth(), m_plot.bottom() + 1, groupWidth(), 4},
                 charts::periodLabel(m_options.period, i), Qt::AlignHCenter);
    }

    void bars() {
        const std::vector<charts::BarSeries> series = charts::barSeries(m_figures, m_options);
        // The bars of a period share 80% of its slot, leaving 10% on each side: a 20 mm slot with
        // two series gives 8 mm bars at 2 and 10 mm, ending at 18.
        const double width = groupWidth() * 0.8 / double(series.size());
        const charts::ValueScale& scale = m_scales.bars;
        for (int i = 0; i < m_count; ++i)
            for (std::size_t s = 0; s < series.size(); ++s) {
                const double value = series[s].values[std::size_t(i)];
                const bool cut = m_scales.isCut(value);
                // A bar grows from the zero line to its value, up or down, hence the min and abs
                // below; a cut bar stops at the plot's top.
                const double top = cut ? m_plot.top() : y(value, scale), zero = y(0, scale);
                // A bar of no height adds nothing, not even a cut mark.
                if (std::abs(top - zero) < 1e-6)
                    continue;
                const double left = m_plot.left() + (i + 0.1) * groupWidth() + double(s) * width;
                rectangle({left, std::min(top, zero), width, std::abs(top - zero)}, charts::barColour(series[s]));
                if (cut) {
                    // A white gap under the top says the bar goes on; its value is written above it.
                    rectangle({left - 0.2, top + 2, width + 0.4, 1}, Qt::white);
                    const QString value = charts::cutText(series[s].values[std::size_t(i)]);
                    const double wide = report::textWidth(label(value), value) + 2;
                    text({left + width / 2 - wide / 2, top - 4.5, wide, 4}, value, Qt::AlignHCenter);
                }
            }
        // The zero axis is added after all the bars.
        segment({m_plot.left(), y(0, scale)}, {m_plot.right(), y(0, scale)}, kAxis, 0.3);
    }

    void line() {
        QPointF last;
        for (int i = 0; i < m_count; ++i) {
            // Each point sits at the middle of its period's slot; `last` is only read from the
            // second point on.
            const QPointF point(m_plot.left() + (i + 0.5) * groupWidth(),
                                y(charts::periodCumulative(m_figures, m_options.period, i), m_scales.difference));
            if (i > 0)
                segment(last, point, charts::kDifferenceColour, 0.5);
            rectangle({point.x() - 0.7, point.y() - 0.7, 1.4, 1.4}, charts::kDifferenceColour);
            last = point;
        }
    }

    // References: the drawing lives only within `yearChartReport`, while the report and figures it
    // draws from are alive.
    report::Report& m_report;
    const YearFigures& m_figures;
    charts::ChartOptions m_options;
    charts::ChartScales m_scales;
    int m_count;
    QRectF m_plot;
};

// Order follows the cells of `tableHeader` and `tableRows`: the header and each row must hold at
// least eight cells, since `at(c)` reads all eight.
const QString kColumns[] = {QStringLiteral("txtColMese"),           QStringLiteral("txtColIncassi"),
                            QStringLiteral("txtColPagamenti"),      QStringLiteral("txtColDifferenza"),
                            QStringLiteral("txtColIncassiPrec"),    QStringLiteral("txtColPagamentiPrec"),
                            QStringLiteral("txtColDifferenzaPrec"), QStringLiteral("txtColVariazione")};

} // namespace

report::Report yearChartReport(const YearFigures& figures, const charts::YearQuery& query,
                               const charts::ChartOptions& options) {
    report::Report r = report::Report::load(QStringLiteral("andamento"));
    // The same title and year as `yearChartPdfInfo` gives the PDF.
    r.setName(charts::chartTitle() + QLatin1Char(' ') + QString::number(figures.year));
    r.setText(QStringLiteral("txtAnno"), charts::yearText(figures.year, options.previousYear));
    r.setText(QStringLiteral("txtFiltri"), charts::filtersText(query));
    // A copy: the drawing adds objects beside it.
    const report::ReportObject frame = r.memo(QStringLiteral("shpGrafico"));
    if (charts::nothingToDraw(figures, options))
        r.setText(QStringLiteral("txtVuoto"), charts::emptyText(query));
    else
        ChartDrawing(r, QRectF(frame.x, frame.y, frame.width, frame.height), figures, options);
    const QStringList header = charts::tableHeader(figures.year, options.period);
    const std::vector<QStringList> rows = charts::tableRows(figures, options.period);
    for (int c = 0; c < int(std::size(kColumns)); ++c) {
        // Each column's memo gets the header on its first line and one line per row below it.
        QStringList column{header.at(c)};
        for (const QStringList& row : rows)
            column.append(row.at(c));
        r.setLines(kColumns[c], column);
    }
    // The total's band under the last period.
    report::ReportObject& total = r.memo(QStringLiteral("shpTotale"));
    const report::ReportObject& months = r.memo(QStringLiteral("txtColMese"));
    total.y = months.y + double(rows.size()) * months.lineHeight;
    return r;
}

QString yearChartPdfName(int year) {
    // The year is padded to four digits, so 825 gives "Andamento_0825.pdf".
    return QStringLiteral("Andamento_%1.pdf").arg(year, 4, 10, QLatin1Char('0'));
}

report::PdfInfo yearChartPdfInfo(int year) {
    return printPdfInfo(charts::chartTitle() + QLatin1Char(' ') + QString::number(year));
}

} // namespace tallivo
