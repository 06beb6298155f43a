#include "core/printing/YearChartReport.h"

#include "core/base/Colours.h"
#include "core/charts/ChartScale.h"
#include "core/charts/YearText.h"
#include "core/printing/ListReports.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace tallivo {
namespace {

using charts::YearFigures;

const QColor kGrid(0xD9, 0xDE, 0xE5);
const QColor kAxis(0x40, 0x40, 0x40);
constexpr double kLabelWidth = 24; // mm left of the plot for the value labels
constexpr double kLegendHeight = 10;
constexpr double kMonthsHeight = 7;

// The chart in the rectangle `area` of the page (millimetres from the printable area's top left), made of the
// template's own kinds of objects.
class ChartDrawing {
public:
    ChartDrawing(report::Report& report, const QRectF& area, const YearFigures& figures, bool previousYear)
        : m_report(report), m_figures(figures), m_previous(previousYear),
          m_scale(charts::chartScale(figures, previousYear)),
          m_plot(area.adjusted(kLabelWidth, kLegendHeight, -4, -kMonthsHeight)) {
        legend(area);
        grid(area);
        bars();
        line();
    }

private:
    double y(double value) const {
        return m_plot.bottom() - (value - m_scale.low) / (m_scale.high - m_scale.low) * m_plot.height();
    }
    double groupWidth() const { return m_plot.width() / 12; }

    // An object of the drawing in `r`; lines may run up or to the left, their end being the start plus a width
    // and a height of either sign.
    static report::ReportObject placed(report::ObjectKind kind, const QRectF& r) {
        report::ReportObject o;
        o.kind = kind;
        o.x = r.x();
        o.y = r.y();
        o.width = r.width();
        o.height = r.height();
        return o;
    }
    void rectangle(const QRectF& r, const QColor& fill) {
        report::ReportObject o = placed(report::ObjectKind::Rectangle, r);
        o.fill = fill;
        m_report.addObject(std::move(o));
    }
    void segment(QPointF from, QPointF to, const QColor& colour, double width) {
        report::ReportObject o =
            placed(report::ObjectKind::Line, QRectF(from, QSizeF(to.x() - from.x(), to.y() - from.y())));
        o.stroke = colour;
        o.strokeWidth = width;
        m_report.addObject(std::move(o));
    }
    void text(const QRectF& r, const QString& line, Qt::Alignment align) {
        report::ReportObject o = placed(report::ObjectKind::Memo, r);
        o.pointSize = 7;
        o.align = align | Qt::AlignVCenter;
        o.lines = QStringList{line};
        m_report.addObject(std::move(o));
    }

    void legend(const QRectF& area) {
        double x = m_plot.left();
        const double top = area.top() + 3;
        const auto entry = [&](const QString& name, const QColor& colour, bool isLine) {
            if (isLine)
                segment({x, top + 1.5}, {x + 5, top + 1.5}, colour, 0.5);
            else
                rectangle({x + 1, top, 3, 3}, colour);
            text({x + 6, top - 0.5, 40, 4}, name, Qt::AlignLeft);
            x += 48;
        };
        const int year = m_figures.year;
        entry(charts::seriesName(ArchiveKind::Incassi, year), colours::kReceipts, false);
        entry(charts::seriesName(ArchiveKind::Pagamenti, year), colours::kPayments, false);
        if (m_previous) {
            entry(charts::seriesName(ArchiveKind::Incassi, year - 1), charts::paler(colours::kReceipts), false);
            entry(charts::seriesName(ArchiveKind::Pagamenti, year - 1), charts::paler(colours::kPayments), false);
        }
        entry(charts::differenceName(year), charts::kDifferenceColour, true);
    }

    void grid(const QRectF& area) {
        for (int i = 0; i <= m_scale.steps(); ++i) {
            const double value = m_scale.low + i * m_scale.step;
            segment({m_plot.left(), y(value)}, {m_plot.right(), y(value)}, kGrid, 0.15);
            text({area.left() + 1, y(value) - 2, kLabelWidth - 3, 4}, charts::axisLabel(value, m_scale),
                 Qt::AlignRight);
        }
        for (int m = 0; m < 12; ++m)
            text({m_plot.left() + m * groupWidth(), m_plot.bottom() + 1, groupWidth(), 4}, charts::shortMonth(m),
                 Qt::AlignHCenter);
    }

    void bars() {
        struct Series {
            const charts::MonthTotals& totals;
            QColor colour;
        };
        std::vector<Series> series;
        if (m_previous)
            series.push_back({m_figures.receipts.previous, charts::paler(colours::kReceipts)});
        series.push_back({m_figures.receipts.year, colours::kReceipts});
        if (m_previous)
            series.push_back({m_figures.payments.previous, charts::paler(colours::kPayments)});
        series.push_back({m_figures.payments.year, colours::kPayments});
        const double width = groupWidth() * 0.8 / double(series.size());
        for (int m = 0; m < 12; ++m)
            for (std::size_t s = 0; s < series.size(); ++s) {
                const double top = y(series[s].totals.months[std::size_t(m)]), zero = y(0);
                if (std::abs(top - zero) < 1e-6)
                    continue;
                rectangle({m_plot.left() + (m + 0.1) * groupWidth() + double(s) * width, std::min(top, zero), width,
                           std::abs(top - zero)},
                          series[s].colour);
            }
        segment({m_plot.left(), y(0)}, {m_plot.right(), y(0)}, kAxis, 0.3);
    }

    void line() {
        QPointF last;
        for (int m = 0; m < 12; ++m) {
            const QPointF point(m_plot.left() + (m + 0.5) * groupWidth(), y(m_figures.cumulative(m)));
            if (m > 0)
                segment(last, point, charts::kDifferenceColour, 0.5);
            rectangle({point.x() - 0.7, point.y() - 0.7, 1.4, 1.4}, charts::kDifferenceColour);
            last = point;
        }
    }

    report::Report& m_report;
    const YearFigures& m_figures;
    bool m_previous;
    charts::ValueScale m_scale;
    QRectF m_plot;
};

const QString kColumns[] = {QStringLiteral("txtColMese"),        QStringLiteral("txtColIncassi"),
                            QStringLiteral("txtColPagamenti"),   QStringLiteral("txtColDifferenza"),
                            QStringLiteral("txtColIncassiPrec"), QStringLiteral("txtColPagamentiPrec")};

} // namespace

report::Report yearChartReport(const YearFigures& figures, const charts::YearQuery& query, bool previousYear) {
    report::Report r = report::Report::load(QStringLiteral("andamento"));
    r.setName(charts::chartTitle() + QLatin1Char(' ') + QString::number(figures.year));
    r.setText(QStringLiteral("txtAnno"), charts::yearText(figures.year));
    r.setText(QStringLiteral("txtFiltri"), charts::filtersText(query));
    // A copy: the drawing adds objects beside it.
    const report::ReportObject frame = r.memo(QStringLiteral("shpGrafico"));
    ChartDrawing(r, QRectF(frame.x, frame.y, frame.width, frame.height), figures, previousYear);
    const QStringList header = charts::tableHeader(figures.year);
    const std::vector<QStringList> rows = charts::tableRows(figures);
    for (int c = 0; c < int(std::size(kColumns)); ++c) {
        QStringList column{header.at(c)};
        for (const QStringList& row : rows)
            column.append(row.at(c));
        r.setLines(kColumns[c], column);
    }
    return r;
}

QString yearChartPdfName(int year) {
    return QStringLiteral("Andamento_%1.pdf").arg(year, 4, 10, QLatin1Char('0'));
}

report::PdfInfo yearChartPdfInfo(int year) {
    return printPdfInfo(charts::chartTitle() + QLatin1Char(' ') + QString::number(year));
}

} // namespace tallivo
