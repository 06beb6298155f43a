/*
 * Checks the rows that decide whether an e-invoice may be issued. Each test starts from
 * validRequest, a draft that every row passes, and breaks it with a single Change. It then expects
 * exactly that row to fail in failedRows and exactly that row's message from invoiceProblems. All
 * checks run against the fixed day kToday, so the date rows do not depend on the clock. The valid
 * draft is also written out by invoiceXml and validated against the schema.
 */
#include "core/issuing/InvoiceChecks.h"
#include "core/issuing/InvoiceWriter.h"
#include "core/issuing/Issuing.h"
#include "support/IssueFixture.h"
#include "support/Schema.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <functional>

using namespace tallivo;
using namespace tallivo::einvoice;

namespace {

// Fixed so that the rows about dates later than today give the same result and the same message on
// any day the tests run.
const QDate kToday(2026, 3, 14);

using Change = std::function<void(IssueRequest&)>;

// An invoice every row passes: 1000,00 + 22 % to an Italian company, paid by bank transfer.
IssueRequest validRequest() {
    // The client card and the receipt carry the same partita IVA, 09876543217; the 00305 row
    // changes only its last digit.
    const Record card = test::clientCard(QStringLiteral("Officina Nord Srl"), QStringLiteral("09876543217"), {});
    // 1220,00 is 1000,00 with 22 % added: 1000,00 × 1,22.
    const Record entry = test::receipt(QStringLiteral("15"), card.text(u"Cliente"), QStringLiteral("09876543217"),
                                       QStringLiteral("1220,00"));
    // The Recipient pairs a seven-character code with an empty PEC, the two fields that the
    // recipient rows below change.
    return draftRequest(test::sampleBusiness(), entry, 1, card, Recipient{QStringLiteral("ABC1234"), {}});
}

// The first line at `rate` (hundredths) or with `nature`, from its amount alone.
Change lineVat(int rate, const char* nature) {
    // Resetting inclusive drops the receipt's gross amount, so only rate and nature decide the
    // VAT; rate 2200 means 22 % and 10100 means 101 %.
    return [=](IssueRequest& r) {
        OutLine& line = r.invoice.lines.front();
        line.rate = rate;
        line.nature = QString::fromLatin1(nature);
        line.inclusive.reset();
    };
}

PublicOrder order() {
    // In order: number, date, contract flag, CIG and CUP, each of them valid, so the order rows
    // below can break one field at a time.
    return {QStringLiteral("ORD-7"), QDate(2026, 2, 20), false, QStringLiteral("Z1A2B3C4D5"),
            QStringLiteral("J31B12000150007")};
}

// The codes of the rows that fail, and their messages.
QStringList failedRows(const IssueRequest& r) {
    QStringList failed;
    // A row fails when its problems for kToday are not empty; each failing row is listed once, in
    // the order that invoiceChecks gives.
    for (const InvoiceCheck& check : invoiceChecks())
        if (!check.problems(r, kToday).isEmpty())
            failed.append(check.code.isEmpty() ? check.what : QString(check.code));
    return failed;
}

} // namespace

// Lets the Change callbacks travel in a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Change)

class InvoiceChecksTest : public QObject {
    Q_OBJECT
private slots:
    void validInvoicePasses();
    void eachRow_data();
    void eachRow();
    void clientWithoutCard();
};

// The invoice the rows are broken from passes every row, and its file the schema.
void InvoiceChecksTest::validInvoicePasses() {
    const IssueRequest r = validRequest();
    // Both ways of reading the rows must agree: no message and no failed row.
    QCOMPARE(invoiceProblems(r, kToday), QStringList());
    QCOMPARE(failedRows(r), QStringList());
    test::TempFolder tmp;
    // The name is IT plus the seller's partita IVA 01234567897, then the progressive 00001, which
    // is also given to invoiceXml.
    tmp.write(QStringLiteral("IT01234567897_00001.xml"), invoiceXml(r, QStringLiteral("00001")));
    // schemaVerdicts answers one verdict per file, or nothing at all; value_or turns nothing into
    // a failed verdict, so a missing answer fails the test instead of passing it.
    QCOMPARE(test::schemaVerdicts({tmp.path(QStringLiteral("IT01234567897_00001.xml"))}).value_or(QList<bool>{false}),
             QList<bool>{true});
}

void InvoiceChecksTest::eachRow_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("row"); // the exchange system's code, or the row's name when it has none
    QTest::addColumn<QString>("message");

    // The seller.
    QTest::newRow("seller's gaps") << Change([](IssueRequest& r) { r.seller.address.clear(); })
                                   << "Dati dell'azienda richiesti dalla fattura"
                                   << "Nei dati dell'azienda mancano: l'indirizzo della sede.";
    // Only the last digit differs from the valid 01234567897, so the check digit no longer
    // matches.
    QTest::newRow("00301") << Change([](IssueRequest& r) { r.seller.vat = QStringLiteral("01234567890"); }) << "00301"
                           << "La partita IVA dell'azienda non è valida: controllare le cifre.";
    // One character short of sixteen.
    QTest::newRow("00300") << Change([](IssueRequest& r) { r.seller.fiscalCode = QStringLiteral("RSSMRA85T10A562"); })
                           << "00300"
                           << "Il codice fiscale dell'azienda deve essere di 16 caratteri (11 cifre per una società).";
    QTest::newRow("seller's other data") << Change([](IssueRequest& r) { r.seller.email = QStringLiteral("info"); })
                                         << "Altri dati dell'azienda"
                                         << "L'e-mail dell'azienda non è un indirizzo valido (nome@dominio.it).";
    // The client.
    QTest::newRow("client's gaps") << Change([](IssueRequest& r) { r.buyer.town.clear(); })
                                   << "Dati del cliente richiesti dalla fattura"
                                   << "Nella scheda del cliente \"Officina Nord Srl\" mancano: il comune.";
    QTest::newRow("00417") << Change([](IssueRequest& r) { r.buyer.vat.clear(); }) << "00417"
                           << "Nella scheda del cliente \"Officina Nord Srl\" mancano: la partita IVA o il codice "
                              "fiscale (per un cliente estero il paese e l'identificativo fiscale).";
    // The same as 00301, for the client: 09876543217 with its last digit changed.
    QTest::newRow("00305") << Change([](IssueRequest& r) { r.buyer.vat = QStringLiteral("09876543210"); }) << "00305"
                           << "La partita IVA del cliente non è valida: controllare le cifre.";
    // The right length, but with a last character that does not match the check character.
    QTest::newRow("00306") << Change([](IssueRequest& r) { r.buyer.fiscalCode = QStringLiteral("RSSMRA85T10A562X"); })
                           << "00306"
                           << "Il codice fiscale del cliente non è valido: controllare i caratteri.";
    // Four digits instead of five.
    QTest::newRow("client's CAP") << Change([](IssueRequest& r) { r.buyer.postCode = QStringLiteral("2012"); })
                                  << "CAP del cliente"
                                  << "Il CAP del cliente deve essere di 5 cifre.";
    QTest::newRow("client's province") << Change([](IssueRequest& r) { r.buyer.province = QStringLiteral("Mi"); })
                                       << "Provincia del cliente"
                                       << "La provincia del cliente va indicata con la sigla di 2 lettere.";
    // Each character row quotes the offending characters in its message.
    QTest::newRow("client's characters")
        << Change([](IssueRequest& r) { r.buyer.address = QStringLiteral("Corso Buenos Aires 5 ☎"); })
        << "Caratteri di nome, indirizzo e comune del cliente"
        << "L'indirizzo del cliente contiene caratteri che la fattura elettronica non può contenere (☎): toglierli o "
           "sostituirli.";
    QTest::newRow("00471") << Change([](IssueRequest& r) { r.buyer.vat = r.seller.vat; }) << "00471"
                           << "La scheda del cliente \"Officina Nord Srl\" ha come partita IVA 01234567897, quella "
                              "dell'azienda: una fattura non si emette a sé stessi. Correggere la scheda del cliente.";
    // The recipient.
    QTest::newRow("no recipient code") << Change([](IssueRequest& r) { r.recipient.code.clear(); })
                                       << "Codice destinatario"
                                       << "Manca il codice destinatario del cliente (0000000 se il cliente non ne ha "
                                          "uno).";
    // Eight characters, matching neither the seven of FPR12 nor the six of FPA12.
    QTest::newRow("recipient code") << Change([](IssueRequest& r) { r.recipient.code = QStringLiteral("ABC12345"); })
                                    << "Codice destinatario"
                                    << "Il codice destinatario deve essere di 7 caratteri (lettere maiuscole e cifre) "
                                       "per una fattura FPR12, di 6 per l'ufficio di una pubblica amministrazione "
                                       "(FPA12).";
    // Seven X characters are reserved for foreign clients, and the draft's client has Italian
    // codes.
    QTest::newRow("00313") << Change([](IssueRequest& r) { r.recipient.code = QStringLiteral("XXXXXXX"); }) << "00313"
                           << "Il codice destinatario XXXXXXX si usa solo per i clienti esteri, ma il cliente ha "
                              "codici italiani: indicare il suo codice destinatario, o 0000000.";
    // The code becomes kNoRecipientCode and the PEC gets a doubled @, so only the PEC row may
    // fail.
    QTest::newRow("PEC") << Change([](IssueRequest& r) {
        r.recipient = {kNoRecipientCode, QStringLiteral("officina@@pec.it")};
    }) << "PEC del cliente"
                         << "La PEC del cliente non è un indirizzo valido (nome@dominio.it).";
    // The document.
    QTest::newRow("type") << Change([](IssueRequest& r) { r.invoice.type = QStringLiteral("TD02"); })
                          << "Tipo di documento"
                          << "Tipo di documento non valido: TD01 (fattura), TD06 (parcella), TD24 (fattura differita) "
                             "o TD04 (nota di credito).";
    // The literal is split only across source lines; its 24 characters exceed the limit of 20.
    QTest::newRow("number") << Change([](IssueRequest& r) {
        r.invoice.number = QStringLiteral("15/2026/LABORATORIO"
                                          "-NORD");
    }) << "Numero della fattura"
                            << "Il numero della fattura può avere al più 20 caratteri, senza lettere accentate.";
    // Within 20 characters, but without a digit.
    QTest::newRow("00425") << Change([](IssueRequest& r) { r.invoice.number = QStringLiteral("A/B"); }) << "00425"
                           << "Il numero della fattura deve contenere almeno una cifra.";
    QTest::newRow("causale") << Change([](IssueRequest& r) { r.invoice.causale = QStringLiteral("Intervento 🔧"); })
                             << "Caratteri della causale"
                             << "La causale contiene caratteri che la fattura elettronica non può contenere (🔧): "
                                "toglierli o sostituirli.";
    QTest::newRow("date") << Change([](IssueRequest& r) { r.invoice.date = QDate(1969, 12, 31); })
                          << "Data della fattura"
                          << "La data della fattura non può essere anteriore al 1970.";
    // Only the date changes, so 00403 fails on its own while the row for dates before 1970 still
    // passes.
    QTest::newRow("00403") << Change([](IssueRequest& r) { r.invoice.date = kToday.addDays(1); }) << "00403"
                           << "La data della fattura (15/03/2026) non può essere successiva a oggi.";
    // A credit note needs the number and date of the invoice it corrects, and the draft has
    // neither.
    QTest::newRow("credit note without its invoice")
        << Change([](IssueRequest& r) { r.invoice.type = QStringLiteral("TD04"); })
        << "Fattura rettificata dalla nota di credito"
        << "Indicare numero e data (gg/mm/aaaa) della fattura che la nota di credito rettifica.";
    QTest::newRow("00418") << Change([](IssueRequest& r) {
        r.invoice.type = QStringLiteral("TD04");
        r.invoice.linkedNumber = QStringLiteral("7/2026");
        // The corrected invoice is dated one day after the credit note itself.
        r.invoice.linkedDate = r.invoice.date.addDays(1);
    }) << "00418"
                           << "La fattura rettificata non può essere successiva alla nota di credito.";
    // When the VAT falls due, and a public administration's order.
    QTest::newRow("chargeability") << Change([](IssueRequest& r) { r.invoice.chargeability = QStringLiteral("X"); })
                                   << "Esigibilità IVA"
                                   << "Esigibilità IVA non valida: I (immediata), D (differita) o S (scissione dei "
                                      "pagamenti).";
    QTest::newRow("split payment without VAT") << Change([](IssueRequest& r) {
        // Applying lineVat first leaves no VAT charged, so the split payment has nothing to split.
        lineVat(0, "N4")(r);
        r.invoice.chargeability = kVatSplit;
    }) << "Scissione dei pagamenti con IVA addebitata"
                                               << "La scissione dei pagamenti (esigibilità S) riguarda l'IVA "
                                                  "addebitata: la fattura non ne addebita.";
    QTest::newRow("order's number") << Change([](IssueRequest& r) {
        r.invoice.order = order();
        // The rest of the order stays valid, so only the missing number fails.
        r.invoice.order->number.clear();
    }) << "Numero dell'ordine o del contratto"
                                    << "Manca il numero dell'ordine d'acquisto (CIG e CUP si indicano con il "
                                       "documento che li porta).";
    QTest::newRow("contract's date") << Change([](IssueRequest& r) {
        r.invoice.order = order();
        r.invoice.order->contract = true;
        // Two days after kToday; because of the contract flag, the message names the contract
        // rather than the order.
        r.invoice.order->date = kToday.addDays(2);
    }) << "Data dell'ordine o del contratto"
                                     << "La data del contratto (16/03/2026) non può essere successiva a oggi.";
    QTest::newRow("CIG") << Change([](IssueRequest& r) {
        r.invoice.order = order();
        // The same CIG, in lower case.
        r.invoice.order->cig = QStringLiteral("z1a2b3c4d5");
    }) << "CIG"
                         << "Il CIG \"z1a2b3c4d5\" deve avere 10 lettere maiuscole o cifre.";
    QTest::newRow("CUP") << Change([](IssueRequest& r) {
        r.invoice.order = order();
        // The valid CUP with its last character dropped: 14 characters instead of 15.
        r.invoice.order->cup = QStringLiteral("J31B1200015000");
    }) << "CUP"
                         << "Il CUP \"J31B1200015000\" deve avere 15 lettere maiuscole o cifre.";
    // The lines.
    QTest::newRow("no line") << Change([](IssueRequest& r) { r.invoice.lines.clear(); }) << "Numero delle righe"
                             << "La fattura deve avere almeno una riga.";
    QTest::newRow("too many lines") << Change([](IssueRequest& r) {
        // Copies of the first line up to one past kMostLines; the message puts the limit at 99.
        r.invoice.lines.resize(std::size_t(kMostLines) + 1, r.invoice.lines.front());
    }) << "Numero delle righe"
                                    << "La fattura può avere al più 99 righe.";
    QTest::newRow("description") << Change([](IssueRequest& r) {
        // A description made of a single space counts as missing.
        r.invoice.lines.front().description = QStringLiteral(" ");
    }) << "Descrizione della riga"
                                 << "Riga 1: manca la descrizione.";
    QTest::newRow("line's characters")
        << Change([](IssueRequest& r) { r.invoice.lines.front().code = QStringLiteral("CONS™"); })
        << "Caratteri di descrizione e codice della riga"
        << "Riga 1: il codice contiene caratteri che la fattura elettronica non può contenere (™): toglierli o "
           "sostituirli.";
    // A second line, so that the document still has a total.
    QTest::newRow("quantity") << Change([](IssueRequest& r) {
        // The copy drops the receipt's gross amount, so its value follows from quantity and price
        // and comes to zero.
        OutLine free = r.invoice.lines.front();
        free.quantity = 0;
        free.inclusive.reset();
        r.invoice.lines.push_back(free);
    }) << "Quantità della riga"
                              << "Riga 2: la quantità deve essere maggiore di zero.";
    QTest::newRow("00400") << lineVat(0, "") << "00400"
                           << "Riga 1: con aliquota IVA 0 va indicata la natura dell'operazione (per esempio N2.2 o "
                              "N4).";
    QTest::newRow("00401") << lineVat(2200, "N4") << "00401"
                           << "Riga 1: la natura N4 si indica solo con aliquota IVA 0.";
    // N2 lacks the sub-code form, such as N2.2, that the 00400 message cites.
    QTest::newRow("00445") << lineVat(0, "N2") << "00445"
                           << "Riga 1: natura N2 non valida.";
    // N9 has no exchange-system code of its own, so the row is named by its description.
    QTest::newRow("nature") << lineVat(0, "N9") << "Natura tra i codici del formato"
                            << "Riga 1: natura N9 non valida.";
    // 10100 hundredths is 101 %, above the allowed 100.
    QTest::newRow("rate") << lineVat(10100, "") << "Aliquota IVA della riga"
                          << "Riga 1: l'aliquota IVA deve essere tra 0 e 100.";
    // The seller's data carry no withholding, so a line marked for withholding fails.
    QTest::newRow("00411") << Change([](IssueRequest& r) { r.invoice.lines.front().withholding = true; }) << "00411"
                           << "Riga 1: è soggetta a ritenuta, ma nei dati dell'azienda la ritenuta non è indicata.";
    // The total and the payment.
    QTest::newRow("nothing to pay") << Change([](IssueRequest& r) {
        // A zero price, with the inclusive amount dropped, leaves a total of zero.
        r.invoice.lines.front().unitPrice = 0;
        r.invoice.lines.front().inclusive.reset();
    }) << "Totale del documento"
                                    << "Il totale del documento deve essere maggiore di zero.";
    QTest::newRow("total too large") << Change([](IssueRequest& r) {
        // Large enough that the total exceeds what the row accepts; this gives the same row name
        // as a zero total, but with its own message.
        r.invoice.lines.front().unitPrice = 100000000000LL;
        r.invoice.lines.front().inclusive.reset();
    }) << "Totale del documento"
                                     << "Il totale del documento è troppo grande.";
    QTest::newRow("payment method") << Change([](IssueRequest& r) {
        // The draft has a payment, so it can be changed through the arrow; MP99 lies outside the
        // range MP01 to MP23.
        r.invoice.payment->method = QStringLiteral("MP99");
    }) << "Modalità di pagamento"
                                    << "Modalità di pagamento non valida (da MP01 a MP23).";
    QTest::newRow("IBAN") << Change([](IssueRequest& r) {
        // The published example IBAN checked in GeneratorTest, with its last digit changed, which
        // breaks its check digits.
        r.invoice.payment->iban = QStringLiteral("IT60X0542811101000000123457");
    }) << "IBAN del pagamento"
                          << "L'IBAN del pagamento non è valido.";
}

// One invoice for each row, broken in that row alone: exactly that row fails, and the invoice is refused with its
// message and no other.
void InvoiceChecksTest::eachRow() {
    QFETCH(Change, change);
    QFETCH(QString, row);
    QFETCH(QString, message);
    IssueRequest r = validRequest();
    // The Change edits the draft in place before any check runs.
    change(r);
    QCOMPARE(failedRows(r), QStringList{row});
    QCOMPARE(invoiceProblems(r, kToday), QStringList{message});
}

// The rows of the client's card wait for the card; the others run all the same.
void InvoiceChecksTest::clientWithoutCard() {
    IssueRequest r = validRequest();
    // An empty Buyer has none of the client's data; the false passed below keeps the card rows
    // from reporting it, so only the number's message remains.
    r.buyer = Buyer();
    r.invoice.number = QStringLiteral("A/B");
    QCOMPARE(invoiceProblems(r, kToday, false),
             QStringList{QStringLiteral("Il numero della fattura deve contenere almeno una cifra.")});
}

TALLIVO_TEST_GUILESS_MAIN(InvoiceChecksTest)
#include "InvoiceChecksTest.moc"
