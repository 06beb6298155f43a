#pragma once

#include "core/charts/YearView.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

namespace tallivo::charts {

// "Andamento dell'anno".
QString chartTitle();

// The locale amounts are shown in, on screen and on paper: a dot between thousands, a decimal comma.
const QLocale& amountLocale();
// A number with Italian separators ("1.234,56"), rounded half away from zero to `decimals`.
QString numberText(double value, int decimals = 2);
// "€ 1.234,56".
QString euroText(double amount);

// "Gen" to "Dic", under the bars.
QString shortMonth(int month);
// The names of the chart's series: "Incassi 2025", "Pagamenti 2024", "Differenza progressiva 2025".
QString seriesName(ArchiveKind kind, int year);
QString differenceName(int year);

// What a bar says when pointed at: its period and register, its amount and, for a bar of the year, the change
// against the same period of the year before.
QString barTip(const YearFigures& figures, ArchiveKind kind, Period period, int index, bool previousYear);
// What a point of the line says: the difference summed from January to the end of its period.
QString differenceTip(const YearFigures& figures, Period period, int index);
// The change from `before` to `now` in per cent, signed, with one decimal ("+12,5%"); nothing against zero.
QString percentText(double now, double before);

// Which operations the figures hold: the filters, once when both registers have the same, or that there are none.
QString filtersText(const YearQuery& query);
// "Anno 2025 confrontato con il 2024", or "Anno 2025" when the year before is not shown.
QString yearText(int year, bool previousYear);
// What the chart says instead of an empty drawing: "Nessun incasso e nessun pagamento nel 2030", with the filters.
QString emptyText(const YearQuery& query);
// The value written on a bar drawn cut.
QString cutText(double value);

// The table under the chart: its header, then a row a period and the total row, amounts with Italian separators:
// receipts, payments and their difference in the year, the same in the year before, and the difference's change
// in per cent.
QStringList tableHeader(int year, Period period);
std::vector<QStringList> tableRows(const YearFigures& figures, Period period);

// What tallivo-cli prints: a tab-separated line a month (month, receipts, payments, difference, receipts and
// payments of the year before) and the total line, amounts as the statement prints them.
QStringList textLines(const YearFigures& figures);

} // namespace tallivo::charts
