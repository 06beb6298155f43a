/*
 * Runs the iva command, which has three forms. --ricostruisci rebuilds the VAT index from the
 * invoice files and reports how many invoices it holds. "registro vendite|acquisti" reads the
 * sales or purchases register between --dal and --al. "liquidazione" reads the settlement of the
 * month or quarter given by --periodo. Each reader's warnings go to standard error, prefixed
 * "Avviso:". Then either ctx.pages draws the PDF, or tab-separated tables go to standard output. A
 * Failure thrown by any of them is caught in iva and turned into its exit status.
 */
#include "cli/Cli.h"
#include "cli/Pages.h"
#include "core/base/DateText.h"
#include "core/base/InputFile.h"
#include "core/vat/Settlement.h"
#include "core/vat/VatIndex.h"
#include "core/vat/VatRegister.h"

namespace tallivo::cli {
namespace {

// Prints the heading line, then one line per row, with cells joined by tabs.
void printTable(const vat::VatTable& table) {
    out(table.heading.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    for (const QStringList& row : table.rows)
        out(row.join(QLatin1Char('\t')) + QLatin1Char('\n'));
}

void warn(const QStringList& warnings) {
    for (const QString& w : warnings)
        err(QStringLiteral("Avviso: %1\n").arg(w));
}

// Invoice files that cannot be read are skipped with a warning each, and the command still ends
// with kOk.
int rebuild(Context& ctx) {
    const vat::RebuildOutcome o = vat::rebuildVatIndex(ctx.folder);
    for (const QString& file : o.unreadable)
        err(QStringLiteral("Avviso: %1 non si legge come fattura elettronica: tralasciata.\n").arg(echoed(file)));
    out(QStringLiteral("Indice IVA ricostruito: %1 fatture.\n").arg(o.invoices));
    return kOk;
}

int registerOf(Context& ctx, const Arguments& args) {
    // positional[0] is "registro"; the second word must be exactly "vendite" or "acquisti".
    if (args.positional.size() < 2 ||
        (args.positional[1] != QLatin1String("vendite") && args.positional[1] != QLatin1String("acquisti")))
        return usageError(QStringLiteral("Indicare il registro: vendite o acquisti."));
    if (args.positional.size() > 2)
        return unexpectedArgument(args.positional.at(2));
    const QDate from = parseDateText(args.value(u"dal").value_or(QString()));
    const QDate to = parseDateText(args.value(u"al").value_or(QString()));
    // A date that is missing or that does not parse fails this check.
    if (!from.isValid() || !to.isValid())
        return usageError(QStringLiteral("Indicare il periodo con --dal GG/MM/AAAA e --al GG/MM/AAAA."));
    // Equal dates pass, giving a one-day period.
    if (from > to)
        return usageError(QStringLiteral("La data iniziale del periodo è successiva a quella finale."));
    const vat::VatSide side =
        args.positional[1] == QLatin1String("vendite") ? vat::VatSide::Sales : vat::VatSide::Purchases;
    const vat::VatRegister r = vat::readRegister(ctx.folder, side, from, to);
    // Warnings are printed before the branch, so they reach standard error even when a PDF is
    // written.
    warn(r.warnings);
    if (const std::optional<QString> file = args.value(u"pdf"))
        return ctx.pages->vatRegister(r, *file);
    // A row at a time: the table is never held whole beside the register.
    out(vat::registerColumns(r).join(QLatin1Char('\t')) + QLatin1Char('\n'));
    vat::forEachLine(r, [&](const vat::RegisterLine& line) {
        out(vat::registerRow(r, line).join(QLatin1Char('\t')) + QLatin1Char('\n'));
    });
    // A blank line separates the register's rows from the totals table.
    out(QStringLiteral("\n"));
    printTable(vat::totalsTable(r));
    // The table of reverse-charge invoices to integrate is printed only when there are any.
    if (!r.toIntegrate.empty()) {
        out(QStringLiteral("\n"));
        printTable(vat::integrationTable(r));
    }
    return kOk;
}

int settlementOf(Context& ctx, const Arguments& args) {
    if (args.positional.size() > 1)
        return unexpectedArgument(args.positional.at(1));
    const std::optional<vat::SettlementPeriod> period = vat::parsePeriod(args.value(u"periodo").value_or(QString()));
    // A missing --periodo and a malformed one get the same message.
    if (!period)
        return usageError(QStringLiteral("Indicare il periodo con --periodo AAAA-MM (un mese) o AAAA-Tn (un "
                                         "trimestre, n da 1 a 4)."));
    const vat::Settlement s = vat::readSettlement(ctx.folder, *period);
    warn(s.warnings);
    if (const std::optional<QString> file = args.value(u"pdf"))
        return ctx.pages->settlement(s, *file);
    printTable(vat::settlementTable(s));
    // The uncounted table, after a blank line, appears only when it has rows.
    if (const vat::VatTable uncounted = vat::uncountedTable(s); !uncounted.rows.empty()) {
        out(QStringLiteral("\n"));
        printTable(uncounted);
    }
    return kOk;
}

int iva(Context& ctx, const Arguments& args) {
    // A Failure thrown below ends here with its message and status through failed.
    try {
        // --ricostruisci is checked first, so with it any positional word, even "registro", is an
        // unexpected argument.
        if (args.has(u"ricostruisci")) {
            if (!args.positional.isEmpty())
                return unexpectedArgument(args.positional.front());
            return rebuild(ctx);
        }
        // value(0) gives an empty string when there is no positional argument, which leads to the
        // usage message.
        const QString what = args.positional.value(0);
        if (what == QLatin1String("registro"))
            return registerOf(ctx, args);
        if (what == QLatin1String("liquidazione"))
            return settlementOf(ctx, args);
        return usageError(QStringLiteral("Indicare registro vendite|acquisti, liquidazione oppure --ricostruisci."));
    } catch (const Failure& e) {
        return failed(e);
    }
}

} // namespace

std::vector<Command> vatCommands() {
    return {
        {QStringLiteral("iva"),
         QStringLiteral("registro vendite|acquisti --dal GG/MM/AAAA --al GG/MM/AAAA [--pdf FILE] | liquidazione "
                        "--periodo AAAA-MM|AAAA-Tn [--pdf FILE] | --ricostruisci"),
         QStringLiteral(
             "Stampa, separati da tabulazioni, il registro IVA delle vendite (fatture emesse e importate non "
             "scartate, per data del documento, note di credito in negativo) o degli acquisti (per data di "
             "registrazione, con il protocollo dell'anno; le fatture in inversione contabile a parte, da "
             "integrare) del periodo, con i totali per aliquota e natura; oppure la liquidazione IVA di un mese o "
             "di un trimestre, con i righi della comunicazione periodica (VP2-VP14), l'importo da versare e il "
             "codice tributo. Con --pdf scrive invece la stampa in FILE e ne stampa il percorso completo. "
             "--ricostruisci rifà l'indice IVA (IVA.csv) dai file delle fatture emesse e importate. Gli avvisi "
             "vanno sull'errore standard. Uscita: 0 riuscito, 2 argomenti errati, 3 archivio o file non "
             "utilizzabile."),
         {{QStringLiteral("dal"), QStringLiteral("GG/MM/AAAA"), QStringLiteral("Il primo giorno del periodo.")},
          {QStringLiteral("al"), QStringLiteral("GG/MM/AAAA"), QStringLiteral("L'ultimo giorno del periodo.")},
          {QStringLiteral("periodo"), QStringLiteral("AAAA-MM|AAAA-Tn"),
           QStringLiteral("Il mese o il trimestre della liquidazione.")},
          pdfOption(QStringLiteral("la stampa del registro o della liquidazione")),
          {QStringLiteral("ricostruisci"), QString(), QStringLiteral("Rifà l'indice IVA dai file delle fatture.")}},
         iva},
    };
}

} // namespace tallivo::cli
