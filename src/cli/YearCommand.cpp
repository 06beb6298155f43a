/*
 * Prints the year month by month for both registers, or draws it as a PDF. The year must be given
 * with --anno and pass charts::yearOf. The optional party and code filters go into one query that
 * covers both registers. Warnings about unreadable records go to standard error before either
 * output.
 */
#include "cli/Cli.h"
#include "cli/Pages.h"
#include "core/base/InputFile.h"
#include "core/charts/YearText.h"

namespace tallivo::cli {
namespace {

// The year month by month, as the window's table, or its page as a PDF.
int yearAtAGlance(Context& ctx, const Arguments& args) {
    // The command takes options only; any positional word is rejected.
    if (!args.positional.isEmpty())
        return unexpectedArgument(args.positional.front());
    const std::optional<QString> pdfFile = args.value(u"pdf");
    const QString yearText = args.value(u"anno").value_or(QString());
    const QString party = args.value(u"party").value_or(QString()), code = args.value(u"code").value_or(QString());
    if (yearText.isEmpty())
        return usageError(QStringLiteral("Indicare l'anno con --anno AAAA."));
    const std::optional<int> year = charts::yearOf(yearText);
    // Text that yearOf cannot read as a year is echoed back in the message.
    if (!year)
        return usageError(
            QStringLiteral("Anno non valido: \"%1\" (indicare quattro cifre, AAAA).").arg(echoed(yearText)));
    const charts::YearQuery query = charts::YearQuery::both(*year, {party, code});
    const charts::YearFigures figures = charts::runYearQuery(ctx.folder, query);
    // A failed query ends the command before any warning or line is printed.
    if (figures.failed())
        return failed(figures.failure, figures.failureText());
    for (const QString& warning : charts::unreadableWarnings(figures))
        err(warning + QLatin1Char('\n'));
    // The PDF receives both the figures and the query, so the drawer also knows the filters.
    if (pdfFile)
        return ctx.pages->year(figures, query, *pdfFile);
    for (const QString& line : charts::textLines(figures))
        out(line + QLatin1Char('\n'));
    return kOk;
}

} // namespace

std::vector<Command> yearCommands() {
    return {
        {QStringLiteral("andamento"), QStringLiteral("--anno AAAA [--party TESTO] [--code TESTO] [--pdf FILE]"),
         QStringLiteral(
             "Stampa l'anno mese per mese, come la tabella della finestra Andamento dell'anno: una riga per mese "
             "separata da tabulazioni (mese, incassi, pagamenti, differenza, incassi e pagamenti dell'anno "
             "precedente, importi come li stampa il riepilogo) e la riga del totale. Ogni mese somma il dovuto "
             "delle operazioni datate in quel mese, come il riepilogo. --party e --code filtrano le operazioni di "
             "entrambi i registri per cliente (fornitore) e codice del prodotto o servizio. Con --pdf scrive "
             "invece in FILE la pagina del grafico, come il pulsante Crea PDF, e ne stampa il percorso completo."),
         operationOptions(
             {{QStringLiteral("anno"), QStringLiteral("AAAA"), QStringLiteral("L'anno, di quattro cifre.")}},
             QStringLiteral("la pagina del grafico")),
         yearAtAGlance},
    };
}

} // namespace tallivo::cli
