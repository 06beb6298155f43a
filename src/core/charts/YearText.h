#pragma once

#include "core/charts/YearFigures.h"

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

// What a bar says when pointed at: its month and register, its amount and, for a bar of the year, the change
// against the same month of the year before.
QString barTip(const YearFigures& figures, ArchiveKind kind, int month, bool previousYear);
// What a point of the line says: the difference summed from January to its month.
QString differenceTip(const YearFigures& figures, int month);

// Which operations the figures hold: the filters, once when both registers have the same, or that there are none.
QString filtersText(const YearQuery& query);
// "Anno 2025 confrontato con il 2024".
QString yearText(int year);

// The table under the chart: its header, then a row a month and the total row, amounts with Italian separators.
QStringList tableHeader(int year);
std::vector<QStringList> tableRows(const YearFigures& figures);

// What tallivo-cli prints: a tab-separated line a month (month, receipts, payments, difference, receipts and
// payments of the year before) and the total line, amounts as the statement prints them.
QStringList textLines(const YearFigures& figures);

} // namespace tallivo::charts
