/*
 * Defines the four invoice commands: listing issued invoices, writing the accountant's package,
 * showing or setting the business data, and importing received invoices together with the exchange
 * system's messages. Each handler checks its arguments first and returns a usage error before any
 * file is written. It then calls the einvoice core with ctx.folder, prints results on standard
 * output and problems on standard error, and maps the outcome to kOk, kRefused, kUsage or failed()
 * of a Failure. The business command's synopsis, options and handler all walk the same
 * businessFields() table, so a field added there appears in all three.
 */
#include "cli/Cli.h"
#include "core/archive/ArchiveError.h"
#include "core/base/DateText.h"
#include "core/base/InputFile.h"
#include "core/incoming/AccountantPackage.h"
#include "core/incoming/ExchangeMessages.h"
#include "core/incoming/ImportRun.h"
#include "core/incoming/InvoiceImport.h"
#include "core/issuing/Business.h"
#include "core/issuing/IssuedTable.h"

#include <QFileInfo>

namespace tallivo::cli {
namespace {

// Shows one "label: value" line per table field, in table order, followed by the sending counter
// as the last line.
QString businessText(const einvoice::Business& b) {
    QString text;
    for (const einvoice::BusinessField& f : einvoice::businessFields())
        text += QStringLiteral("%1: %2\n").arg(f.label, b.*f.member);
    return text + QStringLiteral("Progressivo invio: %1\n").arg(b.counter);
}

// The option of a value, as the table names it: without the dashes.
QString optionName(const einvoice::BusinessField& f) {
    // Drops the first two characters, so an option written "--piva" becomes "piva"; this relies on
    // every table option starting with two dashes.
    return QString(f.option).mid(2);
}

// Without options it shows the stored data. With any option it merges the given values into the
// stored ones (or into an empty Business when none are stored), checks the result and writes it.
int showOrSetBusiness(Context& ctx, const Arguments& args) {
    if (!args.positional.isEmpty())
        return unexpectedArgument(args.positional.front());
    const std::optional<einvoice::Business> current = einvoice::readBusiness(ctx.folder);
    // Show mode; when no business data is stored yet it says how to set it and returns kRefused.
    if (args.options.empty()) {
        if (!current) {
            err(QStringLiteral("I dati dell'azienda non sono ancora indicati: \"tallivo-cli azienda --piva "
                               "PARTITAIVA [--nome NOME] ...\".\n"));
            return kRefused;
        }
        out(businessText(*current));
        return kOk;
    }
    // Fields not given keep their stored value, so passing only --iban changes only the IBAN.
    einvoice::Business b = current.value_or(einvoice::Business());
    bool rateGiven = false, natureGiven = false;
    for (const einvoice::BusinessField& f : einvoice::businessFields()) {
        const std::optional<QString> value = args.value(optionName(f));
        if (!value)
            continue;
        // The value is trimmed; an option given with only blanks stores an empty field, which the
        // checks below then judge.
        b.*f.member = value->trimmed();
        rateGiven = rateGiven || f.member == &einvoice::Business::rate;
        natureGiven = natureGiven || f.member == &einvoice::Business::nature;
    }
    // One takes the other's place: an invoice has a rate or, without VAT, a nature.
    if (rateGiven)
        b.nature.clear();
    if (natureGiven)
        b.rate.clear();
    // Both given is detected after the clears, which does no harm: the usage error returns before
    // anything is written.
    if (rateGiven && natureGiven)
        return usageError(QStringLiteral("Indicare --aliquota oppure --natura, non entrambe."));
    // A VAT number is required even when only other fields are passed, so a first run giving only
    // a name is refused.
    if (b.vat.isEmpty())
        return usageError(QStringLiteral("Indicare la partita IVA dell'azienda con --piva."));
    // The checks run on the normalised form, which is the form that gets written.
    b = einvoice::normalisedBusiness(b);
    const std::vector<einvoice::FieldProblem> problems = einvoice::businessProblems(b);
    for (const einvoice::FieldProblem& p : problems)
        err(p.text + QLatin1Char('\n'));
    // Every problem is printed first; then the command refuses with status kRefused and writes
    // nothing.
    if (!problems.empty())
        return kRefused;
    einvoice::writeBusiness(ctx.folder, b);
    // Reads the file back and prints it, so the output shows what was actually stored.
    out(businessText(*einvoice::readBusiness(ctx.folder)));
    return kOk;
}

// Splits the paths into invoices and exchange messages, applies the messages first, then imports
// the invoices in batches through ImportRun. Empty folders, refused files and unapplied messages
// all lead to kRefused, but none of them stops the run.
int importInvoices(Context& ctx, const Arguments& args) {
    const QStringList& paths = args.positional;
    std::optional<einvoice::Identity> us = einvoice::readIdentity(ctx.folder);
    // --mia-piva replaces the stored identity for this run only, with just the VAT number filled
    // in; a bad number returns kUsage before any file is read.
    if (const std::optional<QString> vat = args.value(u"mia-piva")) {
        einvoice::Identity once{vat->trimmed(), QString(), QString()};
        if (const std::optional<QString> problem = einvoice::identityProblem(once)) {
            err(*problem + QLatin1Char('\n'));
            return kUsage;
        }
        us = once;
    }
    if (paths.isEmpty())
        return usageError(QStringLiteral("Indicare i file delle fatture o una cartella che li contiene."));
    // The exchange system's messages about our own invoices come with them, told apart by their first element.
    QStringList invoices, messages;
    // invoiceFiles expands the given paths, and the first element of each file decides which list
    // it joins.
    for (const QString& file : einvoice::invoiceFiles(paths))
        (einvoice::isExchangeMessageFile(file) ? messages : invoices).append(file);
    // An identity is needed only for invoices, so a run that carries only messages goes ahead
    // without one.
    if (!us && !invoices.isEmpty()) {
        err(QStringLiteral("Attenzione: per distinguere le vendite dagli acquisti occorre indicare la partita IVA "
                           "dell'azienda (\"tallivo-cli azienda --piva PARTITAIVA\" oppure --mia-piva).\n"));
        return kUsage;
    }
    bool refused = false;
    // A folder with no invoice files marks the run refused but does not stop it.
    for (const QString& folder : einvoice::emptyFolders(paths)) {
        err(einvoice::noInvoicesText(folder) + QLatin1Char('\n'));
        refused = true;
    }
    if (!messages.isEmpty()) {
        try {
            // A Failure while applying messages returns at once, before any invoice is imported;
            // an outcome that was not applied marks the run refused.
            for (const einvoice::MessageOutcome& o : einvoice::applyExchangeMessages(ctx.folder, messages)) {
                out(o.line() + QLatin1Char('\n'));
                refused = refused || !o.applied;
            }
        } catch (const Failure& e) {
            return failed(e);
        }
    }
    // With no invoices, the status comes only from empty folders and messages.
    if (invoices.isEmpty())
        return refused ? kRefused : kOk;
    // Lines are printed once their batch is on disk: a line never tells of an invoice a kill then undid.
    einvoice::ImportRun run(ctx.folder, *us, invoices, einvoice::kCommandLineBatch);
    // The callback runs once per batch that has been stored, with that batch's outcomes in order.
    const einvoice::ImportSummary summary = run.run([](const std::vector<einvoice::InvoiceOutcome>& outcomes) {
        for (const einvoice::InvoiceOutcome& o : outcomes) {
            out(o.line() + QLatin1Char('\n'));
            // The unverified-signature warning is printed only for outcomes whose index is at most
            // 1, not again for each later invoice of the same file.
            if (o.signedFile && o.index <= 1)
                err(QStringLiteral("%1: firma digitale non verificata (l'elenco nazionale dei certificati non si "
                                   "consulta senza rete); il contenuto è stato letto.\n")
                        .arg(o.file));
        }
    });
    // Lines of batches already stored have been printed; the failure's status replaces every
    // other.
    if (summary.failure)
        return failed(summary.failure);
    // Exit 1 when any folder was empty, any file refused or any message not applied; otherwise 0.
    return refused || summary.refused > 0 ? kRefused : kOk;
}

// The issued invoices, one a line: the window's table, tab-separated.
int listIssued(Context& ctx, const Arguments& args) {
    // Each row has tab-separated cells, in this order: number, date, client, total, file, state,
    // and the last message's errors.
    if (!args.positional.isEmpty())
        return unexpectedArgument(args.positional.front());
    einvoice::IssuedFilter filter;
    if (const std::optional<QString> state = args.value(u"stato")) {
        // An unknown key is answered with every accepted key, listed by walking the enum values
        // from ToSend through Replaced.
        filter.state = einvoice::stateFromKey(*state);
        if (!filter.state) {
            QStringList keys;
            for (int s = int(einvoice::InvoiceState::ToSend); s <= int(einvoice::InvoiceState::Replaced); ++s)
                keys.append(einvoice::stateKey(einvoice::InvoiceState(s)));
            return usageError(QStringLiteral("Stato sconosciuto \"%1\": indicare uno di %2.")
                                  .arg(echoed(*state), keys.join(QStringLiteral(", "))));
        }
    }
    // One loop handles both --dal and --al, writing each parsed date into the filter through its
    // pointer; an absent option leaves that bound as a null QDate.
    for (const auto& [option, bound] : {std::pair{u"dal", &filter.from}, std::pair{u"al", &filter.to}}) {
        if (const std::optional<QString> day = args.value(QStringView(option))) {
            *bound = parseDateText(*day);
            if (!bound->isValid())
                return usageError(
                    QStringLiteral("Data non valida \"%1\": indicarla come GG/MM/AAAA.").arg(echoed(*day)));
        }
    }
    try {
        // Today's date is passed so each row can tell whether a rejection is too old to resend.
        for (const einvoice::IssuedRow& row : einvoice::issuedRows(ctx.folder, filter, QDate::currentDate())) {
            const einvoice::IssuedInvoice& i = row.invoice;
            // The total's decimal point becomes a comma, so "122.50" prints as "122,50"; the error
            // cell is empty when the invoice has no history.
            QStringList cells{i.number,
                              dateText(i.date),
                              i.client,
                              QString(row.total).replace(QLatin1Char('.'), QLatin1Char(',')),
                              i.file,
                              einvoice::stateText(i.state()),
                              i.history.empty() ? QString() : i.history.back().errors.join(QStringLiteral(" | "))};
            // Only these rows get an eighth cell, so a reader must accept rows of seven or eight
            // cells.
            if (row.tooLateToResend)
                cells.append(QStringLiteral("scartata da oltre %1 giorni: va emessa come nuovo documento")
                                 .arg(einvoice::kResendDays));
            out(cells.join(QLatin1Char('\t')) + QLatin1Char('\n'));
        }
    } catch (const Failure& e) {
        return failed(e);
    }
    return kOk;
}

// The period's invoices in one zip for the accountant.
int writePackage(Context& ctx, const Arguments& args) {
    // Both dates are required, and each must be given as GG/MM/AAAA.
    if (!args.positional.isEmpty())
        return unexpectedArgument(args.positional.front());
    QDate from, to;
    for (const auto& [option, bound] : {std::pair{u"dal", &from}, std::pair{u"al", &to}}) {
        const std::optional<QString> day = args.value(QStringView(option));
        if (!day)
            return usageError(QStringLiteral("Indicare il periodo con --dal GG/MM/AAAA e --al GG/MM/AAAA."));
        *bound = parseDateText(*day);
        if (!bound->isValid())
            return usageError(QStringLiteral("Data non valida \"%1\": indicarla come GG/MM/AAAA.").arg(echoed(*day)));
    }
    // A period of a single day (from == to) is allowed.
    if (from > to)
        return usageError(QStringLiteral("Il periodo finisce prima di cominciare."));
    const std::optional<QString> outOption = args.value(u"out");
    // An --out given with only blanks is a usage error; an absent one falls back to
    // packageName(from, to) in the program folder.
    if (outOption && outOption->trimmed().isEmpty())
        return usageError(QStringLiteral("Manca il nome del file dopo --out."));
    // QFileInfo resolves a relative --out against the working directory, so the printed path is
    // always absolute.
    const QString path =
        QFileInfo(outOption.value_or(ctx.folder.file(einvoice::packageName(from, to)))).absoluteFilePath();
    try {
        const einvoice::PackageMade made = einvoice::writePackage(ctx.folder, from, to, path);
        // Invoices that cannot be read are left out, with a notice, and do not fail the package.
        for (const QString& problem : made.unreadable)
            err(QStringLiteral("Avviso: %1: lasciata fuori dal pacchetto.\n").arg(problem));
        out(path + QLatin1Char('\n'));
        // The counts go to standard error, which keeps the path as the only line on standard
        // output.
        err(QStringLiteral("%1 fatture emesse, %2 ricevute, %3 notifiche.\n")
                .arg(made.issued)
                .arg(made.received)
                .arg(made.messages));
    } catch (const Failure& e) {
        return failed(e);
    }
    return kOk;
}

// Builds the synopsis as one "[OPTION KEY]" group per table field, with the key in upper case, in
// table order.
QString businessSynopsis() {
    QStringList options;
    for (const einvoice::BusinessField& f : einvoice::businessFields())
        options.append(QStringLiteral("[%1 %2]").arg(f.option, f.key.toString().toUpper()));
    return options.join(QLatin1Char(' '));
}

// Builds the option list from the same table: the option name without its dashes, the upper-case
// key as its value, and the subject as its help.
std::vector<Option> businessOptions() {
    std::vector<Option> options;
    for (const einvoice::BusinessField& f : einvoice::businessFields()) {
        // "il CAP della sede" tells "Il CAP della sede."
        const QString subject = f.subject.left(1).toUpper() + f.subject.mid(1) + QLatin1Char('.');
        options.push_back({optionName(f), f.key.toString().toUpper(), subject});
    }
    return options;
}

} // namespace

// The command table, in the order emesse, pacchetto, azienda, fatture; each entry gives name,
// synopsis, help text, options and handler.
std::vector<Command> invoiceCommands() {
    return {
        {QStringLiteral("emesse"),
         QStringLiteral("[--stato STATO] [--dal GG/MM/AAAA] [--al GG/MM/AAAA]"),
         QStringLiteral("Elenca le fatture elettroniche emesse, una per riga separata da tabulazioni: numero, data, "
                        "cliente, totale, file, stato (Da inviare, Consegnata, Non consegnata, Scartata, Accettata, "
                        "Rifiutata, Decorsi i termini, Sostituita) e gli errori dell'ultimo messaggio; una fattura "
                        "scartata da oltre 5 giorni lo dice in fondo alla riga."),
         {{QStringLiteral("stato"), QStringLiteral("STATO"),
           QStringLiteral("Solo le fatture in questo stato: da-inviare, consegnata, non-consegnata, scartata, "
                          "accettata, rifiutata, decorsi-termini, sostituita.")},
          {QStringLiteral("dal"), QStringLiteral("GG/MM/AAAA"),
           QStringLiteral("Solo le fatture di questa data o dopo.")},
          {QStringLiteral("al"), QStringLiteral("GG/MM/AAAA"),
           QStringLiteral("Solo le fatture di questa data o prima.")}},
         listIssued},
        {QStringLiteral("pacchetto"),
         QStringLiteral("--dal GG/MM/AAAA --al GG/MM/AAAA [--out FILE.zip]"),
         QStringLiteral("Scrive il pacchetto per il commercialista: un file zip con ogni fattura elettronica emessa "
                        "(Emesse/, con le notifiche del Sistema di Interscambio in Emesse/Notifiche/) e ricevuta "
                        "(Ricevute/, gli originali come ricevuti) con data nel periodo, e Indice.csv: direzione, "
                        "numero, data, controparte, partita IVA o codice fiscale, per aliquota o natura imponibile e "
                        "imposta, ritenuta, bollo, totale, stato. Il file è scritto accanto e rinominato solo quando "
                        "è intero; ne stampa il percorso (predefinito Pacchetto_AAAA-MM-GG_AAAA-MM-GG.zip nella "
                        "cartella del programma). Uscita 1 se il periodo non ha fatture."),
         {{QStringLiteral("dal"), QStringLiteral("GG/MM/AAAA"), QStringLiteral("Il primo giorno del periodo.")},
          {QStringLiteral("al"), QStringLiteral("GG/MM/AAAA"), QStringLiteral("L'ultimo giorno del periodo.")},
          {QStringLiteral("out"), QStringLiteral("FILE.zip"), QStringLiteral("Il file da scrivere.")}},
         writePackage},
        {QStringLiteral("azienda"), businessSynopsis(),
         QStringLiteral("Mostra o imposta i dati dell'azienda (Azienda.ini nella cartella del programma): la partita "
                        "IVA, che \"fatture\" usa per distinguere le vendite dagli acquisti, e quanto serve alle "
                        "fatture elettroniche emesse: denominazione (o nome e cognome del titolare), sede, regime "
                        "fiscale (RF01 ordinario, RF19 forfettario, ...), iscrizione REA, contatti e i valori proposti "
                        "a ogni nuova fattura: aliquota IVA (22, 10, 5, 4) oppure natura senza IVA (N2.2 per il "
                        "forfettario) con il suo riferimento normativo, chi sostiene l'imposta di bollo quando "
                        "è dovuta, cioè con operazioni esenti oltre 77,47 € (azienda, o cliente se addebitata al "
                        "cliente; i valori si e no di file precedenti valgono azienda), ritenuta TIPO:ALIQUOTA:CAUSALE "
                        "(RT01:20:A), "
                        "modalità di pagamento (MP05 bonifico, MP01 contanti, MP08 carta, ...), IBAN, giorni alla "
                        "scadenza e periodicità della liquidazione IVA (mensile o trimestrale). Ogni valore è "
                        "controllato come nelle schede (partita IVA, codice fiscale e IBAN "
                        "con i loro controlli, CAP di 5 cifre, provincia di 2 lettere): un valore errato è detto "
                        "sull'errore standard, uscita 1, nulla scritto. Senza opzioni stampa tutti i dati."),
         businessOptions(), showOrSetBusiness},
        {QStringLiteral("fatture"),
         QStringLiteral("[--mia-piva P] PERCORSO..."),
         QStringLiteral("Importa fatture elettroniche FatturaPA (.xml e .xml.p7m; di una cartella i file di questo "
                        "tipo, in ordine di nome). Una vendita va nel registro incassi con la scheda del cliente, un "
                        "acquisto nel registro pagamenti con la scheda del fornitore; l'originale è allegato. Ogni "
                        "file è importato per intero o per niente; una fattura già presente non è registrata di "
                        "nuovo. Stampa una riga per fattura, separata da tabulazioni: FILE#K registrata "
                        "incassi|pagamenti N clienti|fornitori M nuova|esistente, oppure FILE#K già presente "
                        "incassi|pagamenti N, oppure FILE rifiutata MOTIVO. I messaggi del Sistema di Interscambio "
                        "sulle fatture emesse (ricevuta di consegna RC, scarto NS, mancata consegna MC, esito NE, "
                        "decorrenza termini DT, attestazione AT) si danno insieme alle fatture: ciascuno aggiorna lo "
                        "stato della fattura emessa che nomina, con l'originale allegato accanto e una riga in "
                        "FattureEmesse.csv, e stampa FILE notifica TIPO FATTURA STATO, oppure FILE non applicata "
                        "MOTIVO (fattura sconosciuta, messaggio ripetuto o in contrasto con lo stato). Uscita: 0 "
                        "nessun file rifiutato, 1 qualche file rifiutato o messaggio non applicato, 2 senza identità "
                        "dell'azienda, 3 archivio non utilizzabile."),
         {{QStringLiteral("mia-piva"), QStringLiteral("P"),
           QStringLiteral("La partita IVA dell'azienda per questa importazione, al posto di quella dei dati "
                          "dell'azienda.")}},
         importInvoices},
    };
}

} // namespace tallivo::cli
