/*
 * Holds the table of checks an invoice must pass before it is issued, and the warnings that only
 * advise. makeChecks builds the rows once, in the order their messages appear. Each row has a code
 * (empty for some), a description, a flag for rows about the client, and either an invoice test or
 * a line test. invoiceProblems walks the table: consecutive line rows are applied to each line in
 * turn with a "Riga n: " prefix, client rows are skipped when the client is unknown, and repeated
 * messages appear once. InvoiceCheck::problems runs one row alone, and issueWarnings lists
 * doubtful combinations the checks let through.
 */
#include "core/issuing/InvoiceChecks.h"

#include "core/base/DateText.h"
#include "core/fatturapa/CodeLists.h"
#include "core/fatturapa/OutgoingText.h"
#include "core/validators/ForeignVatCheck.h"
#include "core/validators/IbanCheck.h"

#include <QRegularExpression>

#include <algorithm>
#include <span>

namespace tallivo::einvoice {
namespace {

// Within a cent, or within `tolerance` cents.
bool near(Cents a, Cents b, Cents tolerance) {
    // Absolute difference against a tolerance in cents: near(1000, 1099, 100) holds, while
    // near(1000, 1101, 100) does not.
    return (a > b ? a - b : b - a) <= tolerance;
}

// Taxable is in cents and rate in hundredths of a percent, so n is the tax in ten-thousandths of a
// cent. The expression rounds |n|/10000 to the nearest whole, halves up, and restores the sign.
// Example: 10.50 at 22% gives n = 1050 × 2200 = 2,310,000, so 231 cents. 0.25 at 22% gives 55,000,
// exactly half way, so 6 cents. The 128-bit product keeps large amounts from overflowing.
Cents roundedTax(Cents taxable, int rate) {
    // Half away from zero, as totalsOf rounds; exact on whole cents.
    const __int128 n = __int128(taxable) * rate;
    const __int128 q = (2 * (n < 0 ? -n : n) + 10000) / 20000;
    return Cents(n < 0 ? -q : q);
}

// The client's name is quoted in the message only when the card has one.
QString cardGapsText(const Buyer& b, const QStringList& gaps) {
    return QStringLiteral("Nella scheda del cliente%1 mancano: %2.")
        .arg(b.name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(b.name), gaps.join(QStringLiteral(", ")));
}

// An empty code of ours never matches, so two empty fields are not taken as the same identity.
// Case is ignored.
bool sameCode(const QString& ours, const QString& theirs) {
    return !ours.isEmpty() && ours.compare(theirs, Qt::CaseInsensitive) == 0;
}

// The problem helpers give nothing for a good value, so only real messages are added.
void add(QStringList& problems, const std::optional<QString>& problem) {
    if (problem)
        problems.append(*problem);
}

// The recipient code of a client abroad.
const QString kForeignRecipientCode = QStringLiteral("XXXXXXX");

// The nature when the summary has one, otherwise the rate as shown, "22%".
QString summaryName(const RateTotal& t) {
    return t.nature.isEmpty() ? shownRate(t.rate) + QLatin1Char('%') : t.nature;
}

// The document's summary, taxable amount and tax of each rate (or nature) against its lines: our own sums, which
// the exchange system checks again within a euro and a cent.
void checkTaxable(const IssueRequest& r, QDate, QStringList& problems) {
    // Each summary's taxable is compared with the sum of the lines of the same rate and nature,
    // with 100 cents of tolerance. The lines come from documentLines rather than straight from
    // r.invoice.lines.
    const std::vector<OutLine> lines = documentLines(r.invoice);
    for (const RateTotal& t : totalsOf(r.invoice).rates) {
        Cents sum = 0;
        for (const OutLine& line : lines)
            if (line.rate == t.rate && line.nature == t.nature)
                sum += line.total();
        if (!near(t.taxable, sum, 100))
            problems.append(QStringLiteral("Riepilogo %1: l'imponibile non corrisponde alla somma delle righe.")
                                .arg(summaryName(t)));
    }
}

void checkTax(const IssueRequest& r, QDate, QStringList& problems) {
    // Each summary's tax may differ by one cent from roundedTax of its taxable.
    for (const RateTotal& t : totalsOf(r.invoice).rates)
        if (!near(t.tax, roundedTax(t.taxable, t.rate), 1))
            problems.append(QStringLiteral("Riepilogo %1: l'imposta non corrisponde all'imponibile per l'aliquota.")
                                .arg(summaryName(t)));
}

// Rows are aggregates of code, description, client flag, invoice test and line test. An invoice
// row leaves the line test empty, and that empty member is how invoiceProblems tells the two kinds
// apart.
InvoiceCheck onInvoice(const char* code, QString what, InvoiceCheck::InvoiceTest test) {
    return {QLatin1StringView(code), std::move(what), false, std::move(test), {}};
}

// The wrapper hands the test only the client and the seller, and sets the client flag, so
// invoiceProblems skips the row when the client is unknown.
InvoiceCheck onBuyer(const char* code, QString what,
                     std::function<void(const Buyer&, const Business&, QStringList&)> test) {
    return {QLatin1StringView(code),
            std::move(what),
            true,
            [test = std::move(test)](const IssueRequest& r, QDate, QStringList& p) { test(r.buyer, r.seller, p); },
            {}};
}

// A line row has no invoice test; invoiceProblems runs it together with the line rows next to it.
InvoiceCheck onLine(const char* code, QString what, InvoiceCheck::LineTest test) {
    return {QLatin1StringView(code), std::move(what), false, {}, std::move(test)};
}

// The rows of the public administration's order or contract run only when the invoice names one.
InvoiceCheck onOrder(QString what,
                     std::function<void(const PublicOrder&, const QString& which, QDate, QStringList&)> test) {
    // Order rows carry no code. `which` reads "del contratto" or "dell'ordine d'acquisto", so one
    // message serves both, and nothing runs when the invoice names no order.
    return onInvoice("", std::move(what), [test = std::move(test)](const IssueRequest& r, QDate today, QStringList& p) {
        if (const std::optional<PublicOrder>& o = r.invoice.order)
            test(*o, o->contract ? QStringLiteral("del contratto") : QStringLiteral("dell'ordine d'acquisto"), today,
                 p);
    });
}

// The messages of line rows for every line, line by line.
void runLines(std::span<const InvoiceCheck> rows, const IssueRequest& r, QStringList& problems) {
    // Lines are numbered from 1 in the invoice's order. Each line's messages from every row in the
    // span come before the next line's. Example: an empty description and a zero quantity on the
    // second line give "Riga 2: manca la descrizione." and then "Riga 2: la quantità deve essere
    // maggiore di zero.".
    int n = 0;
    for (const OutLine& line : r.invoice.lines) {
        const QString row = QStringLiteral("Riga %1: ").arg(++n);
        QStringList found;
        for (const InvoiceCheck& c : rows)
            c.line(line, r, found);
        for (const QString& p : found)
            problems.append(row + p);
    }
}

// The vector's order is the order of the messages. Consecutive line rows form one group, so
// placing an invoice row between line rows splits the per-line grouping in two.
std::vector<InvoiceCheck> makeChecks() {
    std::vector<InvoiceCheck> checks;
    // The seller.
    checks.push_back(onInvoice(
        "", QStringLiteral("Dati dell'azienda richiesti dalla fattura"),
        [](const IssueRequest& r, QDate, QStringList& p) {
            if (const QStringList gaps = sellerGaps(r.seller); !gaps.isEmpty())
                p.append(QStringLiteral("Nei dati dell'azienda mancano: %1.").arg(gaps.join(QStringLiteral(", "))));
        }));
    // Only a partita IVA that is present is checked here; an empty one is left to the rows on
    // missing and other business data.
    checks.push_back(onInvoice("00301", QStringLiteral("Partita IVA dell'azienda (IdFiscaleIVA del cedente)"),
                               [](const IssueRequest& r, QDate, QStringList& p) {
                                   if (!r.seller.vat.isEmpty())
                                       add(p, vatProblem(r.seller.vat, kOfTheBusiness));
                               }));
    // The business's codice fiscale identifies the sender (IdTrasmittente) when there is one.
    checks.push_back(onInvoice("00300", QStringLiteral("Codice fiscale dell'azienda (IdTrasmittente)"),
                               [](const IssueRequest& r, QDate, QStringList& p) {
                                   if (!r.seller.fiscalCode.isEmpty())
                                       add(p, fiscalCodeProblem(r.seller.fiscalCode, kOfTheBusiness));
                               }));
    checks.push_back(
        onInvoice("", QStringLiteral("Altri dati dell'azienda"), [](const IssueRequest& r, QDate, QStringList& p) {
            // PartitaIva and CodiceFiscale are left out because the two rows above already check
            // them under their own codes.
            for (const FieldProblem& f : businessProblems(r.seller))
                if (f.key != QLatin1String("PartitaIva") && f.key != QLatin1String("CodiceFiscale"))
                    p.append(f.text);
        }));
    // The client.
    checks.push_back(onBuyer("", QStringLiteral("Dati del cliente richiesti dalla fattura"),
                             [](const Buyer& b, const Business&, QStringList& p) {
                                 // The missing-codes gap is taken out here because the next row
                                 // reports it under its own code.
                                 QStringList gaps = buyerGaps(b);
                                 gaps.removeAll(kCodesGap);
                                 if (!gaps.isEmpty())
                                     p.append(cardGapsText(b, gaps));
                             }));
    // Same wording as the row above, for the one gap it left out.
    checks.push_back(onBuyer("00417", QStringLiteral("Partita IVA o codice fiscale del cliente, o il suo paese"),
                             [](const Buyer& b, const Business&, QStringList& p) {
                                 if (!b.hasCodes())
                                     p.append(cardGapsText(b, {kCodesGap}));
                             }));
    // A client abroad: its identifier in its country's format, and none of the Italian codes, whose checks (and the
    // CAP's and the province's) are not its own.
    checks.push_back(
        onBuyer("", QStringLiteral("Cliente estero senza codici italiani"),
                [](const Buyer& b, const Business&, QStringList& p) {
                    // Only Italian codes on a foreign card are refused here; the foreign
                    // identifier itself is judged by the next row.
                    if (b.abroad() && (!b.vat.isEmpty() || !b.fiscalCode.isEmpty()))
                        p.append(QStringLiteral("Il cliente \"%1\" ha nella scheda la partita IVA o il "
                                                "codice fiscale italiani %2: un cliente estero si indica "
                                                "solo con il paese e l'identificativo fiscale (%3%4).")
                                     .arg(b.name, b.vat.isEmpty() ? b.fiscalCode : b.vat, b.country, b.foreignId));
                }));
    checks.push_back(onBuyer("00305", QStringLiteral("Identificativo fiscale del cliente estero (IdFiscaleIVA)"),
                             [](const Buyer& b, const Business&, QStringList& p) {
                                 if (b.abroad())
                                     add(p, foreignVatProblem(b.country, b.foreignId));
                             }));
    // Two rows share 00305, and both cannot fire for one client, since the foreign one needs
    // abroad() and this one needs its opposite.
    checks.push_back(onBuyer("00305", QStringLiteral("Partita IVA del cliente (IdFiscaleIVA del cessionario)"),
                             [](const Buyer& b, const Business&, QStringList& p) {
                                 if (!b.abroad() && !b.vat.isEmpty())
                                     add(p, vatProblem(b.vat, kOfTheClient));
                             }));
    checks.push_back(onBuyer("00306", QStringLiteral("Codice fiscale del cliente"),
                             [](const Buyer& b, const Business&, QStringList& p) {
                                 if (!b.abroad() && !b.fiscalCode.isEmpty())
                                     add(p, fiscalCodeProblem(b.fiscalCode, kOfTheClient));
                             }));
    // A card without codes tells nothing of where its client is: its CAP and province go unchecked until it does.
    checks.push_back(
        onBuyer("", QStringLiteral("CAP del cliente"), [](const Buyer& b, const Business&, QStringList& p) {
            if (!b.abroad() && b.hasCodes() && !b.postCode.isEmpty() && !isPostCode(b.postCode))
                p.append(QStringLiteral("Il CAP del cliente deve essere di 5 cifre."));
        }));
    checks.push_back(
        onBuyer("", QStringLiteral("Provincia del cliente"), [](const Buyer& b, const Business&, QStringList& p) {
            // Exactly two capital letters, so a lowercase "mi" is refused rather than raised.
            static const QRegularExpression province(QStringLiteral("^[A-Z]{2}$"));
            if (!b.abroad() && b.hasCodes() && !b.province.isEmpty() && !province.match(b.province).hasMatch())
                p.append(QStringLiteral("La provincia del cliente va indicata con la sigla di 2 lettere."));
        }));
    // The card holds Windows-1252, which has characters (the trademark sign) that the file does not.
    checks.push_back(onBuyer("", QStringLiteral("Caratteri di nome, indirizzo e comune del cliente"),
                             [](const Buyer& b, const Business&, QStringList& p) {
                                 for (const auto& [value, what] : {std::pair{&b.name, "Il nome del cliente"},
                                                                   {&b.address, "L'indirizzo del cliente"},
                                                                   {&b.town, "Il comune del cliente"}})
                                     add(p, unwritableProblem(QString::fromUtf8(what), *value));
                             }));
    // The import reads a file with one identifier on both sides as neither a sale nor a purchase: a client's card
    // carrying the business's own codes is a mistake of the card.
    checks.push_back(onBuyer("00471", QStringLiteral("Cliente diverso dall'azienda"),
                             [](const Buyer& b, const Business& seller, QStringList& p) {
                                 const auto refuse = [&](const QString& field, const QString& code) {
                                     p.append(QStringLiteral("La scheda del cliente \"%1\" ha come %2 %3, quella "
                                                             "dell'azienda: una fattura non si emette a sé stessi. "
                                                             "Correggere la scheda del cliente.")
                                                  .arg(b.name, field, code));
                                 };
                                 // The partita IVA is compared first. Failing that, the client's
                                 // codice fiscale is compared with both the business's partita IVA
                                 // and its codice fiscale, so one refusal at most comes from this
                                 // row.
                                 if (sameCode(seller.vat, b.vat))
                                     refuse(QStringLiteral("partita IVA"), b.vat);
                                 else if (sameCode(seller.vat, b.fiscalCode) ||
                                          sameCode(seller.fiscalCode, b.fiscalCode))
                                     refuse(QStringLiteral("codice fiscale"), b.fiscalCode);
                             }));
    // The recipient.
    checks.push_back(
        onInvoice("", QStringLiteral("Codice destinatario"), [](const IssueRequest& r, QDate, QStringList& p) {
            // Six or seven capitals or digits, the length telling FPR12 from FPA12 as the message
            // says. Lowercase letters are refused, not raised.
            static const QRegularExpression code(QStringLiteral("^[A-Z0-9]{6,7}$"));
            if (r.recipient.code.isEmpty())
                p.append(QStringLiteral("Manca il codice destinatario del cliente (%1 se il cliente non ne ha uno).")
                             .arg(kNoRecipientCode));
            else if (!code.match(r.recipient.code).hasMatch())
                p.append(
                    QStringLiteral("Il codice destinatario deve essere di 7 caratteri (lettere maiuscole e cifre) per "
                                   "una fattura FPR12, di 6 per l'ufficio di una pubblica amministrazione (FPA12)."));
        }));
    // XXXXXXX names a client abroad, by its identifier of another country.
    checks.push_back(onInvoice("00313", QStringLiteral("Codice destinatario XXXXXXX solo per un cliente estero"),
                               [](const IssueRequest& r, QDate, QStringList& p) {
                                   // Exact comparison with XXXXXXX. A client not abroad but with
                                   // no Italian codes at all still passes this row.
                                   if (r.recipient.code == kForeignRecipientCode && !r.buyer.abroad() &&
                                       (!r.buyer.vat.isEmpty() || !r.buyer.fiscalCode.isEmpty()))
                                       p.append(QStringLiteral("Il codice destinatario XXXXXXX si usa solo per i "
                                                               "clienti esteri, ma il cliente ha codici italiani: "
                                                               "indicare il suo codice destinatario, o %1.")
                                                    .arg(kNoRecipientCode));
                               }));
    // The PEC is optional and is judged only when present.
    checks.push_back(onInvoice("", QStringLiteral("PEC del cliente"), [](const IssueRequest& r, QDate, QStringList& p) {
        if (!r.recipient.pec.isEmpty() && !isCertifiedEmail(r.recipient.pec))
            p.append(QStringLiteral("La PEC del cliente non è un indirizzo valido (nome@dominio.it)."));
    }));
    // The document.
    checks.push_back(
        onInvoice("", QStringLiteral("Tipo di documento"), [](const IssueRequest& r, QDate, QStringList& p) {
            // Any type outside these four is refused; TD04 is here so credit notes pass.
            static const QStringList types = {QStringLiteral("TD01"), QStringLiteral("TD04"), QStringLiteral("TD06"),
                                              QStringLiteral("TD24")};
            if (!types.contains(r.invoice.type))
                p.append(QStringLiteral("Tipo di documento non valido: TD01 (fattura), TD06 (parcella), TD24 (fattura "
                                        "differita) o TD04 (nota di credito)."));
        }));
    checks.push_back(
        onInvoice("", QStringLiteral("Numero della fattura"), [](const IssueRequest& r, QDate, QStringList& p) {
            if (r.invoice.number.isEmpty())
                p.append(QStringLiteral("Manca il numero della fattura."));
            else if (!isBasicLatin(r.invoice.number, 20))
                p.append(
                    QStringLiteral("Il numero della fattura può avere al più 20 caratteri, senza lettere accentate."));
        }));
    checks.push_back(onInvoice("00425", QStringLiteral("Una cifra nel numero della fattura"),
                               [](const IssueRequest& r, QDate, QStringList& p) {
                                   static const QRegularExpression digit(QStringLiteral("[0-9]"));
                                   // Runs only when the number already passed the row above, so an
                                   // empty or over-long number gets one message, not two.
                                   if (isBasicLatin(r.invoice.number, 20) && !digit.match(r.invoice.number).hasMatch())
                                       p.append(QStringLiteral("Il numero della fattura deve contenere almeno una "
                                                               "cifra."));
                               }));
    checks.push_back(
        onInvoice("", QStringLiteral("Caratteri della causale"), [](const IssueRequest& r, QDate, QStringList& p) {
            add(p, unwritableProblem(QStringLiteral("La causale"), r.invoice.causale));
        }));
    checks.push_back(
        onInvoice("", QStringLiteral("Data della fattura"), [](const IssueRequest& r, QDate, QStringList& p) {
            // Only invalid or pre-1970 dates are refused here; the next row looks only at valid
            // dates, against `today` as the caller gives it.
            if (!r.invoice.date.isValid())
                p.append(QStringLiteral("La data della fattura manca o non è una data valida (gg/mm/aaaa)."));
            else if (r.invoice.date.year() < 1970)
                p.append(QStringLiteral("La data della fattura non può essere anteriore al 1970."));
        }));
    checks.push_back(onInvoice("00403", QStringLiteral("Data della fattura non successiva all'invio"),
                               [](const IssueRequest& r, QDate today, QStringList& p) {
                                   if (r.invoice.date.isValid() && r.invoice.date > today)
                                       p.append(QStringLiteral("La data della fattura (%1) non può essere successiva "
                                                               "a oggi.")
                                                    .arg(dateText(r.invoice.date)));
                               }));
    checks.push_back(onInvoice("", QStringLiteral("Fattura rettificata dalla nota di credito"),
                               [](const IssueRequest& r, QDate, QStringList& p) {
                                   const OutInvoice& inv = r.invoice;
                                   // The linked-invoice rows apply only to TD04.
                                   if (inv.type != QLatin1String("TD04"))
                                       return;
                                   if (inv.linkedNumber.isEmpty() || !inv.linkedDate.isValid())
                                       p.append(QStringLiteral("Indicare numero e data (gg/mm/aaaa) della fattura che "
                                                               "la nota di credito rettifica."));
                                   else if (!isBasicLatin(inv.linkedNumber, 20))
                                       p.append(QStringLiteral("Il numero della fattura rettificata può avere al più "
                                                               "20 caratteri, senza lettere accentate."));
                               }));
    checks.push_back(onInvoice(
        "00418", QStringLiteral("Data della nota di credito non anteriore alla fattura rettificata"),
        [](const IssueRequest& r, QDate, QStringList& p) {
            const OutInvoice& inv = r.invoice;
            // The order of the dates is compared only when the link passed the row above, so a bad
            // link gives one message.
            if (inv.type == QLatin1String("TD04") && inv.date.isValid() && inv.linkedDate.isValid() &&
                !inv.linkedNumber.isEmpty() && isBasicLatin(inv.linkedNumber, 20) && inv.linkedDate > inv.date)
                p.append(QStringLiteral("La fattura rettificata non può essere successiva alla "
                                        "nota di credito."));
        }));
    // When the VAT falls due, and the order or contract of a public administration.
    checks.push_back(onInvoice("", QStringLiteral("Esigibilità IVA"), [](const IssueRequest& r, QDate, QStringList& p) {
        const QString& c = r.invoice.chargeability;
        if (c != kVatNow && c != kVatDeferred && c != kVatSplit)
            p.append(QStringLiteral("Esigibilità IVA non valida: I (immediata), D (differita) o S (scissione dei "
                                    "pagamenti)."));
    }));
    checks.push_back(
        onInvoice("", QStringLiteral("Scissione dei pagamenti con IVA addebitata"),
                  [](const IssueRequest& r, QDate, QStringList& p) {
                      const std::vector<OutLine>& lines = r.invoice.lines;
                      // With split payment, at least one line must charge a rate above zero.
                      if (r.invoice.chargeability == kVatSplit &&
                          std::none_of(lines.begin(), lines.end(), [](const OutLine& l) { return l.rate > 0; }))
                          p.append(QStringLiteral("La scissione dei pagamenti (esigibilità S) riguarda "
                                                  "l'IVA addebitata: la fattura non ne addebita."));
                  }));
    checks.push_back(onOrder(QStringLiteral("Numero dell'ordine o del contratto"),
                             [](const PublicOrder& o, const QString& which, QDate, QStringList& p) {
                                 if (o.number.isEmpty())
                                     p.append(QStringLiteral("Manca il numero %1 (CIG e CUP si indicano con il "
                                                             "documento che li porta).")
                                                  .arg(which));
                                 else if (!isBasicLatin(o.number, 20))
                                     p.append(QStringLiteral("Il numero %1 può avere al più 20 caratteri, senza "
                                                             "lettere accentate.")
                                                  .arg(which));
                             }));
    checks.push_back(onOrder(QStringLiteral("Data dell'ordine o del contratto"), [](const PublicOrder& o,
                                                                                    const QString& which, QDate today,
                                                                                    QStringList& p) {
        // Only a valid date is compared with today; an order without a date passes.
        if (o.date.isValid() && o.date > today)
            p.append(QStringLiteral("La data %1 (%2) non può essere successiva a oggi.").arg(which, dateText(o.date)));
    }));
    checks.push_back(onOrder(QStringLiteral("CIG"), [](const PublicOrder& o, const QString&, QDate, QStringList& p) {
        // CIG and CUP are optional. When present, the CIG must be exactly 10 and the CUP exactly
        // 15 capitals or digits, so lowercase is refused.
        static const QRegularExpression cig(QStringLiteral("^[A-Z0-9]{10}$"));
        if (!o.cig.isEmpty() && !cig.match(o.cig).hasMatch())
            p.append(QStringLiteral("Il CIG \"%1\" deve avere 10 lettere maiuscole o cifre.").arg(o.cig));
    }));
    checks.push_back(onOrder(QStringLiteral("CUP"), [](const PublicOrder& o, const QString&, QDate, QStringList& p) {
        static const QRegularExpression cup(QStringLiteral("^[A-Z0-9]{15}$"));
        if (!o.cup.isEmpty() && !cup.match(o.cup).hasMatch())
            p.append(QStringLiteral("Il CUP \"%1\" deve avere 15 lettere maiuscole o cifre.").arg(o.cup));
    }));
    // The lines.
    checks.push_back(
        onInvoice("", QStringLiteral("Numero delle righe"), [](const IssueRequest& r, QDate, QStringList& p) {
            // Both tests run, but they cannot both fire: an empty invoice gets the first and one
            // with more than kMostLines lines the second.
            if (r.invoice.lines.empty())
                p.append(QStringLiteral("La fattura deve avere almeno una riga."));
            if (r.invoice.lines.size() > std::size_t(kMostLines))
                p.append(QStringLiteral("La fattura può avere al più %1 righe.").arg(kMostLines));
        }));
    checks.push_back(onLine("", QStringLiteral("Descrizione della riga"),
                            [](const OutLine& line, const IssueRequest&, QStringList& p) {
                                // A description of blanks counts as missing.
                                if (line.description.trimmed().isEmpty())
                                    p.append(QStringLiteral("manca la descrizione."));
                            }));
    checks.push_back(onLine("", QStringLiteral("Caratteri di descrizione e codice della riga"),
                            [](const OutLine& line, const IssueRequest&, QStringList& p) {
                                for (const auto& [value, what] :
                                     {std::pair{&line.description, "la descrizione"}, {&line.code, "il codice"}})
                                    add(p, unwritableProblem(QString::fromUtf8(what), *value));
                            }));
    checks.push_back(
        onLine("", QStringLiteral("Quantità della riga"), [](const OutLine& line, const IssueRequest&, QStringList& p) {
            // Quantities are in hundredths, so 0.01, stored as 1, is the smallest accepted.
            if (line.quantity <= 0)
                p.append(QStringLiteral("la quantità deve essere maggiore di zero."));
        }));
    checks.push_back(
        onLine("00400", QStringLiteral("Natura con aliquota IVA 0"),
               [](const OutLine& line, const IssueRequest&, QStringList& p) {
                   // Together with 00401 below, this requires a nature exactly when the rate is
                   // zero: rate 0 without a nature, or a rate with a nature, is refused.
                   if (line.rate == 0 && line.nature.isEmpty())
                       p.append(QStringLiteral(
                           "con aliquota IVA 0 va indicata la natura dell'operazione (per esempio N2.2 o N4)."));
               }));
    checks.push_back(
        onLine("00401", QStringLiteral("Natura solo con aliquota IVA 0"),
               [](const OutLine& line, const IssueRequest&, QStringList& p) {
                   if (line.rate != 0 && !line.nature.isEmpty())
                       p.append(QStringLiteral("la natura %1 si indica solo con aliquota IVA 0.").arg(line.nature));
               }));
    // The codes N2, N3 and N6 were split into their sub-codes in 2021 and are refused since.
    checks.push_back(onLine("00445", QStringLiteral("Natura non generica (N2, N3, N6 non più ammesse)"),
                            [](const OutLine& line, const IssueRequest&, QStringList& p) {
                                // The two nature rows cannot both fire. This one needs a code in
                                // the Natura list that is no longer current; the next needs a code
                                // missing from the list.
                                if (!line.nature.isEmpty() && !wordsOf(CodeList::Natura, line.nature).isEmpty() &&
                                    !isCurrentNature(line.nature))
                                    p.append(QStringLiteral("natura %1 non valida.").arg(line.nature));
                            }));
    checks.push_back(onLine("", QStringLiteral("Natura tra i codici del formato"),
                            [](const OutLine& line, const IssueRequest&, QStringList& p) {
                                if (!line.nature.isEmpty() && wordsOf(CodeList::Natura, line.nature).isEmpty())
                                    p.append(QStringLiteral("natura %1 non valida.").arg(line.nature));
                            }));
    checks.push_back(onLine("", QStringLiteral("Aliquota IVA della riga"),
                            [](const OutLine& line, const IssueRequest&, QStringList& p) {
                                // Rates are in hundredths of a percent, so 0 to 10000 is 0% to
                                // 100%.
                                if (line.rate < 0 || line.rate > 10000)
                                    p.append(QStringLiteral("l'aliquota IVA deve essere tra 0 e 100."));
                            }));
    // The file writes quantity, unit price, discount and total as they are here: within a cent of each other.
    checks.push_back(
        onLine("00423", QStringLiteral("Prezzo totale della riga"),
               [](const OutLine& line, const IssueRequest&, QStringList& p) {
                   // Both sides are brought to one scale: quantity in hundredths × price in cents
                   // × undiscounted share in hundredths of a percent, against the total in cents ×
                   // 100 × 10000. A gap above 100 × 10000 is more than a cent. Example: 3.00 ×
                   // 10.00 less 10% gives 300 × 1000 × 9000 = 2.7e9, matching a total of 27.00,
                   // which is 2700 × 1,000,000.
                   const __int128 product = __int128(line.quantity) * line.unitPrice * (10000 - line.discount),
                                  written = __int128(line.total()) * 100 * 10000;
                   if (product - written > 100 * 10000 || written - product > 100 * 10000)
                       p.append(QStringLiteral("il totale non corrisponde a quantità per prezzo unitario."));
               }));
    // The file would cut them, and the client read less than was typed.
    checks.push_back(onLine("", QStringLiteral("Lunghezza di descrizione e codice della riga"),
                            [](const OutLine& line, const IssueRequest&, QStringList& p) {
                                // Lengths are counted as QString::size counts them, in UTF-16
                                // units.
                                if (line.description.size() > 1000)
                                    p.append(QStringLiteral("la descrizione può avere al più 1000 caratteri."));
                                if (line.code.size() > 35)
                                    p.append(QStringLiteral("il codice può avere al più 35 caratteri."));
                            }));
    checks.push_back(onLine("", QStringLiteral("Unità di misura della riga"),
                            [](const OutLine& line, const IssueRequest&, QStringList& p) {
                                // An empty unit is allowed.
                                if (!line.unit.isEmpty() && !isBasicLatin(line.unit, 10))
                                    p.append(QStringLiteral("l'unità di misura può avere al più 10 caratteri, senza "
                                                            "lettere accentate."));
                            }));
    checks.push_back(
        onLine("", QStringLiteral("Sconto della riga"), [](const OutLine& line, const IssueRequest&, QStringList& p) {
            // Discount in hundredths of a percent, 0 to 10000.
            if (line.discount < 0 || line.discount > 10000)
                p.append(QStringLiteral("lo sconto deve essere una percentuale da 0 a 100."));
        }));
    checks.push_back(onLine(
        "", QStringLiteral("Documento di trasporto della riga"),
        [](const OutLine& line, const IssueRequest& r, QStringList& p) {
            // A line with no delivery data is skipped, and one with only half of it is refused. A
            // valid delivery date is then checked against the invoice date first, and against 1970
            // only when it is not later than the invoice.
            if (line.deliveryNumber.isEmpty() && !line.deliveryDate.isValid())
                return;
            if (line.deliveryNumber.isEmpty() || !line.deliveryDate.isValid())
                p.append(QStringLiteral("del documento di trasporto vanno indicati numero e data."));
            else if (!isBasicLatin(line.deliveryNumber, 20))
                p.append(QStringLiteral("il numero del documento di trasporto può avere al più 20 caratteri, senza "
                                        "lettere accentate."));
            const QDate invoiced = r.invoice.date;
            if (line.deliveryDate.isValid() && invoiced.isValid() && line.deliveryDate > invoiced)
                p.append(QStringLiteral("il documento di trasporto (%1) non può essere successivo alla fattura (%2).")
                             .arg(dateText(line.deliveryDate), dateText(invoiced)));
            else if (line.deliveryDate.isValid() && line.deliveryDate.year() < 1970)
                p.append(QStringLiteral("la data del documento di trasporto non può essere anteriore al 1970."));
        }));
    // A deferred invoice is one of goods delivered with transport documents.
    checks.push_back(onInvoice(
        "", QStringLiteral("Documento di trasporto della fattura differita"),
        [](const IssueRequest& r, QDate, QStringList& p) {
            const std::vector<OutLine>& lines = r.invoice.lines;
            // Any line with a delivery number or a delivery date satisfies this; the line row
            // above then asks that line for both.
            if (r.invoice.type == QLatin1String("TD24") &&
                std::none_of(lines.begin(), lines.end(),
                             [](const OutLine& l) { return !l.deliveryNumber.isEmpty() || l.deliveryDate.isValid(); }))
                p.append(QStringLiteral("Una fattura differita (TD24) indica il documento di trasporto (numero e "
                                        "data) delle merci consegnate: indicarlo almeno in una riga."));
        }));
    checks.push_back(onLine("00411", QStringLiteral("Ritenuta della riga con i dati della ritenuta"),
                            [](const OutLine& line, const IssueRequest& r, QStringList& p) {
                                // A line marked for withholding needs the invoice's withholding
                                // data, whose absence the message lays at the business's settings.
                                if (line.withholding && !r.invoice.withholding)
                                    p.append(QStringLiteral("è soggetta a ritenuta, ma nei dati dell'azienda la "
                                                            "ritenuta non è indicata."));
                            }));
    // The summary and the total.
    checks.push_back(onInvoice("00422", QStringLiteral("Imponibile di ogni aliquota del riepilogo"), checkTaxable));
    checks.push_back(onInvoice("00421", QStringLiteral("Imposta di ogni aliquota del riepilogo"), checkTax));
    checks.push_back(
        onInvoice("", QStringLiteral("Totale del documento"), [](const IssueRequest& r, QDate, QStringList& p) {
            // The total is in cents and must be above zero whenever there are lines, a TD04
            // included. Its amounts stay positive here, and creditEntry puts the negative sign
            // only on the receipts entry.
            const Cents total = totalsOf(r.invoice).total;
            if (!r.invoice.lines.empty() && total <= 0)
                p.append(QStringLiteral("Il totale del documento deve essere maggiore di zero."));
            if (total > 99999999999LL)
                p.append(QStringLiteral("Il totale del documento è troppo grande."));
        }));
    // The payment.
    checks.push_back(
        onInvoice("", QStringLiteral("Modalità di pagamento"), [](const IssueRequest& r, QDate, QStringList& p) {
            // A method counts as valid when CodeList::ModalitaPagamento has words for it; an
            // invoice with no payment passes.
            if (r.invoice.payment && wordsOf(CodeList::ModalitaPagamento, r.invoice.payment->method).isEmpty())
                p.append(QStringLiteral("Modalità di pagamento non valida (da MP01 a MP23)."));
        }));
    checks.push_back(
        onInvoice("", QStringLiteral("IBAN del pagamento"), [](const IssueRequest& r, QDate, QStringList& p) {
            const std::optional<OutPayment>& pay = r.invoice.payment;
            // Only an IBAN that is present is checked, and any outcome other than Valid is
            // refused.
            if (pay && !pay->iban.isEmpty() && checkIban(pay->iban).outcome != Verdict::Outcome::Valid)
                p.append(QStringLiteral("L'IBAN del pagamento non è valido."));
        }));
    return checks;
}

} // namespace

// One row run alone. An invoice row runs whether or not the client is known; a line row runs as a
// one-row group, so its messages carry the "Riga n: " prefix.
QStringList InvoiceCheck::problems(const IssueRequest& r, QDate today) const {
    QStringList found;
    if (invoice) {
        invoice(r, today, found);
    } else {
        runLines(std::span(this, 1), r, found);
    }
    return found;
}

const std::vector<InvoiceCheck>& invoiceChecks() {
    // Built on first use and shared by every later call.
    static const std::vector<InvoiceCheck> checks = makeChecks();
    return checks;
}

QStringList invoiceProblems(const IssueRequest& r, QDate today, bool buyerKnown) {
    QStringList problems;
    const std::vector<InvoiceCheck>& checks = invoiceChecks();
    // find_if gives the first row after `at` that is not a line row, so the whole run of line rows
    // goes to runLines at once and `at` jumps past it.
    for (auto at = checks.begin(); at != checks.end();) {
        if (at->line) {
            // Each line's problems together, line after line.
            const auto end = std::find_if(at, checks.end(), [](const InvoiceCheck& c) { return !c.line; });
            runLines(std::span(at, end), r, problems);
            at = end;
            continue;
        }
        // Client rows are skipped when buyerKnown is false; every other invoice row runs.
        if (buyerKnown || !at->ofBuyer)
            at->invoice(r, today, problems);
        ++at;
    }
    // Identical messages from different rows are kept once, at their first place.
    problems.removeDuplicates();
    return problems;
}

QStringList issueWarnings(const IssueRequest& r) {
    QStringList warnings;
    // An Italian client is one with an Italian partita IVA or codice fiscale on its card.
    const bool italian = !r.buyer.vat.isEmpty() || !r.buyer.fiscalCode.isEmpty();
    // Natures of operations with parties abroad. A zero-rate line carrying one of them draws a
    // warning when the client has Italian codes.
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
        // Any N6 sub-code counts. Only a client with no partita IVA who is not abroad draws the
        // warning.
        if (line.rate == 0 && line.nature.startsWith(QLatin1String("N6")) && r.buyer.vat.isEmpty() && !r.buyer.abroad())
            warnings.append(QStringLiteral("Riga %1: l'inversione contabile (%2) vale verso chi ha partita IVA, ma "
                                           "il cliente non ne ha una.")
                                .arg(row)
                                .arg(line.nature));
        // An RF19 seller is warned once for each line that charges a rate.
        if (line.rate > 0 && r.seller.regime == QLatin1String("RF19"))
            warnings.append(QStringLiteral("Riga %1: nel regime forfettario (RF19) la fattura non addebita l'IVA, "
                                           "ma la riga ha aliquota %2%.")
                                .arg(row)
                                .arg(shownRate(line.rate)));
    }
    if (r.invoice.chargeability == kVatSplit && r.invoice.withholding)
        warnings.append(QStringLiteral("La scissione dei pagamenti non si applica ai compensi soggetti a ritenuta."));
    // Unlike the 00313 check, which compares exactly, this comparison ignores case.
    if (r.recipient.code.compare(QLatin1String("XXXXXXX"), Qt::CaseInsensitive) == 0 && italian)
        warnings.append(QStringLiteral("Il codice destinatario XXXXXXX è quello dei clienti esteri, ma il cliente ha "
                                       "codici italiani."));
    warnings.removeDuplicates();
    return warnings;
}

} // namespace tallivo::einvoice
