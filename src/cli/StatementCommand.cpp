#include "cli/Cli.h"
#include "core/archive/InputFile.h"
#include "core/printing/ListReports.h"
#include "core/statements/Statement.h"

#include <QDateTime>

namespace tallivo::cli {
namespace {

// The body the statement print puts under its title.
int statement(Context& ctx, const QStringList& arguments) {
    QStringList args = arguments;
    const std::optional<QString> pdfFile = takeOption(args, 1, QStringLiteral("--pdf"));
    const auto kind = args.isEmpty() ? std::nullopt : archiveByCliName(args.front());
    if (!kind || (*kind != ArchiveKind::Incassi && *kind != ArchiveKind::Pagamenti))
        return usageError(QStringLiteral("Indicare il registro: incassi o pagamenti."));
    QString from, to, party, code;
    for (qsizetype i = 1; i < args.size(); i += 2) {
        const QString& option = args.at(i);
        QString* value = option == QLatin1String("--from")    ? &from
                         : option == QLatin1String("--to")    ? &to
                         : option == QLatin1String("--party") ? &party
                         : option == QLatin1String("--code")  ? &code
                                                              : nullptr;
        if (!value || i + 1 >= args.size())
            return usageError(QStringLiteral("Opzione non valida: \"%1\".").arg(echoed(option)));
        *value = args.at(i + 1);
    }
    if (from.isEmpty() || to.isEmpty())
        return usageError(QStringLiteral("Indicare l'intervallo con --from GG/MM/AAAA e --to GG/MM/AAAA."));
    const statements::PeriodCheck period = statements::checkDates(from, to);
    if (period.kind != statements::PeriodCheck::Kind::Ok) {
        err(period.message + QLatin1Char('\n'));
        return kUsage;
    }
    const statements::Statement s = statements::runQuery(ctx.folder, {*kind, from, to, party, code});
    if (s.failed()) {
        err(s.failureText() + QLatin1Char('\n'));
        return kFileError;
    }
    const QStringList body =
        statements::printedBody(*kind, s.lines(), statements::periodText(from, to), statements::formatTotal(s.total));
    if (!s.unreadable.empty())
        err(statements::unreadableWarning(s.unreadable) + QLatin1Char('\n'));
    if (pdfFile) {
        report::installFontSubstitutions();
        return writePdfFile(statementReport(*kind, body).prepare(QDateTime::currentDateTime()),
                            printPdfInfo(statementPrintTitle(*kind)), *pdfFile);
    }
    for (const QString& line : body)
        out(line + QLatin1Char('\n'));
    return kOk;
}

} // namespace

std::vector<Command> statementCommands() {
    return {
        {QStringLiteral("statement"),
         QStringLiteral("incassi|pagamenti --from GG/MM/AAAA --to GG/MM/AAAA [--party TESTO] [--code TESTO] "
                        "[--pdf FILE]"),
         QStringLiteral(
             "Stampa il riepilogo del periodo come la sua stampa: le righe delle operazioni, la riga "
             "tratteggiata, l'intervallo e il totale. --party e --code filtrano per cliente (fornitore) e "
             "codice del prodotto o servizio. Con --pdf scrive invece in FILE la stampa del riepilogo, come il "
             "pulsante Stampa riepilogo, e ne stampa il percorso completo."),
         statement},
    };
}

} // namespace tallivo::cli
