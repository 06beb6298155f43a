#include "cli/Cli.h"
#include "core/archive/ArchiveError.h"
#include "core/archive/InputFile.h"
#include "core/archive/RecordActions.h"
#include "core/printing/CardReports.h"

#include <QDateTime>

namespace tallivo::cli {
namespace {

// The card's page as "Crea PDF" writes it while record N is shown.
int pdf(Context& ctx, const QStringList& args) {
    const auto kind = args.size() == 2 ? archiveByCliName(args.front()) : std::nullopt;
    if (!kind || (*kind != ArchiveKind::Clienti && *kind != ArchiveKind::Fornitori))
        return usageError(QStringLiteral("Indicare l'archivio (clienti o fornitori) e il numero della scheda."));
    try {
        const std::optional<Record> record = recordArgument(ctx, *kind, args.at(1));
        if (!record)
            return kUsage;
        report::installFontSubstitutions();
        const QDateTime now = QDateTime::currentDateTime();
        const QString path = ctx.folder.file(contactPdfName(*kind));
        report::writePdf(contactCardReport(*kind, controlTextsOf(*record), CardOutput::Pdf, now).prepare(now), path,
                         contactPdfInfo());
        out(path + QLatin1Char('\n'));
        return kOk;
    } catch (const Failure& e) {
        err(e.userText() + QLatin1Char('\n'));
        return kFileError;
    }
}

} // namespace

std::vector<Command> pdfCommands() {
    return {
        {QStringLiteral("pdf"), QStringLiteral("clienti|fornitori N"),
         QStringLiteral("Scrive nella cartella del programma Contatto.pdf (Fornitore.pdf) come \"Crea PDF\" della "
                        "scheda mentre è visualizzata la scheda numero N, e ne stampa il percorso completo."),
         pdf, true},
    };
}

} // namespace tallivo::cli
