/*
 * Reads a FatturaPA file into laid-out pages and shows them in the print preview, with two
 * commands added to it. showInvoice keeps only four things from the document: its embedded files,
 * the proposed PDF name, the PDF info and the prepared pages. It drops the document before the
 * preview opens. The commands' lambdas capture those locals by reference, which holds because they
 * live until runModal returns. createPdf and saveAttachments each remember the folder chosen under
 * their own preferences purpose, so the next dialog starts there.
 */
#include "ui/einvoice/FatturaView.h"

#include "core/base/InputFile.h"
#include "core/fatturapa/EmbeddedFiles.h"
#include "core/printing/InvoicePrint.h"
#include "core/shell/Preferences.h"
#include "ui/printing/ReportPreview.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

namespace tallivo {
namespace {

void createPdf(AppContext& ctx, QWidget* owner, const report::PreparedReport& pages, const QString& proposedName,
               const report::PdfInfo& info) {
    // The dialog starts in the folder last used for invoice PDFs, with the proposed name already
    // in it.
    const QString chosen = ctx.platform.chooseSaveFile(
        owner, QStringLiteral("Salva la fattura in PDF"),
        QDir(preferences::lastFolder(ctx.folder, preferences::Purpose::InvoicePdf)).filePath(proposedName),
        QStringLiteral("Documenti PDF (*.pdf)"));
    // An empty path means the user cancelled: nothing is remembered or written.
    if (chosen.isEmpty())
        return;
    preferences::rememberFolder(ctx.folder, preferences::Purpose::InvoicePdf, chosen);
    QString path = QFileInfo(chosen).absoluteFilePath();
    // The extension is added only when missing, in any letter case: "fattura.PDF" stays as it is,
    // "fattura" becomes "fattura.pdf". The existence check below then looks at the name that will
    // actually be written.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    if (QFileInfo::exists(path) &&
        !ctx.platform.question(owner, QStringLiteral("Il file \"%1\" esiste già. Si vuole sostituirlo?").arg(path)))
        return;
    // A failure reaches the default error report.
    report::writePdf(pages, path, info);
    // The quotes around the path keep a path with spaces as a single argument to the shell.
    if (ctx.platform.question(owner, QStringLiteral("La fattura è stata salvata in PDF nel file:\r\n%1\r\n\r\nSi vuole "
                                                    "aprire il file?")
                                         .arg(path)))
        ctx.platform.shellOpen(QLatin1Char('"') + path + QLatin1Char('"'));
}

// Puts each name on its own line, indented by two spaces, the first one too, so the result follows
// a heading: {"a.pdf", "b.xml"} gives "\r\n  a.pdf\r\n  b.xml".
QString listed(const QStringList& names) {
    return QStringLiteral("\r\n  ") + names.join(QStringLiteral("\r\n  "));
}

void saveAttachments(AppContext& ctx, QWidget* owner, const std::vector<einvoice::EmbeddedFile>& files,
                     const QString& startDir) {
    const QString folder = ctx.platform.chooseFolder(
        owner, QStringLiteral("Selezionare la cartella in cui salvare gli allegati"),
        preferences::lastFolder(ctx.folder, preferences::Purpose::InvoiceAttachments, startDir));
    if (folder.isEmpty())
        return;
    preferences::rememberFolder(ctx.folder, preferences::Purpose::InvoiceAttachments, folder, true);
    const QStringList existing = einvoice::existingNames(files, folder);
    // The user is asked only when some of the files already exist in the folder; with none,
    // replace is simply true.
    const bool replace =
        existing.isEmpty() ||
        ctx.platform.question(owner,
                              QStringLiteral("Nella cartella scelta esistono già questi file:") + listed(existing) +
                                  QStringLiteral("\r\n\r\nSi vogliono sostituire con gli allegati della fattura?"));
    const einvoice::SavedFiles saved = einvoice::saveEmbeddedFiles(files, folder, replace);
    QStringList parts;
    if (!saved.written.isEmpty())
        parts << QStringLiteral("Allegati salvati nella cartella \"%1\":").arg(folder) + listed(saved.written);
    if (!saved.kept.isEmpty())
        parts << QStringLiteral("File lasciati come erano:") + listed(saved.kept);
    // Each failure becomes its user text and turns the message into a warning instead of a notice,
    // while what was written and what was kept are still listed before it.
    QStringList failures;
    for (const std::exception_ptr& failure : saved.failures)
        failures << userTextOf(failure);
    if (!failures.isEmpty())
        parts << failures.join(QStringLiteral("\r\n"));
    ctx.platform.message(owner, failures.isEmpty() ? MessageKind::Notice : MessageKind::Warning,
                         parts.join(QStringLiteral("\r\n\r\n")));
}

} // namespace

void showInvoice(AppContext& ctx, QWidget* owner, const QString& path, const QString& number, QDate date) {
    const QFileInfo file(path);
    std::variant<einvoice::InvoiceDocument, einvoice::Refused> read = einvoice::readInvoiceDocumentFile(path);
    // A refused read carries its reason, shown after the file's name, and the preview never opens.
    if (const einvoice::Refused* refused = std::get_if<einvoice::Refused>(&read)) {
        ctx.platform.error(owner, QStringLiteral("Attenzione: impossibile mostrare la fattura \"%1\": %2.")
                                      .arg(echoed(file.fileName()), refused->reason));
        return;
    }
    // The invoice as read is let go once its pages are laid out: a large one would be held twice while shown.
    std::vector<einvoice::EmbeddedFile> files;
    QString proposedName;
    report::PdfInfo info;
    report::PreparedReport pages;
    {
        // std::get cannot throw here because the Refused case returned above. Moving out of the
        // variant avoids copying the document, which then ends with this block.
        const einvoice::InvoiceDocument document = std::get<einvoice::InvoiceDocument>(std::move(read));
        files = einvoice::embeddedFiles(document);
        proposedName = invoicePdfProposedName(document);
        info = invoicePdfInfo(document);
        pages = invoiceReport(document, file.fileName()).prepare(ctx.platform.now());
    }
    ReportPreview preview(ctx, owner, pages);
    // Without both a number and a valid date the preview starts at its first page.
    if (!number.isEmpty() && date.isValid())
        preview.startAt(invoiceFirstPage(pages, number, date));
    // The whole path with the page: the file is what goes to the exchange system.
    preview.setWindowTitle(QStringLiteral(" Fattura elettronica - ") +
                           QDir::toNativeSeparators(file.absoluteFilePath()));
    preview.addCommand(QStringLiteral("actCreaPdf"), QStringLiteral("Crea PDF"), QStringLiteral(":/images/cmd_pdf.svg"),
                       [&] { createPdf(ctx, &preview, pages, proposedName, info); });
    QAction* save = preview.addCommand(QStringLiteral("actSalvaAllegati"), QStringLiteral("Salva allegati…"),
                                       QStringLiteral(":/images/cmd_allega.svg"),
                                       [&] { saveAttachments(ctx, &preview, files, file.absolutePath()); });
    // With no embedded files the command stays in the preview but is disabled.
    save->setEnabled(!files.empty());
    ctx.platform.runModal(preview);
}

} // namespace tallivo
