/*
 * Turns the pdf command's arguments into a page drawn by ctx.pages. With "fattura" first,
 * invoicePdf reads the one named file into an invoice outline and passes it on. Otherwise pdf
 * resolves an archive name and a record number and passes the record to the card drawer. Both
 * paths pass on the --out value, or its absence.
 */
#include "cli/Cli.h"
#include "cli/Pages.h"
#include "core/archive/ArchiveError.h"
#include "core/archive/RecordActions.h"
#include "core/base/InputFile.h"

#include <QFileInfo>

namespace tallivo::cli {
namespace {

// The readable pages of a FatturaPA file, plain or signed, as the preview of the desktop program shows them.
int invoicePdf(Context& ctx, const QStringList& args, const std::optional<QString>& outFile) {
    // Exactly one non-empty argument must follow "fattura". None, an empty one or two files are a
    // usage error.
    if (args.size() != 1 || args.front().isEmpty())
        return usageError(QStringLiteral("Indicare il file della fattura elettronica (.xml o .xml.p7m)."));
    const QString& file = args.front();
    std::variant<einvoice::InvoiceOutline, einvoice::Refused> read = einvoice::readInvoiceOutlineFile(file);
    // A refusal splits two ways. A file that cannot be read at all is reported with its echoed
    // path and kFileError. An invoice that was read but refused is reported with its reason alone
    // and kRefused.
    if (const einvoice::Refused* refused = std::get_if<einvoice::Refused>(&read)) {
        err(refused->unreadable ? QStringLiteral("Attenzione: impossibile leggere il file \"%1\": %2.\n")
                                      .arg(echoed(file), refused->reason)
                                : QStringLiteral("Fattura rifiutata: %1.\n").arg(refused->reason));
        return refused->unreadable ? kFileError : kRefused;
    }
    return ctx.pages->invoice(ctx, std::get<einvoice::InvoiceOutline>(read), QFileInfo(file).fileName(), outFile);
}

// A card's page: a client's or supplier's as "Crea PDF" writes it, an operation's as its card prints it,
// while record N is shown.
int pdf(Context& ctx, const Arguments& arguments) {
    const QStringList& args = arguments.positional;
    const std::optional<QString> outFile = arguments.value(u"out");
    // This is tested before the archive lookup, so "fattura" never reaches archiveByCliName, and
    // the arguments after it go on without it.
    if (!args.isEmpty() && args.front() == QLatin1String("fattura"))
        return invoicePdf(ctx, args.mid(1), outFile);
    // Any count other than two leaves kind empty, so "pdf clienti" and "pdf clienti 3 4" get the
    // same message as an unknown archive.
    const auto kind = args.size() == 2 ? archiveByCliName(args.front()) : std::nullopt;
    if (!kind)
        return usageError(QStringLiteral("Indicare l'archivio (clienti, fornitori, incassi o pagamenti) e il numero "
                                         "della scheda."));
    const std::optional<Record> record = recordArgument(ctx, *kind, args.at(1));
    // An empty record ends the command with kUsage and no message printed here.
    if (!record)
        return kUsage;
    // An empty outFile leaves the choice of a file in the program folder to the drawer.
    return ctx.pages->card(ctx, *kind, *record, outFile);
}

} // namespace

std::vector<Command> pdfCommands() {
    return {
        {QStringLiteral("pdf"),
         QStringLiteral("clienti|fornitori|incassi|pagamenti N [--out FILE] | fattura FATTURA [--out FILE]"),
         QStringLiteral(
             "Scrive la pagina della scheda numero N in PDF e ne stampa il percorso completo: per clienti e "
             "fornitori Contatto.pdf (Fornitore.pdf) come \"Crea PDF\" della scheda, per incassi e pagamenti "
             "Incasso.pdf (Pagamento.pdf), la pagina che stampa la scheda dell'operazione. Con \"fattura\" scrive "
             "Fattura.pdf, le pagine leggibili di un file FatturaPA (.xml o .xml.p7m); una fattura rifiutata: il "
             "motivo, uscita 1. Il file va nella cartella del programma, o in FILE con --out."),
         {{QStringLiteral("out"), QStringLiteral("FILE"),
           QStringLiteral("Il file da scrivere, al posto di quello nella cartella del programma.")}},
         pdf,
         true},
    };
}

} // namespace tallivo::cli
