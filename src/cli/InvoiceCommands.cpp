#include "cli/Cli.h"
#include "core/archive/ArchiveError.h"
#include "core/archive/InputFile.h"
#include "core/einvoice/ImportRun.h"
#include "core/einvoice/InvoiceImport.h"

namespace tallivo::cli {
namespace {

int showOrSetIdentity(Context& ctx, const QStringList& args) {
    std::optional<einvoice::Identity> current = einvoice::readIdentity(ctx.folder);
    if (args.isEmpty()) {
        if (!current) {
            err(QStringLiteral("L'identità dell'azienda non è ancora indicata: \"tallivo-cli azienda --piva "
                               "PARTITAIVA [--cf CODICE] [--nome NOME]\".\n"));
            return kRefused;
        }
        out(QStringLiteral("Partita IVA: %1\nCodice fiscale: %2\nNome: %3\n")
                .arg(current->vat, current->fiscalCode, current->name));
        return kOk;
    }
    einvoice::Identity id = current.value_or(einvoice::Identity());
    bool vatGiven = false;
    for (qsizetype i = 0; i < args.size(); i += 2) {
        const QString& option = args.at(i);
        QString* value = option == QLatin1String("--piva")   ? &id.vat
                         : option == QLatin1String("--cf")   ? &id.fiscalCode
                         : option == QLatin1String("--nome") ? &id.name
                                                             : nullptr;
        if (!value || i + 1 >= args.size())
            return usageError(QStringLiteral("Opzione non valida: \"%1\".").arg(echoed(option)));
        *value = args.at(i + 1).trimmed();
        vatGiven = vatGiven || value == &id.vat;
    }
    if (!current && !vatGiven)
        return usageError(QStringLiteral("Indicare la partita IVA dell'azienda con --piva."));
    if (const std::optional<QString> problem = einvoice::identityProblem(id)) {
        err(*problem + QLatin1Char('\n'));
        return kUsage;
    }
    einvoice::writeIdentity(ctx.folder, id);
    out(QStringLiteral("Partita IVA: %1\nCodice fiscale: %2\nNome: %3\n").arg(id.vat, id.fiscalCode, id.name));
    return kOk;
}

int importInvoices(Context& ctx, const QStringList& args) {
    QStringList paths = args;
    std::optional<einvoice::Identity> us = einvoice::readIdentity(ctx.folder);
    if (!paths.isEmpty() && paths.front() == QLatin1String("--mia-piva")) {
        if (paths.size() < 2)
            return usageError(QStringLiteral("Manca la partita IVA dopo --mia-piva."));
        einvoice::Identity once{paths.at(1).trimmed(), QString(), QString()};
        if (const std::optional<QString> problem = einvoice::identityProblem(once)) {
            err(*problem + QLatin1Char('\n'));
            return kUsage;
        }
        us = once;
        paths = paths.mid(2);
    }
    if (paths.isEmpty())
        return usageError(QStringLiteral("Indicare i file delle fatture o una cartella che li contiene."));
    if (!us) {
        err(QStringLiteral("Attenzione: per distinguere le vendite dagli acquisti occorre indicare la partita IVA "
                           "dell'azienda (\"tallivo-cli azienda --piva PARTITAIVA\" oppure --mia-piva).\n"));
        return kUsage;
    }
    bool refused = false;
    for (const QString& folder : einvoice::emptyFolders(paths)) {
        err(einvoice::noInvoicesText(folder) + QLatin1Char('\n'));
        refused = true;
    }
    // Lines are printed once their batch is on disk: a line never tells of an invoice a kill then undid.
    einvoice::ImportRun run(ctx.folder, *us, einvoice::invoiceFiles(paths), einvoice::kCommandLineBatch);
    const einvoice::ImportSummary summary = run.run([](const std::vector<einvoice::InvoiceOutcome>& outcomes) {
        for (const einvoice::InvoiceOutcome& o : outcomes) {
            out(o.line() + QLatin1Char('\n'));
            if (o.signedFile && o.index <= 1)
                err(QStringLiteral("%1: firma digitale non verificata (l'elenco nazionale dei certificati non si "
                                   "consulta senza rete); il contenuto è stato letto.\n")
                        .arg(o.file));
        }
    });
    if (summary.failure) {
        err(*summary.failure + QLatin1Char('\n'));
        return kFileError;
    }
    return refused || summary.refused > 0 ? kRefused : kOk;
}

} // namespace

std::vector<Command> invoiceCommands() {
    return {
        {QStringLiteral("azienda"), QStringLiteral("[--piva P] [--cf C] [--nome TESTO]"),
         QStringLiteral("Mostra o imposta l'identità dell'azienda (Azienda.ini nella cartella del programma), che "
                        "\"fatture\" usa per distinguere le vendite dagli acquisti. La partita IVA deve superare il "
                        "controllo della partita IVA."),
         showOrSetIdentity},
        {QStringLiteral("fatture"), QStringLiteral("[--mia-piva P] PERCORSO..."),
         QStringLiteral("Importa fatture elettroniche FatturaPA (.xml e .xml.p7m; di una cartella i file di questo "
                        "tipo, in ordine di nome). Una vendita va nel registro incassi con la scheda del cliente, un "
                        "acquisto nel registro pagamenti con la scheda del fornitore; l'originale è allegato. Ogni "
                        "file è importato per intero o per niente; una fattura già presente non è registrata di "
                        "nuovo. Stampa una riga per fattura, separata da tabulazioni: FILE#K registrata "
                        "incassi|pagamenti N clienti|fornitori M nuova|esistente, oppure FILE#K già presente "
                        "incassi|pagamenti N, oppure FILE rifiutata MOTIVO. Uscita: 0 nessun file rifiutato, 1 "
                        "qualche file rifiutato, 2 senza identità dell'azienda, 3 archivio non utilizzabile."),
         importInvoices},
    };
}

} // namespace tallivo::cli
