#include "core/issuing/InvoiceChecks.h"

#include "core/base/DateText.h"
#include "core/fatturapa/CodeLists.h"
#include "core/fatturapa/OutgoingText.h"
#include "core/validators/IbanCheck.h"

#include <QRegularExpression>

#include <algorithm>

namespace tallivo::einvoice {
namespace {

// Within a cent, or within `tolerance` cents.
bool near(Cents a, Cents b, Cents tolerance) {
    return (a > b ? a - b : b - a) <= tolerance;
}

Cents roundedTax(Cents taxable, int rate) {
    // Half away from zero, as totalsOf rounds; exact on whole cents.
    const __int128 n = __int128(taxable) * rate;
    const __int128 q = (2 * (n < 0 ? -n : n) + 10000) / 20000;
    return Cents(n < 0 ? -q : q);
}

void checkBuyer(const Buyer& b, QStringList& problems) {
    if (const QStringList gaps = buyerGaps(b); !gaps.isEmpty())
        problems.append(QStringLiteral("Nella scheda del cliente%1 mancano: %2.")
                            .arg(b.name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(b.name),
                                 gaps.join(QStringLiteral(", "))));
    if (!b.vat.isEmpty())
        if (const std::optional<QString> p = vatProblem(b.vat, kOfTheClient))
            problems.append(*p);
    if (!b.fiscalCode.isEmpty())
        if (const std::optional<QString> p = fiscalCodeProblem(b.fiscalCode, kOfTheClient))
            problems.append(*p);
    if (!b.postCode.isEmpty() && !isPostCode(b.postCode))
        problems.append(QStringLiteral("Il CAP del cliente deve essere di 5 cifre."));
    static const QRegularExpression province(QStringLiteral("^[A-Z]{2}$"));
    if (!b.province.isEmpty() && !province.match(b.province).hasMatch())
        problems.append(QStringLiteral("La provincia del cliente va indicata con la sigla di 2 lettere."));
    // The card holds Windows-1252, which has characters (the trademark sign) that the file does not.
    for (const auto& [value, what] : {std::pair{&b.name, "Il nome del cliente"},
                                      {&b.address, "L'indirizzo del cliente"},
                                      {&b.town, "Il comune del cliente"}})
        if (const std::optional<QString> p = unwritableProblem(QString::fromUtf8(what), *value))
            problems.append(*p);
}

bool sameCode(const QString& ours, const QString& theirs) {
    return !ours.isEmpty() && ours.compare(theirs, Qt::CaseInsensitive) == 0;
}

// The exchange system rejects a seller and a buyer with one identifier, and the import reads such a file as neither a
// sale nor a purchase: a client's card carrying the business's own codes is a mistake of the card.
void checkNotOneself(const Business& seller, const Buyer& b, QStringList& problems) {
    const auto refuse = [&](const QString& field, const QString& code) {
        problems.append(QStringLiteral("La scheda del cliente \"%1\" ha come %2 %3, quella dell'azienda: una fattura "
                                       "non si emette a sé stessi. Correggere la scheda del cliente.")
                            .arg(b.name, field, code));
    };
    if (sameCode(seller.vat, b.vat))
        refuse(QStringLiteral("partita IVA"), b.vat);
    else if (sameCode(seller.vat, b.fiscalCode) || sameCode(seller.fiscalCode, b.fiscalCode))
        refuse(QStringLiteral("codice fiscale"), b.fiscalCode);
}

void checkParties(const IssueRequest& r, bool buyerKnown, QStringList& problems) {
    if (const QStringList gaps = sellerGaps(r.seller); !gaps.isEmpty())
        problems.append(QStringLiteral("Nei dati dell'azienda mancano: %1.").arg(gaps.join(QStringLiteral(", "))));
    for (const FieldProblem& p : businessProblems(r.seller))
        problems.append(p.text);
    if (buyerKnown) {
        checkBuyer(r.buyer, problems);
        checkNotOneself(r.seller, r.buyer, problems);
    }
    if (const std::optional<QString> p = recipientProblem(r.recipient))
        problems.append(*p);
}

void checkDocument(const OutInvoice& inv, QDate today, QStringList& problems) {
    static const QStringList types = {QStringLiteral("TD01"), QStringLiteral("TD04"), QStringLiteral("TD06"),
                                      QStringLiteral("TD24")};
    if (!types.contains(inv.type))
        problems.append(QStringLiteral("Tipo di documento non valido: TD01 (fattura), TD06 (parcella), TD24 (fattura "
                                       "differita) o TD04 (nota di credito)."));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    if (inv.number.isEmpty())
        problems.append(QStringLiteral("Manca il numero della fattura."));
    else if (!isBasicLatin(inv.number, 20))
        problems.append(QStringLiteral("Il numero della fattura può avere al più 20 caratteri, senza lettere "
                                       "accentate."));
    else if (!digit.match(inv.number).hasMatch())
        problems.append(QStringLiteral("Il numero della fattura deve contenere almeno una cifra."));
    if (const std::optional<QString> p = unwritableProblem(QStringLiteral("La causale"), inv.causale))
        problems.append(*p);
    if (!inv.date.isValid())
        problems.append(QStringLiteral("La data della fattura manca o non è una data valida (gg/mm/aaaa)."));
    else if (inv.date > today)
        problems.append(
            QStringLiteral("La data della fattura (%1) non può essere successiva a oggi.").arg(dateText(inv.date)));
    else if (inv.date.year() < 1970)
        problems.append(QStringLiteral("La data della fattura non può essere anteriore al 1970."));
    if (inv.type == QLatin1String("TD04")) {
        if (inv.linkedNumber.isEmpty() || !inv.linkedDate.isValid())
            problems.append(QStringLiteral("Indicare numero e data (gg/mm/aaaa) della fattura che la nota di credito "
                                           "rettifica."));
        else if (!isBasicLatin(inv.linkedNumber, 20))
            problems.append(QStringLiteral("Il numero della fattura rettificata può avere al più 20 caratteri, senza "
                                           "lettere accentate."));
        else if (inv.date.isValid() && inv.linkedDate > inv.date)
            problems.append(QStringLiteral("La fattura rettificata non può essere successiva alla nota di credito."));
    }
}

// The order or contract of a public administration, and when its VAT falls due.
void checkPublic(const OutInvoice& inv, QDate today, QStringList& problems) {
    if (inv.chargeability != kVatNow && inv.chargeability != kVatDeferred && inv.chargeability != kVatSplit)
        problems.append(QStringLiteral("Esigibilità IVA non valida: I (immediata), D (differita) o S (scissione dei "
                                       "pagamenti)."));
    else if (inv.chargeability == kVatSplit &&
             std::none_of(inv.lines.begin(), inv.lines.end(), [](const OutLine& l) { return l.rate > 0; }))
        problems.append(QStringLiteral("La scissione dei pagamenti (esigibilità S) riguarda l'IVA addebitata: la "
                                       "fattura non ne addebita."));
    if (!inv.order)
        return;
    const PublicOrder& o = *inv.order;
    const QString what = o.contract ? QStringLiteral("del contratto") : QStringLiteral("dell'ordine d'acquisto");
    if (o.number.isEmpty())
        problems.append(
            QStringLiteral("Manca il numero %1 (CIG e CUP si indicano con il documento che li porta).").arg(what));
    else if (!isBasicLatin(o.number, 20))
        problems.append(
            QStringLiteral("Il numero %1 può avere al più 20 caratteri, senza lettere accentate.").arg(what));
    if (o.date.isValid() && o.date > today)
        problems.append(
            QStringLiteral("La data %1 (%2) non può essere successiva a oggi.").arg(what, dateText(o.date)));
    static const QRegularExpression cig(QStringLiteral("^[A-Z0-9]{10}$")), cup(QStringLiteral("^[A-Z0-9]{15}$"));
    if (!o.cig.isEmpty() && !cig.match(o.cig).hasMatch())
        problems.append(QStringLiteral("Il CIG \"%1\" deve avere 10 lettere maiuscole o cifre.").arg(o.cig));
    if (!o.cup.isEmpty() && !cup.match(o.cup).hasMatch())
        problems.append(QStringLiteral("Il CUP \"%1\" deve avere 15 lettere maiuscole o cifre.").arg(o.cup));
}

void checkLines(const OutInvoice& inv, QStringList& problems) {
    if (inv.lines.empty())
        problems.append(QStringLiteral("La fattura deve avere almeno una riga."));
    if (inv.lines.size() > std::size_t(kMostLines))
        problems.append(QStringLiteral("La fattura può avere al più %1 righe.").arg(kMostLines));
    int n = 0;
    for (const OutLine& line : inv.lines) {
        const QString row = QStringLiteral("Riga %1: ").arg(++n);
        if (line.description.trimmed().isEmpty())
            problems.append(row + QStringLiteral("manca la descrizione."));
        for (const auto& [value, what] : {std::pair{&line.description, "la descrizione"}, {&line.code, "il codice"}})
            if (const std::optional<QString> p = unwritableProblem(QString::fromUtf8(what), *value))
                problems.append(row + *p);
        if (line.quantity <= 0)
            problems.append(row + QStringLiteral("la quantità deve essere maggiore di zero."));
        if (line.rate == 0 && line.nature.isEmpty())
            problems.append(row + QStringLiteral("con aliquota IVA 0 va indicata la natura dell'operazione (per "
                                                 "esempio N2.2 o N4)."));
        if (line.rate != 0 && !line.nature.isEmpty())
            problems.append(row + QStringLiteral("la natura %1 si indica solo con aliquota IVA 0.").arg(line.nature));
        if (!line.nature.isEmpty() && !isCurrentNature(line.nature))
            problems.append(row + QStringLiteral("natura %1 non valida.").arg(line.nature));
        if (line.rate < 0 || line.rate > 10000)
            problems.append(row + QStringLiteral("l'aliquota IVA deve essere tra 0 e 100."));
        // The file writes quantity, unit price, discount and total as they are here: within a cent of each other.
        const __int128 product = __int128(line.quantity) * line.unitPrice * (10000 - line.discount),
                       written = __int128(line.total()) * 100 * 10000;
        if (product - written > 100 * 10000 || written - product > 100 * 10000)
            problems.append(row + QStringLiteral("il totale non corrisponde a quantità per prezzo unitario."));
        if (line.withholding && !inv.withholding)
            problems.append(row + QStringLiteral("è soggetta a ritenuta, ma nei dati dell'azienda la ritenuta non è "
                                                 "indicata."));
    }
}

// The lengths of a line's texts, its unit of measure, its discount and the delivery note it names; a deferred
// invoice (TD24) names at least one, and none after the invoice.
void checkLineDetails(const OutInvoice& inv, QStringList& problems) {
    bool delivered = false;
    int n = 0;
    for (const OutLine& line : inv.lines) {
        const QString row = QStringLiteral("Riga %1: ").arg(++n);
        // The file would cut them, and the client read less than was typed.
        if (line.description.size() > 1000)
            problems.append(row + QStringLiteral("la descrizione può avere al più 1000 caratteri."));
        if (line.code.size() > 35)
            problems.append(row + QStringLiteral("il codice può avere al più 35 caratteri."));
        if (!line.unit.isEmpty() && !isBasicLatin(line.unit, 10))
            problems.append(row + QStringLiteral("l'unità di misura può avere al più 10 caratteri, senza lettere "
                                                 "accentate."));
        if (line.discount < 0 || line.discount > 10000)
            problems.append(row + QStringLiteral("lo sconto deve essere una percentuale da 0 a 100."));
        if (line.deliveryNumber.isEmpty() && !line.deliveryDate.isValid())
            continue;
        delivered = true;
        if (line.deliveryNumber.isEmpty() || !line.deliveryDate.isValid())
            problems.append(row + QStringLiteral("del documento di trasporto vanno indicati numero e data."));
        else if (!isBasicLatin(line.deliveryNumber, 20))
            problems.append(row + QStringLiteral("il numero del documento di trasporto può avere al più 20 caratteri, "
                                                 "senza lettere accentate."));
        if (line.deliveryDate.isValid() && inv.date.isValid() && line.deliveryDate > inv.date)
            problems.append(row + QStringLiteral("il documento di trasporto (%1) non può essere successivo alla "
                                                 "fattura (%2).")
                                      .arg(dateText(line.deliveryDate), dateText(inv.date)));
        else if (line.deliveryDate.isValid() && line.deliveryDate.year() < 1970)
            problems.append(row + QStringLiteral("la data del documento di trasporto non può essere anteriore al "
                                                 "1970."));
    }
    if (inv.type == QLatin1String("TD24") && !delivered)
        problems.append(QStringLiteral("Una fattura differita (TD24) indica il documento di trasporto (numero e data) "
                                       "delle merci consegnate: indicarlo almeno in una riga."));
}

void checkAmounts(const OutInvoice& inv, QStringList& problems) {
    const Totals t = totalsOf(inv);
    const std::vector<OutLine> lines = documentLines(inv);
    for (const RateTotal& r : t.rates) {
        Cents sum = 0;
        for (const OutLine& line : lines)
            if (line.rate == r.rate && line.nature == r.nature)
                sum += line.total();
        const QString which = r.nature.isEmpty() ? shownRate(r.rate) + QLatin1Char('%') : r.nature;
        if (!near(r.taxable, sum, 100))
            problems.append(
                QStringLiteral("Riepilogo %1: l'imponibile non corrisponde alla somma delle righe.").arg(which));
        if (!near(r.tax, roundedTax(r.taxable, r.rate), 1))
            problems.append(
                QStringLiteral("Riepilogo %1: l'imposta non corrisponde all'imponibile per l'aliquota.").arg(which));
    }
    if (!inv.lines.empty() && t.total <= 0)
        problems.append(QStringLiteral("Il totale del documento deve essere maggiore di zero."));
    if (t.total > 99999999999LL)
        problems.append(QStringLiteral("Il totale del documento è troppo grande."));
    if (inv.payment) {
        if (wordsOf(CodeList::ModalitaPagamento, inv.payment->method).isEmpty())
            problems.append(QStringLiteral("Modalità di pagamento non valida (da MP01 a MP23)."));
        if (!inv.payment->iban.isEmpty() && checkIban(inv.payment->iban).outcome != Verdict::Outcome::Valid)
            problems.append(QStringLiteral("L'IBAN del pagamento non è valido."));
    }
}

} // namespace

QStringList invoiceProblems(const IssueRequest& r, QDate today, bool buyerKnown) {
    QStringList problems;
    checkParties(r, buyerKnown, problems);
    checkDocument(r.invoice, today, problems);
    checkPublic(r.invoice, today, problems);
    checkLines(r.invoice, problems);
    checkLineDetails(r.invoice, problems);
    checkAmounts(r.invoice, problems);
    problems.removeDuplicates();
    return problems;
}

QStringList issueWarnings(const IssueRequest& r) {
    QStringList warnings;
    // An Italian client is one with an Italian partita IVA or codice fiscale on its card.
    const bool italian = !r.buyer.vat.isEmpty() || !r.buyer.fiscalCode.isEmpty();
    static const QStringList foreign = {QStringLiteral("N2.1"), QStringLiteral("N3.1"), QStringLiteral("N3.2"),
                                        QStringLiteral("N3.3"), QStringLiteral("N3.4"), QStringLiteral("N7")};
    int row = 0;
    for (const OutLine& line : r.invoice.lines) {
        ++row;
        if (line.rate == 0 && foreign.contains(line.nature) && italian)
            warnings.append(QStringLiteral("Riga %1: la natura %2 (%3) riguarda operazioni con l'estero, ma il "
                                           "cliente ha codici italiani.")
                                .arg(row)
                                .arg(line.nature, wordsOf(CodeList::Natura, line.nature)));
        if (line.rate == 0 && line.nature.startsWith(QLatin1String("N6")) && r.buyer.vat.isEmpty())
            warnings.append(QStringLiteral("Riga %1: l'inversione contabile (%2) vale verso chi ha partita IVA, ma "
                                           "il cliente non ne ha una.")
                                .arg(row)
                                .arg(line.nature));
        if (line.rate > 0 && r.seller.regime == QLatin1String("RF19"))
            warnings.append(QStringLiteral("Riga %1: nel regime forfettario (RF19) la fattura non addebita l'IVA, "
                                           "ma la riga ha aliquota %2%.")
                                .arg(row)
                                .arg(shownRate(line.rate)));
    }
    if (r.invoice.chargeability == kVatSplit && r.invoice.withholding)
        warnings.append(QStringLiteral("La scissione dei pagamenti non si applica ai compensi soggetti a ritenuta."));
    if (r.recipient.code.compare(QLatin1String("XXXXXXX"), Qt::CaseInsensitive) == 0 && italian)
        warnings.append(QStringLiteral("Il codice destinatario XXXXXXX è quello dei clienti esteri, ma il cliente ha "
                                       "codici italiani."));
    warnings.removeDuplicates();
    return warnings;
}

} // namespace tallivo::einvoice
