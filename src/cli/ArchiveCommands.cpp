/*
 * Implements the count, show and import commands of tallivo-cli, each acting on one archive named
 * by its command-line name as the first positional argument. Each command resolves that name
 * through archiveArgument and checks how many positionals it got. On a wrong count or an unknown
 * name it returns the usage error; otherwise it reads or appends through the archive layer and
 * prints on standard output. archiveCommands gathers the three into a table.
 */
#include "cli/Cli.h"
#include "core/archive/ArchiveError.h"
#include "core/archive/Record.h"
#include "core/archive/RecordActions.h"
#include "core/base/InputFile.h"
#include "core/rules/CsvImport.h"

namespace tallivo::cli {
namespace {

QString jsonString(const QString& text) {
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

std::optional<ArchiveKind> archiveArgument(const QStringList& args) {
    if (args.isEmpty())
        return std::nullopt;
    // An empty list gives nothing, and an unknown first argument gives whatever archiveByCliName
    // returns for it, so callers test a single value.
    return archiveByCliName(args.front());
}

int count(Context& ctx, const Arguments& arguments) {
    const QStringList& args = arguments.positional;
    const auto kind = archiveArgument(args);
    // Exactly one positional, the archive; an extra argument is refused just like a missing
    // archive.
    if (!kind || args.size() != 1)
        return usageError(QStringLiteral("Indicare un archivio: clienti, fornitori, incassi o pagamenti."));
    const qint64 n = withArchive(ctx.folder, *kind, Access::Read, [](RecordFile& f) { return f.count(); });
    out(QString::number(n) + QLatin1Char('\n'));
    return kOk;
}

int show(Context& ctx, const Arguments& arguments) {
    const QStringList& args = arguments.positional;
    const auto kind = archiveArgument(args);
    if (!kind || args.size() != 2)
        return usageError(QStringLiteral("Indicare un archivio e il numero della scheda."));
    const std::optional<Record> found = recordArgument(ctx, *kind, args.at(1));
    // recordArgument has already printed the usage error, so only the exit status is left to
    // return.
    if (!found)
        return kUsage;
    const Record& record = *found;
    const RecordLayout& layout = record.layout();
    QString json = QStringLiteral("{\n");
    // One line per field in the layout's order, indented two blanks, with a comma after every
    // field but the last: with three fields, i = 0 and 1 get one and i = 2 does not.
    for (int i = 0; i < layout.fieldCount(); ++i)
        json += QStringLiteral("  %1: %2%3\n")
                    .arg(jsonString(layout.fieldName(i)), jsonString(record.text(i)),
                         i + 1 < layout.fieldCount() ? QStringLiteral(",") : QString());
    out(json + QStringLiteral("}\n"));
    return kOk;
}

int import(Context& ctx, const Arguments& arguments) {
    const QStringList& args = arguments.positional;
    const auto kind = archiveArgument(args);
    if (!kind || args.size() != 2)
        return usageError(QStringLiteral("Indicare un archivio e il file CSV da importare."));
    const ImportResult r = importCsv(ctx.folder, *kind, args.at(1));
    // Each outcome maps onto an exit status: done 0, a rejected row 1, a bad header 2, an
    // unreadable file 3; a first of 0 means the file had no row to add.
    switch (r.status) {
    case ImportResult::Status::Done:
        if (r.first == 0)
            out(QStringLiteral("Nessuna riga da importare.\n"));
        else
            out(QStringLiteral("%1 %2\n").arg(r.first).arg(r.last));
        return kOk;
    case ImportResult::Status::Rejected:
        err(r.message + QLatin1Char('\n'));
        return kRefused;
    case ImportResult::Status::BadHeader:
        err(r.message + QLatin1Char('\n'));
        return kUsage;
    case ImportResult::Status::Unreadable:
        err(r.message + QLatin1Char('\n'));
        return kFileError;
    }
    // Reached only for a status outside the four listed.
    return kFileError;
}

} // namespace

std::vector<Command> archiveCommands() {
    return {
        {QStringLiteral("count"),
         QStringLiteral("ARCHIVIO"),
         QStringLiteral("Stampa il numero delle schede dell'archivio."),
         {},
         count},
        {QStringLiteral("show"),
         QStringLiteral("ARCHIVIO N"),
         QStringLiteral("Stampa la scheda numero N (da 1) come oggetto JSON: i campi nell'ordine del record."),
         {},
         show},
        {QStringLiteral("import"),
         QStringLiteral("ARCHIVIO FILE"),
         QStringLiteral("Aggiunge all'archivio le righe di un file CSV in UTF-8 (separatore virgola, intestazione con "
                        "i nomi dei campi). Ogni riga è controllata come il salvataggio della scheda; se una riga è "
                        "errata non viene scritto nulla. Stampa i numeri della prima e dell'ultima scheda aggiunta."),
         {},
         import},
    };
}

} // namespace tallivo::cli
