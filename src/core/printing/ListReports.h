#pragma once

#include "core/archive/Archive.h"
#include "core/lists/Lists.h"
#include "core/report/Report.h"

#include <QString>
#include <QStringList>

namespace tallivo {

// The title a list window prints over its lines ("Riepilogo clienti").
QString listPrintTitle(ArchiveKind kind, ListKind list);
// The page of a list: its title over its lines, flowing over as many pages as they need. A line longer than the
// page holds goes on over the next printed lines, indented by `indent` characters (under the start of the line's
// closing field): nothing is cut.
report::Report listReport(const QString& title, const QStringList& lines, qsizetype indent);

// Lines of at most `width` characters: a longer line is broken at the last blank that fits (or hard, inside a
// word longer than the room), its continuations indented by `indent` blanks.
QStringList wrapLines(const QStringList& lines, int width, qsizetype indent);

// "Riepilogo entrate" or "Riepilogo uscite".
QString statementPrintTitle(ArchiveKind kind);
// The statement print: its title over the body (the lines, the dashed line, the period, the total).
report::Report statementReport(ArchiveKind kind, const QStringList& body);

// The document data of the PDF of a printed list or statement.
report::PdfInfo printPdfInfo(const QString& title);

} // namespace tallivo
