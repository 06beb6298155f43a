/*
 * Draws the command-line pages with the core report engine. Each Pages method builds a report and
 * its PDF metadata from data the commands have already read. It then calls writePdfFile, which
 * makes the path absolute and writes the PDF. A Failure becomes an exit status; on success the
 * full path is printed. application must run first: it creates the offscreen GUI application and
 * the font substitutions that drawing relies on.
 */
#include "cli/pages/DrawnPages.h"

#include "core/printing/CardReports.h"
#include "core/printing/InvoicePrint.h"
#include "core/printing/ListReports.h"
#include "core/printing/VatPrint.h"
#include "core/printing/YearChartReport.h"
#include "core/report/Report.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>

#include <functional>
#include <utility>

namespace tallivo::cli {
namespace {

// Writes a PDF through `write`, given the file's full path, and prints that path; the file's Italian message and
// its exit status when it cannot be written.
int writePdfFile(const QString& path, const std::function<void(const QString& full)>& write) {
    // A path made only of spaces counts as missing.
    if (path.trimmed().isEmpty())
        return usageError(QStringLiteral("Manca il nome del file PDF."));
    // The path is made absolute first, so that the printed path is whole even when FILE was
    // relative.
    const QString full = QFileInfo(path).absoluteFilePath();
    try {
        write(full);
    } catch (const Failure& e) {
        return failed(e);
    }
    out(full + QLatin1Char('\n'));
    return kOk;
}

int writePdfFile(const report::Report& print, const report::PdfInfo& info, const QString& path) {
    // The report is stamped with the current time before it is written.
    const report::PreparedReport pages = print.prepare(QDateTime::currentDateTime());
    return writePdfFile(path, [&](const QString& full) { report::writePdf(pages, full, info); });
}

} // namespace

std::unique_ptr<QCoreApplication> DrawnPages::application(int& argc, char** argv) const {
    // Fonts and a painter need a GUI application: always without a screen, so that a terminal with no display
    // (an SSH session) draws as well as any.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    // The templates name Windows fonts: the same pages on every machine.
    report::installFontSubstitutions();
    return app;
}

int DrawnPages::list(const lists::FillResult& result, ArchiveKind kind, ListKind list, const QString& file) const {
    const QString title = listPrintTitle(kind, list);
    QStringList lines;
    for (const lists::ListEntry& e : result.entries)
        lines.append(e.line);
    // closingStart from the entries' composer tells the list report where the closing lines begin.
    return writePdfFile(listReport(title, lines, result.entries.composer().closingStart()), printPdfInfo(title), file);
}

int DrawnPages::statement(ArchiveKind kind, const QStringList& body, const QString& file) const {
    return writePdfFile(statementReport(kind, body), printPdfInfo(statementPrintTitle(kind)), file);
}

int DrawnPages::year(const charts::YearFigures& figures, const charts::YearQuery& query, const QString& file) const {
    return writePdfFile(yearChartReport(figures, query, charts::ChartOptions{}), yearChartPdfInfo(figures.year), file);
}

int DrawnPages::vatRegister(const vat::VatRegister& r, const QString& file) const {
    return writePdfFile(vat::registerReport(r), printPdfInfo(vat::registerTitle(r.side)), file);
}

int DrawnPages::settlement(const vat::Settlement& s, const QString& file) const {
    return writePdfFile(vat::settlementReport(s), printPdfInfo(vat::settlementHeading(s)), file);
}

int DrawnPages::card(const Context& ctx, ArchiveKind kind, const Record& record,
                     const std::optional<QString>& file) const {
    const QDateTime now = QDateTime::currentDateTime();
    const ControlTexts card = controlTextsOf(record);
    const bool contact = kind == ArchiveKind::Clienti || kind == ArchiveKind::Fornitori;
    // Without --out, a contact card goes to the contact PDF name for its kind and an operation
    // card to the operation name, in the program folder.
    const QString path = file ? *file : ctx.folder.file(contact ? contactPdfName(kind) : operationPdfName(kind));
    // Contacts use the card's Pdf output; operation cards use their print page. Both are stamped
    // with the same now.
    const report::PreparedReport pages = contact ? contactCardReport(kind, card, CardOutput::Pdf, now).prepare(now)
                                                 : operationCardReport(kind, card, now).prepare(now);
    const report::PdfInfo info = contact ? contactPdfInfo() : operationPdfInfo(kind);
    return writePdfFile(path, [&](const QString& full) { report::writePdf(pages, full, info); });
}

int DrawnPages::invoice(const Context& ctx, const einvoice::InvoiceOutline& outline, const QString& name,
                        const std::optional<QString>& file) const {
    const QDateTime now = QDateTime::currentDateTime();
    const report::PdfInfo info = invoicePdfInfo(outline.document);
    report::Report pages = invoiceReport(outline, name);
    const QString path = file ? *file : ctx.folder.file(invoicePdfName());
    // pages is moved into writePdf, so the report is used only once.
    return writePdfFile(path, [&](const QString& full) { report::writePdf(std::move(pages), now, full, info); });
}

} // namespace tallivo::cli
