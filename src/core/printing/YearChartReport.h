#pragma once

#include "core/charts/YearView.h"
#include "core/report/Report.h"

#include <QString>

namespace tallivo {

// The page of the year's chart, A4 landscape: the title, the year, the filters, the chart (bars of receipts and
// payments by month or quarter, of the year before when shown, on the left-hand axis; the line of the difference
// summed from January on the right-hand one) drawn as the report engine's rectangles, lines and memos, so that it
// stays vectors on paper and in a PDF, or the words that the year is empty; then the table and the date of
// printing. The window's Stampa and Crea PDF and tallivo-cli print the same page.
report::Report yearChartReport(const charts::YearFigures& figures, const charts::YearQuery& query,
                               const charts::ChartOptions& options);

// The file "Crea PDF" writes into the program folder ("Andamento_2025.pdf"), and its document data.
QString yearChartPdfName(int year);
report::PdfInfo yearChartPdfInfo(int year);

} // namespace tallivo
