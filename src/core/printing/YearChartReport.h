#pragma once

#include "core/charts/YearFigures.h"
#include "core/report/Report.h"

#include <QString>

namespace tallivo {

// The page of the year's chart, A4 landscape: the title, the year, the filters, the chart (bars of receipts and
// payments, of the year before when `previousYear`, the line of the difference summed from January) drawn as the
// report engine's rectangles, lines and memos, so that it stays vectors on paper and in a PDF, then the table of the
// months and the date of printing. The window's Stampa and Crea PDF and tallivo-cli print the same page.
report::Report yearChartReport(const charts::YearFigures& figures, const charts::YearQuery& query, bool previousYear);

// The file "Crea PDF" writes into the program folder ("Andamento_2025.pdf"), and its document data.
QString yearChartPdfName(int year);
report::PdfInfo yearChartPdfInfo(int year);

} // namespace tallivo
