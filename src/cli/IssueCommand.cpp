#include "cli/Cli.h"
#include "core/base/DateText.h"
#include "core/base/InputFile.h"
#include "core/issuing/InvoiceChecks.h"
#include "core/issuing/Issuing.h"

#include <QDate>

namespace tallivo::cli {
namespace {

using namespace einvoice;

// The refusal: every reason a line on standard error.
int refused(const QStringList& reasons) {
    for (const QString& reason : reasons)
        err(reason + QLatin1Char('\n'));
    return kRefused;
}

int issue(Context& ctx, const QStringList& arguments) {
    QStringList args = arguments;
    if (args.isEmpty())
        return usageError(QStringLiteral("Indicare il numero della scheda del registro incassi."));
    const std::optional<QString> type = takeOption(args, 1, QStringLiteral("--tipo"));
    const std::optional<QString> rate = takeOption(args, 1, QStringLiteral("--aliquota"));
    const std::optional<QString> nature = takeOption(args, 1, QStringLiteral("--natura"));
    const std::optional<QString> code = takeOption(args, 1, QStringLiteral("--destinatario"));
    const std::optional<QString> pec = takeOption(args, 1, QStringLiteral("--pec"));
    const std::optional<QString> linked = takeOption(args, 1, QStringLiteral("--collegata"));
    const bool again = args.removeAll(QStringLiteral("--di-nuovo")) > 0;
    if (args.size() != 1)
        return usageError(QStringLiteral("Argomento non valido: \"%1\".").arg(echoed(args.value(1, args.front()))));
    for (const auto& [option, value] : {std::pair{"--tipo", type},
                                        {"--aliquota", rate},
                                        {"--natura", nature},
                                        {"--destinatario", code},
                                        {"--pec", pec},
                                        {"--collegata", linked}})
        if (value && value->trimmed().isEmpty())
            return usageError(QStringLiteral("Manca il valore dopo %1.").arg(QLatin1String(option)));
    if (rate && nature)
        return usageError(QStringLiteral("Indicare --aliquota oppure --natura, non entrambe."));
    if (type && !QStringList{"TD01", "TD06", "TD04"}.contains(type->toUpper()))
        return usageError(
            QStringLiteral("Tipo di documento non valido: \"%1\" (TD01, TD06 o TD04).").arg(echoed(*type)));
    QString linkedNumber;
    QDate linkedDate;
    if (linked) {
        const qsizetype colon = linked->lastIndexOf(QLatin1Char(':'));
        linkedNumber = linked->left(colon).trimmed();
        linkedDate = parseDateText(linked->mid(colon + 1).trimmed());
        if (colon <= 0 || !linkedDate.isValid())
            return usageError(QStringLiteral("--collegata va indicata come NUMERO:GG/MM/AAAA."));
    }

    const std::optional<Record> entry = recordArgument(ctx, ArchiveKind::Incassi, args.front());
    if (!entry)
        return kUsage;
    Business seller = readBusiness(ctx.folder).value_or(Business());
    // The rate or nature given stands for this invoice only.
    Business proposing = seller;
    if (rate) {
        proposing.rate = rate->trimmed();
        proposing.nature.clear();
    } else if (nature) {
        proposing.nature = nature->trimmed().toUpper();
        proposing.rate.clear();
    }
    const std::optional<ClientCard> client = findClient(ctx.folder, *entry);
    const Record card = client ? client->card : Record(layouts::client());
    const Buyer buyer = buyerOf(card);
    const qint64 number = args.front().toLongLong();
    IssueRequest r =
        draftRequest(proposing, *entry, number, card,
                     client ? readRecipient(ctx.folder, recipientKey(buyer.vat, buyer.fiscalCode)) : std::nullopt);
    r.seller = seller;
    if (type)
        r.invoice.type = type->toUpper();
    if (code)
        r.recipient.code = code->trimmed().toUpper();
    if (pec)
        r.recipient.pec = pec->trimmed();
    r.invoice.linkedNumber = linkedNumber;
    r.invoice.linkedDate = linkedDate;
    r.again = again;
    r.updateTotal = true;

    const QDate today = QDate::currentDate();
    QStringList problems;
    if (!client)
        problems.append(clientNotFoundText(*entry));
    for (const FieldProblem& p : businessProblems(normalisedBusiness(proposing)))
        if (p.key == QLatin1String("AliquotaIVA") || p.key == QLatin1String("Natura"))
            problems.append(p.text);
    problems += invoiceProblems(r, today, client.has_value());
    if (const std::optional<QString> problem = typeProblem(r.invoice.type, *entry))
        problems.append(*problem);
    problems.removeDuplicates();
    if (!problems.isEmpty())
        return refused(problems);
    try {
        const Issued issued = issueInvoice(ctx.folder, r, today);
        if (issued.entry.text(u"Dovuto") != entry->text(u"Dovuto"))
            err(QStringLiteral("Totale dovuto della scheda %1 aggiornato a %2, il totale della fattura.\n")
                    .arg(number)
                    .arg(issued.entry.text(u"Dovuto")));
        out(issued.path + QLatin1Char('\n'));
        return kOk;
    } catch (const IssueRefused& e) {
        QStringList reasons = e.reasons();
        if (e.repeat())
            reasons.back() += QStringLiteral(" Per emetterla comunque: --di-nuovo.");
        return refused(reasons);
    }
}

} // namespace

std::vector<Command> issueCommands() {
    return {
        {QStringLiteral("emetti"),
         QStringLiteral("N [--tipo TD01|TD06|TD04] [--aliquota R | --natura CODICE] [--destinatario CODICE] [--pec "
                        "INDIRIZZO] [--collegata NUMERO:GG/MM/AAAA] [--di-nuovo]"),
         QStringLiteral("Emette la fattura elettronica (FatturaPA) della scheda N del registro incassi, senza "
                        "domande: il file IT<partita IVA>_<progressivo>.xml nella cartella dei documenti allegati, "
                        "allegato alla scheda con la descrizione \"Fattura elettronica emessa\" e registrato in "
                        "FattureEmesse.csv; stampa il percorso completo del file. Cliente dalla scheda clienti "
                        "(per codice fiscale o partita IVA, altrimenti per nome), azienda da \"azienda\", una riga "
                        "dalla scheda con l'IVA, il bollo, la ritenuta e il pagamento proposti; una scheda con "
                        "totale negativo è una nota di credito (TD04, con --collegata la fattura rettificata). Il "
                        "codice destinatario e la PEC del cliente, indicati una volta, restano in Destinatari.ini "
                        "(0000000 se il cliente non ha un codice). Un numero già emesso nello stesso anno, o una "
                        "seconda fattura per la stessa scheda, si emettono solo con --di-nuovo. Uscita: 0 emessa, 1 "
                        "rifiutata (ogni dato mancante o errato sull'errore standard, nulla scritto), 2 uso errato, "
                        "3 file o archivio non utilizzabile."),
         issue,
         false,
         {QStringLiteral("--di-nuovo")}},
    };
}

} // namespace tallivo::cli
