/*
 * Registers the "export" command, which writes one archive to a spreadsheet file and prints the
 * file's path. The handler reads the optional format, which defaults to xls, and takes exactly one
 * positional archive name. It then calls the core export with the program folder and writes the
 * path to standard output. When the chosen format hides rows the file still holds, it adds a
 * warning on standard error.
 */
#include "cli/Cli.h"
#include "core/archive/ArchiveError.h"
#include "core/base/InputFile.h"
#include "core/export/Export.h"

namespace tallivo::cli {
namespace {

// The file the export window writes for a grid that nobody edited: the archive as stored.
int exportArchive(Context& ctx, const Arguments& args) {
    spreadsheet::Format format = spreadsheet::Format::Xls;
    // An unknown format name is a usage error raised before anything is written; without the
    // option the format stays xls.
    if (const std::optional<QString> name = args.value(u"formato")) {
        const auto chosen = spreadsheet::formatByName(*name);
        if (!chosen)
            return usageError(QStringLiteral("Formato non valido: \"%1\". Formati: xls, xlsx.").arg(echoed(*name)));
        format = *chosen;
    }
    // Zero or several positional arguments give nullopt, just as an unknown archive name does, so
    // all three cases get the same usage message.
    const auto kind = args.positional.size() == 1 ? archiveByCliName(args.positional.front()) : std::nullopt;
    if (!kind)
        return usageError(QStringLiteral("Indicare un archivio: clienti, fornitori, incassi o pagamenti."));
    const spreadsheet::ExportedFile file = spreadsheet::exportArchive(ctx.folder, *kind, format);
    out(file.path + QLatin1Char('\n'));
    // The warning goes to standard error, so standard output holds only the path line.
    if (const std::optional<QString> hidden = spreadsheet::hiddenRowsWarning(format, file.rows))
        err(*hidden + QLatin1Char('\n'));
    return kOk;
}

} // namespace

std::vector<Command> exportCommands() {
    return {
        {QStringLiteral("export"),
         QStringLiteral("[--formato xls|xlsx] ARCHIVIO"),
         QStringLiteral(
             "Scrive nella cartella del programma il file per il foglio di calcolo dell'archivio, come la "
             "finestra di esportazione, e ne stampa il percorso completo. Formato xls (predefinito): "
             "Clienti.xls, Fornitori.xls, Registro_Incassi.xls, Registro_Pagamenti.xls, la tabella che "
             "ogni programma di fogli di calcolo apre. Formato xlsx: Clienti.xlsx, ..., una cartella di "
             "lavoro con celle tipizzate (codici come testo, importi come numeri, date come date), che oltre le "
             "1.048.575 righe di un foglio prosegue su altri fogli. Un file xls più lungo viene scritto "
             "intero, con un avviso sullo standard error: i programmi di fogli di calcolo non ne mostrano "
             "le righe in più."),
         {{QStringLiteral("formato"), QStringLiteral("xls|xlsx"),
           QStringLiteral("Il formato del file: xls (predefinito) o xlsx.")}},
         exportArchive},
    };
}

} // namespace tallivo::cli
