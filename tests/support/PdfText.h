#pragma once

#include "core/report/Report.h"

#include <QString>

namespace tallivo::test {

// The text of a PDF file as pdftotext reads it, runs of blanks folded into one (its layout spacing varies).
QString pdfText(const QString& path);
// The text of a PDF file in pdftotext's reading order (a column's lines kept together), every run of blanks and
// line ends folded into one blank: a text wrapped over several lines reads whole.
QString pdfReadingText(const QString& path);
// The text of a prepared report, written to a temporary PDF first.
QString pdfText(const report::PreparedReport& report);
// A line of pdfinfo's output ("Title", "Creator") or of its XMP (-meta).
QString pdfInfo(const QString& path, const QString& key);
QString pdfXmp(const QString& path);

} // namespace tallivo::test
