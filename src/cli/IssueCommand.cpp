/*
 * Implements three commands that issue electronic invoices for entries of the incassi register:
 * emetti issues one, reinvia reissues a rejected one, and nota issues a credit note. issueEntry
 * serves both emetti and reinvia. It checks every option before reading any archive, then builds
 * an IssueRequest from the business data, the entry and its client card, and lays the options over
 * it. It gathers all problems before calling issueInvoice. creditNote instead drafts from the
 * entry's issued invoice and issues through issueCreditNote. A refusal prints each reason on its
 * own line and returns kRefused.
 */
#include "cli/Cli.h"
#include "core/base/DateText.h"
#include "core/base/InputFile.h"
#include "core/fatturapa/SchemaCheck.h"
#include "core/issuing/CreditNote.h"
#include "core/issuing/InvoiceChecks.h"
#include "core/issuing/IssuedTable.h"
#include "core/issuing/Issuing.h"
#include "core/issuing/LinesCsv.h"
#include "core/validators/ForeignVatCheck.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <tuple>

namespace tallivo::cli {
namespace {

using namespace einvoice;

// The refusal: every reason a line on standard error.
int refused(const QStringList& reasons) {
    // The reasons are printed in the order given, so callers place the most important first.
    for (const QString& reason : reasons)
        err(reason + QLatin1Char('\n'));
    return kRefused;
}

// "NUMERO:GG/MM/AAAA", as --collegata and --ordine take a document: its number and date, or nothing when it does not
// read so.
std::optional<std::pair<QString, QDate>> numberAndDate(const QString& text) {
    // The last colon splits the text, so a number may itself hold colons: "FT:7:GG/MM/AAAA" gives
    // number "FT:7". Text without a colon gives colon -1, and a leading colon gives 0; the check
    // below rejects both.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    const QString number = text.left(colon).trimmed();
    const QDate date = parseDateText(text.mid(colon + 1).trimmed());
    if (colon <= 0 || number.isEmpty() || !date.isValid())
        return std::nullopt;
    return std::pair{number, date};
}

// Issues the invoice of an entry; `replaces`: the rejected invoice of the entry it corrects.
int issueEntry(Context& ctx, const Arguments& args, const QString& replaces) {
    // Exactly one positional argument, the entry number, is accepted; a second one is reported as
    // unexpected.
    if (args.positional.isEmpty())
        return usageError(QStringLiteral("Indicare il numero della scheda del registro incassi."));
    if (args.positional.size() > 1)
        return unexpectedArgument(args.positional.at(1));
    const std::optional<QString> type = args.value(u"tipo");
    const std::optional<QString> rate = args.value(u"aliquota");
    const std::optional<QString> nature = args.value(u"natura");
    const std::optional<QString> code = args.value(u"destinatario");
    const std::optional<QString> pec = args.value(u"pec");
    const std::optional<QString> linked = args.value(u"collegata");
    const std::optional<QString> chargeability = args.value(u"esigibilita");
    const std::optional<QString> cig = args.value(u"cig");
    const std::optional<QString> cup = args.value(u"cup");
    const std::optional<QString> order = args.value(u"ordine");
    const std::optional<QString> country = args.value(u"paese");
    const std::optional<QString> foreignId = args.value(u"id-estero");
    const std::optional<QString> linesFile = args.value(u"righe");
    const bool again = args.has(u"di-nuovo");
    // Every valued option given with only blanks is refused, naming the option. The flags
    // --di-nuovo and --contratto carry no value and are absent from this list.
    for (const auto& [option, value] : {std::pair{"--tipo", type},
                                        {"--aliquota", rate},
                                        {"--natura", nature},
                                        {"--destinatario", code},
                                        {"--pec", pec},
                                        {"--collegata", linked},
                                        {"--esigibilita", chargeability},
                                        {"--cig", cig},
                                        {"--cup", cup},
                                        {"--ordine", order},
                                        {"--paese", country},
                                        {"--id-estero", foreignId},
                                        {"--righe", linesFile}})
        if (value && value->trimmed().isEmpty())
            return usageError(QStringLiteral("Manca il valore dopo %1.").arg(QLatin1String(option)));
    if (rate && nature)
        return usageError(QStringLiteral("Indicare --aliquota oppure --natura, non entrambe."));
    // Both options or neither: a client abroad needs both the country and the id.
    if (country.has_value() != foreignId.has_value())
        return usageError(QStringLiteral("Un cliente estero si indica con --paese e --id-estero insieme."));
    if (type && !QStringList{"TD01", "TD06", "TD24", "TD04"}.contains(type->toUpper()))
        return usageError(
            QStringLiteral("Tipo di documento non valido: \"%1\" (TD01, TD06, TD24 o TD04).").arg(echoed(*type)));
    QString linkedNumber;
    QDate linkedDate;
    if (linked) {
        const auto document = numberAndDate(*linked);
        if (!document)
            return usageError(QStringLiteral("--collegata va indicata come NUMERO:GG/MM/AAAA."));
        std::tie(linkedNumber, linkedDate) = *document;
    }
    if (chargeability && !QStringList{"I", "D", "S"}.contains(chargeability->trimmed().toUpper()))
        return usageError(QStringLiteral("Esigibilità IVA non valida: \"%1\" (I immediata, D differita, S scissione "
                                         "dei pagamenti).")
                              .arg(echoed(*chargeability)));
    // CIG, CUP and --contratto only go with --ordine. Without it they are refused; with it the two
    // codes are filled in after the order is built.
    std::optional<PublicOrder> publicOrder;
    if (order) {
        const auto document = numberAndDate(*order);
        if (!document)
            return usageError(QStringLiteral("--ordine va indicato come NUMERO:GG/MM/AAAA."));
        publicOrder = PublicOrder{document->first, document->second, args.has(u"contratto"), {}, {}};
    } else if (cig || cup || args.has(u"contratto")) {
        return usageError(QStringLiteral("CIG, CUP e --contratto si indicano con il documento che li porta: "
                                         "--ordine NUMERO:GG/MM/AAAA."));
    }
    if (publicOrder) {
        // An absent code becomes an empty string rather than leaving the optional unset.
        publicOrder->cig = cig.value_or(QString()).trimmed().toUpper();
        publicOrder->cup = cup.value_or(QString()).trimmed().toUpper();
    }

    // The schema compiles on the other core while the archives are read.
    const SchemaPreparation schema;
    // When the entry number does not yield a record, the command ends with the usage status.
    const std::optional<Record> entry = recordArgument(ctx, ArchiveKind::Incassi, args.positional.front());
    if (!entry)
        return kUsage;
    // Without stored business data a default Business is used; seller stays free of this invoice's
    // options and goes into r.seller below.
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
    // With no matching client card, an empty card in the client layout stands in, and clientKnown
    // below becomes false.
    const std::optional<ClientCard> client = findClient(ctx.folder, *entry);
    const Record card = client ? client->card : Record(layouts::client());
    const Buyer buyer = buyerOf(card);
    const qint64 number = args.positional.front().toLongLong();
    // A stored recipient is looked up only for a known client; an unknown one starts with none.
    std::optional<Recipient> kept = client ? readRecipient(ctx.folder, recipientKeyOf(buyer)) : std::nullopt;
    // The client abroad given here is kept with its recipient for the next invoices; a card with codes says its own.
    if (country) {
        // The message names the card's VAT number, or its tax code when the VAT number is empty.
        if (buyer.hasCodes())
            return refused({QStringLiteral("Il cliente \"%1\" ha già nella scheda il codice %2: --paese e --id-estero "
                                           "valgono per un cliente senza codici.")
                                .arg(buyer.name, card.text(u"PartitaIva").isEmpty() ? card.text(u"CodFisc")
                                                                                    : card.text(u"PartitaIva"))});
        // An existing recipient keeps its code and PEC; only the country and the id are
        // overwritten.
        kept = kept.value_or(Recipient());
        kept->country = countryOfPrefix(country->trimmed().toUpper());
        kept->foreignId = foreignId->trimmed().toUpper();
    }
    // The last argument tells draftRequest whether this invoice's rate or nature came from an
    // option.
    IssueRequest r = draftRequest(proposing, *entry, number, card, kept, rate || nature);
    r.seller = seller;
    // The business's legal reference belongs to the business's nature: a line of another nature takes that nature's
    // own words.
    r.invoice.wordsNature = seller.nature;
    r.invoice.natureWords = seller.natureWords;
    // The lines of the file take the place of the one proposed, each taking the proposed VAT when it gives none.
    LinesRead read;
    if (linesFile) {
        // The draft's first line is the template that lines without VAT of their own take it from;
        // this needs the draft to hold at least one line.
        read = readLinesCsv(*linesFile, r.invoice.lines.front());
        // No usable line refuses at once: an unreadable file gives kFileError (3), anything else
        // kRefused (1). A file with some bad rows goes on, so its problems join the full list
        // below.
        if (read.lines.empty()) {
            refused(read.problems);
            return read.unreadable ? kFileError : kRefused;
        }
        r.invoice.lines = read.lines;
        // Goods delivered with transport documents are invoiced by a deferred invoice.
        const bool delivered = std::any_of(r.invoice.lines.begin(), r.invoice.lines.end(),
                                           [](const OutLine& l) { return !l.deliveryNumber.isEmpty(); });
        // A TD04 stays TD04; an explicit --tipo, applied right after, overrides the TD24 set here
        // too.
        if (delivered && r.invoice.type != QLatin1String("TD04"))
            r.invoice.type = QStringLiteral("TD24");
    }
    if (type)
        r.invoice.type = type->toUpper();
    if (code)
        r.recipient.code = code->trimmed().toUpper();
    if (pec)
        r.recipient.pec = pec->trimmed();
    r.invoice.linkedNumber = linkedNumber;
    r.invoice.linkedDate = linkedDate;
    // The recipient given here may be an administration's office: the proposal follows it.
    r.invoice.chargeability = chargeability ? chargeability->trimmed().toUpper() : proposedChargeability(seller, r);
    r.invoice.order = publicOrder;
    r.again = again;
    r.replaces = replaces;
    r.updateTotal = true;

    const QDate today = QDate::currentDate();
    r.clientKnown = client.has_value();
    // The file's problems come first, in their row order.
    QStringList problems = read.problems;
    // A line of the file that did not read is said once, as the file's: what the invoice's checks add of it follows
    // from what did not read.
    for (const QString& problem : issueProblems(r, *entry, today))
        if (std::none_of(read.badRows.begin(), read.badRows.end(),
                         [&](int row) { return problem.startsWith(QStringLiteral("Riga %1: ").arg(row)); }))
            problems.append(problem);
    // The rate or nature given as an option, which the invoice's lines were proposed with: said after the client.
    qsizetype at = (r.clientKnown ? 0 : 1) + read.problems.size();
    // Of the proposed business's problems only those about rate and nature are added; the others
    // are not raised here.
    for (const FieldProblem& p : businessProblems(normalisedBusiness(proposing)))
        if (p.key == QLatin1String("AliquotaIVA") || p.key == QLatin1String("Natura"))
            problems.insert(at++, p.text);
    // Keeps the first copy of each repeated problem, so the order above survives.
    problems.removeDuplicates();
    if (!problems.isEmpty())
        return refused(problems);
    try {
        // The core may still throw IssueRefused for conditions the checks above could not see,
        // such as a repeated number.
        const Issued issued = issueInvoice(ctx.folder, r, today);
        // What looks amiss but may be meant is said, not refused: the terminal asks nothing.
        for (const QString& warning : issueWarnings(r))
            err(QStringLiteral("Avviso: ") + warning + QLatin1Char('\n'));
        // The nature chosen for a client abroad is reported only when no --aliquota or --natura
        // decided it.
        if (r.buyer.abroad() && !rate && !nature)
            err(QStringLiteral("Cliente estero (%1): natura %2 (--natura per un'altra).\n")
                    .arg(r.buyer.country, natureAbroad(seller.nature, r.buyer.country).why));
        if (const std::optional<QString> note = unusedPecText(r.recipient))
            err(*note + QLatin1Char('\n'));
        // Reports the entry's due total only when issuing changed it, naming whether it became the
        // invoice total or the net payable.
        if (issued.entry.text(u"Dovuto") != entry->text(u"Dovuto"))
            err(QStringLiteral("Totale dovuto della scheda %1 aggiornato a %2, %3.\n")
                    .arg(number)
                    .arg(issued.entry.text(u"Dovuto"), payableReason(issued.totals).isEmpty()
                                                           ? QStringLiteral("il totale della fattura")
                                                           : QStringLiteral("il netto a pagare della fattura (%1)")
                                                                 .arg(payableReason(issued.totals))));
        out(issued.path + QLatin1Char('\n'));
        return kOk;
    } catch (const IssueRefused& e) {
        QStringList reasons = e.reasons();
        // A refusal for repetition gets the --di-nuovo hint appended to its last reason; the
        // status comes from failed().
        if (e.repeat())
            reasons.back() += QStringLiteral(" Per emetterla comunque: --di-nuovo.");
        return failed(e, reasons.join(QLatin1Char('\n')));
    }
}

// emetti: a new invoice with no rejected invoice to replace.
int issue(Context& ctx, const Arguments& args) {
    return issueEntry(ctx, args, {});
}

// The corrected file of an entry whose invoice the exchange system rejected: the same number and date, a new counter;
// the rejected file is marked replaced.
int resend(Context& ctx, const Arguments& args) {
    // Only the first positional argument is read here; issueEntry rejects any extra one
    // afterwards.
    if (args.positional.isEmpty())
        return usageError(QStringLiteral("Indicare il numero della scheda del registro incassi."));
    const qint64 number = args.positional.front().toLongLong();
    std::optional<IssuedInvoice> rejected;
    try {
        // A Failure while reading the issued table ends the command with that failure's status.
        rejected = issuedFor(ctx.folder, number);
    } catch (const Failure& e) {
        return failed(e);
    }
    // Only an entry whose invoice is in state Rejected may be resent; otherwise the reason names
    // the current state or says that no invoice was issued.
    if (!rejected || rejected->state() != InvoiceState::Rejected)
        return refused({QStringLiteral("La fattura della scheda %1 non risulta scartata dal Sistema di Interscambio "
                                       "(%2): si reinvia solo una fattura scartata.")
                            .arg(number)
                            .arg(rejected ? QStringLiteral("stato: ") + stateText(rejected->state()).toLower()
                                          : QStringLiteral("nessuna fattura emessa"))});
    // A rejection older than kResendDays only warns: the resend still goes ahead.
    if (tooLateToResend(*rejected, QDate::currentDate()))
        err(QStringLiteral("Avviso: la fattura %1 è stata scartata da oltre %2 giorni: per il Sistema di Interscambio "
                           "va ora emessa come nuovo documento, con un nuovo numero e una nuova data.\n")
                .arg(rejected->file)
                .arg(kResendDays));
    // The rejected file's name is the one that issueEntry records as replaced.
    return issueEntry(ctx, args, rejected->file);
}

// A credit note of the invoice of entry N: a new entry with the negative due, and its TD04.
int creditNote(Context& ctx, const Arguments& args) {
    if (args.positional.isEmpty())
        return usageError(QStringLiteral("Indicare il numero della scheda del registro incassi della fattura."));
    if (args.positional.size() > 1)
        return unexpectedArgument(args.positional.at(1));
    // The entry must exist before the lines file is read or a draft is made.
    if (!recordArgument(ctx, ArchiveKind::Incassi, args.positional.front()))
        return kUsage;
    const std::optional<QString> linesFile = args.value(u"righe");
    if (linesFile && linesFile->trimmed().isEmpty())
        return usageError(QStringLiteral("Manca il valore dopo --righe."));
    const qint64 number = args.positional.front().toLongLong();
    const QDate today = QDate::currentDate();
    try {
        // The draft starts from the entry's issued invoice; IssueRefused from drafting or issuing
        // is caught below and becomes kRefused.
        CreditDraft draft = draftCreditNote(ctx.folder, number, today);
        IssueRequest& r = draft.request;
        // The part of the invoice credited, line by line, in place of all its lines.
        if (linesFile) {
            const LinesRead read = readLinesCsv(*linesFile, r.invoice.lines.front());
            // Unlike emetti, any problem in the lines file refuses the whole credit note, even
            // when some lines were read.
            if (!read.problems.isEmpty()) {
                refused(read.problems);
                return read.unreadable ? kFileError : kRefused;
            }
            r.invoice.lines = read.lines;
        }
        const CreditIssued made = issueCreditNote(ctx.folder, draft, r, today);
        for (const QString& warning : issueWarnings(r))
            err(QStringLiteral("Avviso: ") + warning + QLatin1Char('\n'));
        if (const std::optional<QString> note = unusedPecText(r.recipient))
            err(*note + QLatin1Char('\n'));
        // Prints the new entry's number, a tab, then the file's path.
        out(QStringLiteral("%1\t%2\n").arg(made.entry).arg(made.issued.path));
        return kOk;
    } catch (const IssueRefused& e) {
        return refused(e.reasons());
    }
}

// Shared by emetti and reinvia, so both accept exactly the same options.
std::vector<Option> issueOptions() {
    return {
        {QStringLiteral("tipo"), QStringLiteral("TD01|TD06|TD24|TD04"),
         QStringLiteral("Il tipo di documento: fattura, parcella, fattura differita o nota di credito.")},
        {QStringLiteral("aliquota"), QStringLiteral("R"),
         QStringLiteral("L'aliquota IVA di questa fattura, al posto di quella dei dati dell'azienda.")},
        {QStringLiteral("natura"), QStringLiteral("CODICE"),
         QStringLiteral("La natura senza IVA di questa fattura, al posto di quella dei dati dell'azienda.")},
        {QStringLiteral("righe"), QStringLiteral("FILE.csv"),
         QStringLiteral("Le righe della fattura da un file CSV UTF-8 (al più 99), al posto della riga proposta; "
                        "intestazione con le colonne Descrizione,Quantita,UnitaMisura,PrezzoUnitario,Sconto,"
                        "Aliquota,Natura,Codice,DDT in qualsiasi ordine, Descrizione e PrezzoUnitario "
                        "obbligatorie. Importi con la virgola decimale, Sconto in percentuale, Aliquota (per "
                        "esempio 22) oppure Natura (per esempio N2.2), altrimenti l'IVA proposta; Quantita 1 se "
                        "manca; DDT il documento di trasporto come NUMERO:GG/MM/AAAA, che fa della fattura una "
                        "fattura differita (TD24) se --tipo non dice altro. Ogni riga errata è indicata come "
                        "\"Riga N\", N contando le righe dopo l'intestazione. Il totale dovuto della scheda diventa "
                        "il netto a pagare della fattura.")},
        {QStringLiteral("destinatario"), QStringLiteral("CODICE"),
         QStringLiteral("Il codice destinatario del cliente, che resta per le fatture seguenti.")},
        {QStringLiteral("pec"), QStringLiteral("INDIRIZZO"),
         QStringLiteral("La PEC del cliente, che resta per le fatture seguenti; usata solo con il codice "
                        "0000000.")},
        {QStringLiteral("collegata"), QStringLiteral("NUMERO:GG/MM/AAAA"),
         QStringLiteral("La fattura che una nota di credito rettifica.")},
        {QStringLiteral("esigibilita"), QStringLiteral("I|D|S"),
         QStringLiteral("Quando l'IVA è esigibile: I immediata, D differita (proposta nel regime di cassa RF17), S "
                        "scissione dei pagamenti (proposta per una pubblica amministrazione senza ritenuta).")},
        {QStringLiteral("ordine"), QStringLiteral("NUMERO:GG/MM/AAAA"),
         QStringLiteral("L'ordine d'acquisto (o con --contratto il contratto) della pubblica amministrazione.")},
        {QStringLiteral("contratto"), QString(), QStringLiteral("Il documento di --ordine è un contratto.")},
        {QStringLiteral("cig"), QStringLiteral("CODICE"),
         QStringLiteral("Il CIG (codice identificativo di gara, 10 caratteri) dell'ordine o del contratto.")},
        {QStringLiteral("cup"), QStringLiteral("CODICE"),
         QStringLiteral("Il CUP (codice unico di progetto, 15 caratteri) dell'ordine o del contratto.")},
        {QStringLiteral("paese"), QStringLiteral("XX"),
         QStringLiteral("Il paese (2 lettere, per esempio AT) di un cliente estero la cui scheda non ha codici; con "
                        "--id-estero, resta per le fatture seguenti.")},
        {QStringLiteral("id-estero"), QStringLiteral("CODICE"),
         QStringLiteral("L'identificativo fiscale del cliente estero senza il prefisso del paese (per l'Austria "
                        "U12345678), controllato con il formato del paese se dell'Unione europea.")},
        {QStringLiteral("di-nuovo"), QString(),
         QStringLiteral("Emette anche un numero già emesso nell'anno o una seconda fattura per la scheda.")}};
}

} // namespace

// The command table: emetti and reinvia share issueOptions(), while nota takes only --righe.
std::vector<Command> issueCommands() {
    return {
        {QStringLiteral("emetti"),
         QStringLiteral("N [--tipo TD01|TD06|TD24|TD04] [--aliquota R | --natura CODICE] [--righe FILE.csv] "
                        "[--destinatario CODICE] [--pec INDIRIZZO] [--collegata NUMERO:GG/MM/AAAA] [--esigibilita "
                        "I|D|S] [--ordine NUMERO:GG/MM/AAAA [--contratto] [--cig CODICE] [--cup CODICE]] [--paese XX "
                        "--id-estero CODICE] [--di-nuovo]"),
         QStringLiteral("Emette la fattura elettronica (FatturaPA) della scheda N del registro incassi, senza "
                        "domande: il file IT<partita IVA>_<progressivo>.xml nella cartella dei documenti allegati, "
                        "allegato alla scheda con la descrizione \"Fattura elettronica emessa\" e registrato in "
                        "FattureEmesse.csv; stampa il percorso completo del file. Cliente dalla scheda clienti "
                        "(per codice fiscale o partita IVA, altrimenti per nome), azienda da \"azienda\", una riga "
                        "dalla scheda (o le righe di --righe) con l'IVA, il bollo, la ritenuta e il pagamento "
                        "proposti; una scheda con totale negativo è una nota di credito (TD04, con --collegata la "
                        "fattura rettificata). Il codice destinatario e la PEC del cliente, indicati una volta, "
                        "restano in Destinatari.ini (0000000 se il cliente non ha un codice; la PEC è usata solo con "
                        "0000000). Un cliente estero si riconosce dal prefisso del paese nel codice fiscale della "
                        "scheda (DE123456789) o, per una scheda senza codici, da --paese e --id-estero, che restano "
                        "in Destinatari.ini; ha il codice destinatario XXXXXXX e la natura N2.1 (servizi) o, se "
                        "l'azienda cede beni, N3.2 nell'Unione europea e N3.1 fuori. Un numero già emesso nello "
                        "stesso anno, o una seconda fattura per la stessa scheda, si emettono solo con --di-nuovo. "
                        "Uscita: 0 emessa, 1 rifiutata (ogni dato mancante o errato sull'errore standard, nulla "
                        "scritto), 2 uso errato, 3 file o archivio non utilizzabile."),
         issueOptions(), issue},
        {QStringLiteral("reinvia"), QStringLiteral("N [opzioni di emetti]"),
         QStringLiteral("Emette di nuovo, corretta, la fattura della scheda N che il Sistema di Interscambio ha "
                        "scartato: stesso numero e stessa data, un nuovo progressivo d'invio, allegata alla stessa "
                        "scheda; la fattura scartata diventa \"Sostituita\" in FattureEmesse.csv. Prima si correggono "
                        "i dati (scheda, cliente, azienda) o si indicano con le opzioni di emetti. Una fattura "
                        "scartata da oltre 5 giorni va emessa come nuovo documento: lo dice un avviso. Uscita come "
                        "emetti; 1 anche se la fattura della scheda non è scartata."),
         issueOptions(), resend},
        {QStringLiteral("nota"),
         QStringLiteral("N [--righe FILE.csv]"),
         QStringLiteral(
             "Emette la nota di credito (TD04) della fattura elettronica emessa per la scheda N del registro "
             "incassi, senza domande: aggiunge al registro incassi una nuova scheda dello stesso cliente, "
             "con la data di oggi, il numero seguente all'ultimo emesso nell'anno, i dettagli che nominano "
             "la fattura e il totale dovuto negativo, ed emette per essa la nota di credito collegata alla "
             "fattura, con le righe della fattura (o quelle di --righe, come per \"emetti\", per stornarne una "
             "parte), come \"emetti\". Stampa il numero della nuova scheda e, "
             "dopo una tabulazione, il percorso completo del file. Uscita: 0 emessa, 1 rifiutata (una "
             "scheda senza fattura emessa, ogni dato mancante o errato sull'errore standard, nessuna "
             "scheda aggiunta), 2 uso errato, 3 file o archivio non utilizzabile."),
         {{QStringLiteral("righe"), QStringLiteral("FILE.csv"),
           QStringLiteral("Le righe da stornare, da un file CSV come per \"emetti --righe\".")}},
         creditNote},
    };
}

} // namespace tallivo::cli
