#include "cli/Cli.h"
#include "core/archive/ArchiveError.h"
#include "core/export/Spreadsheet.h"

namespace tallivo::cli {
namespace {

// The file the export window writes for a grid that nobody edited: the archive as stored.
int exportArchive(Context& ctx, const QStringList& args) {
    const auto kind = args.size() == 1 ? archiveByCliName(args.front()) : std::nullopt;
    if (!kind)
        return usageError(QStringLiteral("Indicare un archivio: clienti, fornitori, incassi o pagamenti."));
    const QString path = ctx.folder.file(spreadsheet::table(*kind).fileName);
    try {
        spreadsheet::exportArchive(ctx.folder, *kind, path);
    } catch (const Failure& e) {
        err(e.userText() + QLatin1Char('\n'));
        return kFileError;
    }
    out(path + QLatin1Char('\n'));
    return kOk;
}

} // namespace

std::vector<Command> exportCommands() {
    return {
        {QStringLiteral("export"), QStringLiteral("ARCHIVIO"),
         QStringLiteral("Scrive nella cartella del programma il file per il foglio di calcolo dell'archivio "
                        "(Clienti.xls, Fornitori.xls, Registro_Incassi.xls, Registro_Pagamenti.xls), come la "
                        "finestra di esportazione, e ne stampa il percorso completo."),
         exportArchive},
    };
}

} // namespace tallivo::cli
