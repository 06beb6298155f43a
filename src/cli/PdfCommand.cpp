#include "cli/Cli.h"
#include "core/archive/ArchiveError.h"
#include "core/archive/InputFile.h"
#include "core/archive/RecordActions.h"
#include "core/printing/CardReports.h"

#include <QDateTime>

namespace tallivo::cli {
namespace {

// A card's page: a client's or supplier's as "Crea PDF" writes it, an operation's as its card prints it,
// while record N is shown.
int pdf(Context& ctx, const QStringList& arguments) {
    QStringList args = arguments;
    const std::optional<QString> outFile = takeOption(args, 2, QStringLiteral("--out"));
    const auto kind = args.size() == 2 ? archiveByCliName(args.front()) : std::nullopt;
    if (!kind)
        return usageError(QStringLiteral("Indicare l'archivio (clienti, fornitori, incassi o pagamenti) e il numero "
                                         "della scheda."));
    const bool contact = *kind == ArchiveKind::Clienti || *kind == ArchiveKind::Fornitori;
    std::optional<Record> record;
    try {
        record = recordArgument(ctx, *kind, args.at(1));
    } catch (const Failure& e) {
        err(e.userText() + QLatin1Char('\n'));
        return kFileError;
    }
    if (!record)
        return kUsage;
    report::installFontSubstitutions();
    const QDateTime now = QDateTime::currentDateTime();
    const ControlTexts card = controlTextsOf(*record);
    const QString path =
        outFile ? *outFile : ctx.folder.file(contact ? contactPdfName(*kind) : operationPdfName(*kind));
    if (contact)
        return writePdfFile(contactCardReport(*kind, card, CardOutput::Pdf, now).prepare(now), contactPdfInfo(), path);
    return writePdfFile(operationCardReport(*kind, card, now).prepare(now), operationPdfInfo(*kind), path);
}

} // namespace

std::vector<Command> pdfCommands() {
    return {
        {QStringLiteral("pdf"), QStringLiteral("clienti|fornitori|incassi|pagamenti N [--out FILE]"),
         QStringLiteral(
             "Scrive la pagina della scheda numero N in PDF e ne stampa il percorso completo: per clienti e "
             "fornitori Contatto.pdf (Fornitore.pdf) come \"Crea PDF\" della scheda, per incassi e pagamenti "
             "Incasso.pdf (Pagamento.pdf), la pagina che stampa la scheda dell'operazione. Il file va nella "
             "cartella del programma, o in FILE con --out."),
         pdf, true},
    };
}

} // namespace tallivo::cli
