#pragma once

#include "core/archive/Record.h"
#include "core/issuing/Business.h"
#include "core/issuing/Recipients.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

// An invoice Tallivo writes, and its amounts. Amounts are whole cents, rates hundredths of a percent and
// quantities hundredths, so that every sum and check is exact.
namespace tallivo::einvoice {

using Cents = qint64;

inline constexpr int kMostLines = 99;
// The stamp duty, due by law on an invoice whose amounts outside VAT that it applies to pass the threshold.
inline constexpr Cents kStampDuty = 200;
inline constexpr Cents kStampThreshold = 7747;

// Who bears the stamp duty when it is due: the setting "azienda" (and the "si" and "no" of older files) or "cliente".
enum class StampDuty { Business, Client };
StampDuty stampDutyOf(const QString& setting);
// Whether the amounts of a nature count towards the threshold: N1, N2.x, N3.5, N3.6 and N4 do; exports,
// intra-community supplies (N3.1-N3.4), the margin scheme (N5), reverse charge (N6.x) and N7 do not.
bool countsForStamp(const QString& nature);

struct OutLine {
    QString description;
    QString code;
    qint64 quantity = 100; // hundredths
    Cents unitPrice = 0;
    int rate = 0;   // hundredths of a percent
    QString nature; // at rate 0
    bool withholding = false;
    // The VAT-inclusive amount the line was made from: its rate's tax is then that amount less the taxable one,
    // so that the document's total is that amount exactly.
    std::optional<Cents> inclusive;
    QString unit;     // UnitaMisura
    int discount = 0; // a discount on the unit price (ScontoMaggiorazione SC), hundredths of a percent
    // The delivery note the line's goods travelled with (DatiDDT), which a deferred invoice (TD24) names.
    QString deliveryNumber;
    QDate deliveryDate;

    // Quantity times the unit price less the discount, to the cent.
    Cents total() const;
};

struct OutPayment {
    QString method; // ModalitaPagamento
    QString iban;
    QDate due;
    Cents paid = 0; // what the entry says was paid already
};

// When the invoice's VAT falls due (EsigibilitaIVA): at once, when it is collected (the cash-basis regime, RF17),
// or paid to the treasury by the public administration itself (split payment).
inline const QString kVatNow = QStringLiteral("I");
inline const QString kVatDeferred = QStringLiteral("D");
inline const QString kVatSplit = QStringLiteral("S");

// The purchase order or contract a public administration names its purchase by, with the codes it is traced by:
// CIG (the tender, 10 characters) and CUP (the public project, 15 characters).
struct PublicOrder {
    QString number; // IdDocumento
    QDate date;
    bool contract = false; // DatiContratto, else DatiOrdineAcquisto
    QString cig, cup;
};

struct OutInvoice {
    QString type = QStringLiteral("TD01");
    QString number;
    QDate date;
    QString causale;
    std::vector<OutLine> lines;
    StampDuty stamp = StampDuty::Business;
    std::optional<WithholdingSetting> withholding;
    QString wordsNature; // the business's nature, and the law behind it written beside its summary
    QString natureWords;
    QString linkedNumber; // a credit note's invoice
    QDate linkedDate;
    std::optional<OutPayment> payment;
    QString chargeability = kVatNow; // of the lines with VAT
    std::optional<PublicOrder> order;
};

// The client, from its card. A client abroad has its country and identifier instead of the Italian codes: typed with
// the country's prefix in the card's codice fiscale field, or for a card without codes kept in Destinatari.ini.
struct Buyer {
    QString name, vat, fiscalCode, address, postCode, town, province;
    QString country, foreignId; // IdPaese and IdCodice of a client abroad
    QString key;                // what Destinatari.ini keeps the client by, from its card
    bool codesOnCard = true;    // false: the card has none, and a client abroad keeps its identifier in Destinatari.ini

    bool abroad() const { return !country.isEmpty(); }
    bool hasCodes() const { return !vat.isEmpty() || !fiscalCode.isEmpty() || abroad(); }
};
Buyer buyerOf(const Record& clientCard);
// The key of the client's recipient in Destinatari.ini: its partita IVA, else its codice fiscale field as typed,
// else (a card without codes, which is where a client abroad keeps its identifier) its name.
QString recipientKeyOf(const Buyer& buyer);
// What the header needs of the client and its card lacks, each named ("il CAP"); a client abroad needs no CAP.
QStringList buyerGaps(const Buyer& buyer);
inline const QString kCodesGap =
    QStringLiteral("la partita IVA o il codice fiscale (per un cliente estero il paese e l'identificativo fiscale)");

// The nature proposed for an invoice to a client abroad, and why, as the window and the terminal say it: goods (the
// business's own nature N3.1 or N3.2) are an intra-community supply (N3.2) or an export (N3.1) by the client's
// country; anything else is taken as services to a business, outside the scope of VAT by art. 7-ter (N2.1).
struct NatureAbroad {
    QString nature;
    QString why;
};
NatureAbroad natureAbroad(const QString& businessNature, const QString& country);

// Everything an outgoing invoice is written from.
struct IssueRequest {
    Business seller;
    Buyer buyer;
    Recipient recipient;
    OutInvoice invoice;
    qint64 entry = 0;         // the receipts entry it is issued for
    bool clientKnown = true;  // false: the entry's client has no card, and the buyer is empty
    bool updateTotal = false; // the entry's due becomes what the client pays (its balance computed again)
    bool again = false;       // confirmed: a number issued already this year, or a second invoice for the entry
    // The file of a rejected invoice this one corrects, with its number and date: marked replaced with the issue.
    QString replaces;
};

// The summary of one rate (or nature).
struct RateTotal {
    int rate = 0;
    QString nature;
    QString words; // RiferimentoNormativo
    Cents taxable = 0;
    Cents tax = 0;
};

struct Totals {
    std::vector<RateTotal> rates; // in the order their first line comes
    Cents withholding = 0;
    bool stampDue = false;
    Cents total = 0;    // ImportoTotaleDocumento: taxable amounts, taxes, and the stamp duty charged
    Cents splitTax = 0; // under split payment, the VAT the administration pays to the treasury itself
    Cents payable = 0;  // the total less the withholding and the split VAT, which do not come to the seller
    Cents toPay = 0;    // what the payment asks: the payable less what was paid, or all of it when nothing is left
};

// The lines the file carries: the invoice's own and, when the stamp duty is due and charged to the client, its line.
std::vector<OutLine> documentLines(const OutInvoice& invoice);
Totals totalsOf(const OutInvoice& invoice);
// What the payable is when it is not the total, as the windows and the terminal say it: "il totale 1220,00 meno la
// ritenuta", "... meno l'IVA versata dall'amministrazione"; empty when the payable is the total.
QString payableReason(const Totals& totals);
// Whether the stamp duty is due, and why, as the window says it ("Dovuta: 2,00 € (...)", "Non dovuta: ...").
QString stampDutyText(const OutInvoice& invoice);

// Amounts as the file writes them ("1234.50", "22.00") and as the windows show them ("1234,50", "22").
QString xmlAmount(Cents cents);
QString shownAmount(Cents cents);
QString xmlRate(int hundredths);
QString shownRate(int hundredths);
QString xmlQuantity(qint64 hundredths);
QString shownQuantity(qint64 hundredths);
// A line's VAT as typed: a rate ("22", "10,00") or a nature ("N2.2"); nothing when it is neither.
struct LineVat {
    int rate = 0;
    QString nature;
};
std::optional<LineVat> parseLineVat(const QString& text);
QString shownVat(int rate, const QString& nature);

// A line as a window's row holds it; `proposed`, the line the row was filled with, keeps its VAT-inclusive amount
// while quantity, price, discount and VAT stay as proposed. What does not read is added to `problems` ("Riga 2:
// ..."). An empty discount is none.
struct LineTexts {
    QString description, code, quantity, unitPrice, vat;
    bool withholding = false;
    QString unit, discount;               // "10" or "12,5%"
    QString deliveryNumber, deliveryDate; // gg/mm/aaaa
};
LineTexts lineTexts(const OutLine& line);
OutLine lineFromTexts(const LineTexts& texts, int row, const OutLine* proposed, QStringList& problems);

// The net amount that a VAT-inclusive amount holds at `rate`: round(inclusive / (1 + rate / 100)).
Cents taxableOf(Cents inclusive, int rate);

// The invoice proposed for a receipts entry: its number and date (DataDoc, else Data), the causale from its
// details, and one line (Servizi, Codice, quantity 1) whose amount makes the total the entry's due; a negative due
// makes a credit note of positive amounts. The business's defaults give the VAT, the stamp duty, the withholding
// and the payment.
OutInvoice proposedInvoice(const Business& business, const Record& entry);

} // namespace tallivo::einvoice
