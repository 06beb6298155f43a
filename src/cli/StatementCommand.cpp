/*
 * Prints the summary of the incassi or pagamenti register over a checked date range, optionally
 * filtered by party and code. With --pdf the whole statement is read first and handed to
 * ctx.pages->statement. Otherwise runQuery streams each record to a callback that composes its
 * line into a buffer, and the buffer is written to a temporary spool file. Once the query ends,
 * unreadable-record warnings go to standard error. The spool is then copied to the output,
 * followed by the footer with the period and total. statementCommands registers the command, with
 * --from and --to added to the shared operation options.
 */
#include "cli/Cli.h"
#include "cli/Pages.h"
#include "core/statements/Statement.h"

#include <QDir>
#include <QTemporaryFile>

namespace tallivo::cli {
namespace {

// The body the statement print puts under its title.
int statement(Context& ctx, const Arguments& args) {
    // archiveByCliName can also name clienti or fornitori. Only the two registers pass the check
    // below.
    const auto kind = args.positional.isEmpty() ? std::nullopt : archiveByCliName(args.positional.front());
    if (!kind || (*kind != ArchiveKind::Incassi && *kind != ArchiveKind::Pagamenti))
        return usageError(QStringLiteral("Indicare il registro: incassi o pagamenti."));
    if (args.positional.size() > 1)
        return unexpectedArgument(args.positional.at(1));
    const std::optional<QString> pdfFile = args.value(u"pdf");
    // A missing option becomes an empty string, so an absent value and an empty one fail the same
    // check.
    const QString from = args.value(u"from").value_or(QString()), to = args.value(u"to").value_or(QString());
    const QString party = args.value(u"party").value_or(QString()), code = args.value(u"code").value_or(QString());
    if (from.isEmpty() || to.isEmpty())
        return usageError(QStringLiteral("Indicare l'intervallo con --from GG/MM/AAAA e --to GG/MM/AAAA."));
    // Any result other than Ok prints the checker's own message and exits with kUsage.
    const statements::PeriodCheck period = statements::checkDates(from, to);
    if (period.kind != statements::PeriodCheck::Kind::Ok) {
        err(period.message + QLatin1Char('\n'));
        return kUsage;
    }
    const statements::Query query{*kind, from, to, party, code};
    const QString periodText = statements::periodText(from, to);
    if (pdfFile) {
        // The PDF path holds all of s.lines in memory for the drawer; only the text path uses the
        // spool.
        const statements::Statement s = statements::runQuery(ctx.folder, query);
        if (s.failed())
            return failed(s.failure, s.failureText());
        // Unreadable records are reported but do not stop the print.
        if (!s.unreadable.empty())
            err(statements::unreadableWarning(s.unreadable) + QLatin1Char('\n'));
        return ctx.pages->statement(
            *kind, statements::printedBody(*kind, s.lines, periodText, statements::formatTotal(s.total)), *pdfFile);
    }
    // The lines go to a spool file while the register is read and to the output after: memory does not grow
    // with the register, and a slow reader of the output (a pager) never keeps the register from being saved.
    QTemporaryFile spool;
    if (!spool.open()) {
        err(QStringLiteral("Attenzione: impossibile creare il file temporaneo del riepilogo in %1: %2.\n")
                .arg(QDir::toNativeSeparators(QDir::tempPath()), spool.errorString()));
        return kFileError;
    }
    const lists::LineComposer composer(*kind);
    QByteArray pending;
    bool spooled = true;
    // Once a write comes up short, spooled stays false, and the && skips every later write.
    // pending is emptied either way, so memory stays bounded.
    const auto flush = [&] {
        spooled = spooled && spool.write(pending) == pending.size();
        pending.clear();
    };
    const statements::Statement s = statements::runQuery(ctx.folder, query, [&](qint64, const Record& record) {
        pending += composer.line(record).toUtf8();
        pending += '\n';
        // The buffer is written once it reaches 1 << 20 = 1,048,576 bytes. For example, a line
        // that takes it from 1,048,000 to 1,048,700 bytes triggers a flush.
        if (pending.size() >= (1 << 20))
            flush();
    });
    // The last partial batch is written here, before spooled is checked.
    flush();
    // A failed query prints none of the spooled lines.
    if (s.failed())
        return failed(s.failure, s.failureText());
    // seek(0) rewinds the spool so that it can be read back from its first line.
    if (!spooled || !spool.flush() || !spool.seek(0)) {
        err(QStringLiteral("Attenzione: impossibile scrivere il file temporaneo del riepilogo in %1: %2.\n")
                .arg(QDir::toNativeSeparators(QDir::tempPath()), spool.errorString()));
        return kFileError;
    }
    if (!s.unreadable.empty())
        err(statements::unreadableWarning(s.unreadable) + QLatin1Char('\n'));
    // An empty chunk ends the loop both at end of file and on a read error. The atEnd check below
    // tells the two apart.
    for (QByteArray chunk = spool.read(1 << 20); !chunk.isEmpty(); chunk = spool.read(1 << 20))
        out(QByteArrayView(chunk));
    if (!spool.atEnd()) {
        err(QStringLiteral("Attenzione: impossibile leggere il file temporaneo del riepilogo: %1.\n")
                .arg(spool.errorString()));
        return kFileError;
    }
    // The footer comes after every line and repeats the period and the formatted total.
    for (const QString& line : statements::printedFooter(*kind, periodText, statements::formatTotal(s.total)))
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
         operationOptions(
             {{QStringLiteral("from"), QStringLiteral("GG/MM/AAAA"), QStringLiteral("Il primo giorno del periodo.")},
              {QStringLiteral("to"), QStringLiteral("GG/MM/AAAA"), QStringLiteral("L'ultimo giorno del periodo.")}},
             QStringLiteral("la stampa del riepilogo")),
         statement},
    };
}

} // namespace tallivo::cli
