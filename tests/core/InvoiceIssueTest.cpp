#include "core/archive/ArchiveError.h"
#include "core/archive/BatchJournal.h"
#include "core/archive/RecordActions.h"
#include "core/base/DateText.h"
#include "core/base/OutputFile.h"
#include "core/fatturapa/InvoiceDocument.h"
#include "core/fatturapa/InvoiceReader.h"
#include "core/incoming/InvoiceImport.h"
#include "core/issuing/InvoiceChecks.h"
#include "core/issuing/InvoiceWriter.h"
#include "core/issuing/IssuedRegister.h"
#include "core/issuing/Issuing.h"
#include "support/IssueFixture.h"
#include "support/Schema.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QRegularExpression>

#include <functional>

using namespace tallivo;
using namespace tallivo::einvoice;
using test::clientCard;
using test::receipt;

namespace {

const QDate kToday(2026, 3, 14);
const QString kCompany = QStringLiteral("Officina Nord Srl");
const QString kCompanyVat = QStringLiteral("09876543217");
const QString kPerson = QStringLiteral("Rossi Mario");
const QString kPersonCode = QStringLiteral("RSSMRA85T10A562S");

using Adjust = std::function<void(Business&, IssueRequest&)>;

// The request the window or tallivo-cli makes for entry `number`, from what the folder holds.
IssueRequest requestFor(const test::TempFolder& tmp, qint64 number, const Recipient& recipient) {
    const Record entry = readRecord(tmp.folder(), ArchiveKind::Incassi, number);
    const std::optional<ClientCard> client = findClient(tmp.folder(), entry);
    return draftRequest(*readBusiness(tmp.folder()), entry, number, client ? client->card : Record(layouts::client()),
                        recipient);
}

// Everything an issue could have written, to tell that a refusal wrote nothing.
QList<QByteArray> state(const test::TempFolder& tmp) {
    QList<QByteArray> s;
    for (const QString& name : {kBusinessFile, kRecipientsFile, kIssuedFile, QStringLiteral("Operazioni_Incassi.pro")})
        s.append(tmp.read(name));
    s.append(QDir(tmp.path(QStringLiteral("Documenti_Allegati"))).entryList(QDir::Files).join(u' ').toUtf8());
    return s;
}

// The line the import of the file by the client into `theirs` ends with.
QString importedBy(const test::TempFolder& theirs, const QString& path) {
    InvoiceImporter importer(theirs.folder(), {kCompanyVat, {}, {}});
    const std::vector<InvoiceOutcome> outcomes = importer.importFile(path);
    importer.commit();
    return outcomes.front().line();
}

QString summariesOf(const Invoice& inv) {
    QStringList parts;
    for (const VatSummary& s : inv.summaries)
        parts.append(QStringLiteral("%1 %2 %3")
                         .arg(s.nature.isEmpty() ? s.rate : s.rate + QLatin1Char(' ') + s.nature)
                         .arg(s.taxable, 0, 'f', 2)
                         .arg(s.tax, 0, 'f', 2));
    return parts.join(QStringLiteral("; "));
}

} // namespace

Q_DECLARE_METATYPE(Adjust)

class InvoiceIssueTest : public QObject {
    Q_OBJECT
private slots:
    void invoices_data();
    void invoices();
    void refusals_data();
    void refusals();
    void warnings_data();
    void warnings();
    void chargeabilityAndOrder_data();
    void chargeabilityAndOrder();
    void proposedChargeability();
    void repeatsNeedConfirming();
    void counterNeverReused_data();
    void counterNeverReused();
    void clientFoundByCodeElseByName();
    void pecOnlyWithoutACode_data();
    void pecOnlyWithoutACode();
    void linesWithDetails_data();
    void linesWithDetails();
};

void InvoiceIssueTest::invoices_data() {
    QTest::addColumn<QString>("due");
    QTest::addColumn<bool>("person");
    QTest::addColumn<QString>("code");
    QTest::addColumn<Adjust>("adjust");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("summaries");
    QTest::addColumn<QString>("extras"); // withholding, stamp duty, payment

    const Adjust none = [](Business&, IssueRequest&) {};
    QTest::newRow("ordinary 22%") << "1220,00" << false << "ABC1234" << none << "FPR12"
                                  << "TD01" << 1220.0 << "22.00 1000.00 220.00"
                                  << "pagamento MP05 1220.00 09/04/2026";
    QTest::newRow("three rates and a nature")
        << "122,00" << false << "ABC1234" << Adjust([](Business&, IssueRequest& r) {
               OutLine line;
               line.description = QStringLiteral("Materiale");
               for (auto [quantity, price, rate, nature] : {std::tuple{200, 5000, 1000, ""},
                                                            {300, 3333, 400, ""},
                                                            {100, 1001, 2200, ""},
                                                            {100, 2000, 0, "N4"}}) {
                   line.quantity = quantity;
                   line.unitPrice = price;
                   line.rate = rate;
                   line.nature = QString::fromLatin1(nature);
                   r.invoice.lines.push_back(line);
               }
           })
        << "FPR12"
        << "TD01" << 368.2
        << "22.00 110.01 24.20; 10.00 100.00 10.00; 4.00 99.99 4.00; 0.00 N4 "
           "20.00 0.00"
        << "pagamento MP05 368.20 09/04/2026";
    const Adjust flat = [](Business& b, IssueRequest&) {
        b.regime = QStringLiteral("RF19");
        b.rate.clear();
        b.nature = QStringLiteral("N2.2");
        b.natureWords = QStringLiteral("Operazione in franchigia da IVA, art. 1 c. 54-89 L. 190/2014");
        b.stamp = QStringLiteral("cliente");
    };
    QTest::newRow("flat rate, stamp duty charged") << "502,00" << false << "ABC1234" << flat << "FPR12"
                                                   << "TD01" << 502.0 << "0.00 N2.2 500.00 0.00; 0.00 N1 2.00 0.00"
                                                   << "bollo 2.00; pagamento MP05 502.00 09/04/2026";
    // A nature without VAT and who bears the stamp duty, as the business's defaults.
    const auto withoutVat = [](const char* nature, const char* stamp) {
        return Adjust([=](Business& b, IssueRequest&) {
            b.rate.clear();
            b.nature = QString::fromLatin1(nature);
            b.stamp = QString::fromLatin1(stamp);
        });
    };
    // The law makes it due whatever the older setting said; the business bears it.
    QTest::newRow("exempt, with the older setting no")
        << "500,00" << false << "ABC1234" << withoutVat("N4", "no") << "FPR12"
        << "TD01" << 500.0 << "0.00 N4 500.00 0.00"
        << "bollo 2.00; pagamento MP05 500.00 09/04/2026";
    QTest::newRow("margin scheme, no stamp duty")
        << "500,00" << false << "ABC1234" << withoutVat("N5", "cliente") << "FPR12"
        << "TD01" << 500.0 << "0.00 N5 500.00 0.00"
        << "pagamento MP05 500.00 09/04/2026";
    QTest::newRow("flat rate, stamp duty paid by the business")
        << "500,00" << false << "ABC1234" << Adjust([flat](Business& b, IssueRequest& r) {
               flat(b, r);
               b.stamp = QStringLiteral("si");
           })
        << "FPR12"
        << "TD01" << 500.0 << "0.00 N2.2 500.00 0.00"
        << "bollo 2.00; pagamento MP05 500.00 09/04/2026";
    QTest::newRow("professional fee with withholding")
        << "1220,00" << false << "ABC1234"
        << Adjust([](Business& b, IssueRequest&) { b.withholding = QStringLiteral("RT01:20:A"); }) << "FPR12"
        << "TD06" << 1220.0 << "22.00 1000.00 220.00"
        << "ritenuta 200.00; pagamento MP05 1020.00 09/04/2026";
    QTest::newRow("withholding on one line of two")
        << "2440,00" << false << "ABC1234" << Adjust([](Business& b, IssueRequest& r) {
               b.withholding = QStringLiteral("RT01:20:A");
               OutLine expenses;
               expenses.description = QStringLiteral("Spese di trasferta");
               expenses.unitPrice = 10000;
               expenses.rate = 2200;
               r.invoice.lines.push_back(expenses);
           })
        << "FPR12"
        << "TD06" << 2562.0 << "22.00 2100.00 462.00"
        << "ritenuta 400.00; pagamento MP05 2162.00 09/04/2026";
    QTest::newRow("credit note") << "-122,00" << false << "ABC1234" << Adjust([](Business&, IssueRequest& r) {
        r.invoice.linkedNumber = QStringLiteral("7/2026");
        r.invoice.linkedDate = QDate(2026, 2, 10);
    }) << "FPR12"
                                 << "TD04" << 122.0 << "22.00 100.00 22.00"
                                 << "";
    QTest::newRow("private person, codice fiscale only")
        << "61,00" << true << "0000000"
        << Adjust([](Business&, IssueRequest& r) { r.recipient.pec = QStringLiteral("mario.rossi@pec.it"); }) << "FPR12"
        << "TD01" << 61.0 << "22.00 50.00 11.00"
        << "pagamento MP05 61.00 09/04/2026";
    // The administration pays the VAT to the treasury itself: the payment is the taxable amount.
    QTest::newRow("public administration") << "244,00" << false << "UFXY12" << none << "FPA12"
                                           << "TD01" << 244.0 << "22.00 200.00 44.00"
                                           << "pagamento MP05 200.00 09/04/2026";
}

// Each invoice is written, passes the schema and the exchange system's arithmetic, is attached to its entry, and
// comes back as the same invoice when imported: by the client into another folder, and as "already there" here.
void InvoiceIssueTest::invoices() {
    QFETCH(QString, due);
    QFETCH(bool, person);
    QFETCH(QString, code);
    QFETCH(Adjust, adjust);
    test::TempFolder tmp;
    Business business = test::sampleBusiness();
    IssueRequest unused;
    adjust(business, unused);
    const Record card = person ? clientCard(kPerson, QString(), kPersonCode) : clientCard(kCompany, kCompanyVat, {});
    test::layIssuing(tmp, business, {card},
                     {receipt(QStringLiteral("15"), card.text(u"Cliente"), person ? kPersonCode : kCompanyVat, due)});
    IssueRequest r = requestFor(tmp, 1, {code, {}});
    adjust(business, r);
    r.updateTotal = true;

    const Issued issued = issueInvoice(tmp.folder(), r, kToday);
    QCOMPARE(QFileInfo(issued.path).fileName(), QStringLiteral("IT01234567897_00001.xml"));
    const QByteArray xml = tmp.read(QStringLiteral("Documenti_Allegati/IT01234567897_00001.xml"));
    // The file checked with the counter 00000, then given its counter, is the file made with it.
    QCOMPARE(xml, invoiceXml(r, QStringLiteral("00001")));
    QVERIFY(withProgressive(xml.left(xml.indexOf("</ProgressivoInvio>")), QStringLiteral("00002")).isEmpty());
    QString said;
    QCOMPARE(test::schemaVerdicts({issued.path}, &said).value_or(QList<bool>{false}), QList<bool>{true});
    QCOMPARE(test::fileArithmeticProblems(xml).join(u';'), QString());

    auto parsed = readInvoice(xml);
    QVERIFY(std::holds_alternative<InvoiceFile>(parsed));
    const InvoiceFile& file = std::get<InvoiceFile>(parsed);
    const Invoice& inv = file.invoices.front();
    QTEST(file.format, "format");
    QTEST(inv.type, "type");
    QTEST(inv.total, "total");
    QTEST(summariesOf(inv), "summaries");
    QStringList extras;
    if (inv.hasWithholding)
        extras.append(QStringLiteral("ritenuta %1").arg(inv.withholding, 0, 'f', 2));
    if (inv.hasStampDuty)
        extras.append(QStringLiteral("bollo %1").arg(inv.stampDuty, 0, 'f', 2));
    for (const Payment& p : inv.payments)
        extras.append(QStringLiteral("pagamento %1 %2 %3")
                          .arg(p.method)
                          .arg(p.amount, 0, 'f', 2)
                          .arg(p.due.toString(QStringLiteral("dd/MM/yyyy"))));
    QTEST(extras.join(QStringLiteral("; ")), "extras");
    QCOMPARE(inv.number, QStringLiteral("15"));
    QCOMPARE(inv.date, QDate(2026, 3, 10));

    // The entry names the file in its first free slot; the register lists it.
    const Record entry = readRecord(tmp.folder(), ArchiveKind::Incassi, 1);
    QCOMPARE(entry.text(u"File01"), QStringLiteral("IT01234567897_00001.xml"));
    QCOMPARE(entry.text(u"Desc01"), QStringLiteral("Fattura elettronica emessa"));
    // The due is what the client pays: the invoice's total less the withholding, which goes to the treasury.
    QFETCH(QString, type);
    QFETCH(double, total);
    const auto shown = [&](double amount) {
        return QString::number(type == QLatin1String("TD04") ? -amount : amount, 'f', 2)
            .replace(QLatin1Char('.'), QLatin1Char(','));
    };
    const QString shownTotal = shown(total);
    // The due is what comes to the seller: what the payment asks, or for a credit note the total.
    double collected = 0;
    for (const Payment& p : inv.payments)
        collected += p.amount;
    QCOMPARE(entry.text(u"Dovuto"), shown(inv.payments.empty() ? total : collected));
    const std::vector<IssuedInvoice> register_ = readIssued(tmp.folder());
    QCOMPARE(register_.size(), std::size_t(1));
    QCOMPARE(register_.front().entry, 1);
    QCOMPARE(register_.front().client, card.text(u"Cliente"));
    QCOMPARE(readRecipient(tmp.folder(), person ? kPersonCode : kCompanyVat)->code, code);

    // Imported by the client.
    if (!person) {
        test::TempFolder theirs;
        QCOMPARE(importedBy(theirs, issued.path),
                 issued.path + QStringLiteral("#1\tregistrata\tpagamenti\t1\tfornitori\t1\tnuova"));
        const Record payment = readRecord(theirs.folder(), ArchiveKind::Pagamenti, 1);
        QCOMPARE(payment.text(u"NumDoc"), QStringLiteral("15"));
        QCOMPARE(payment.text(u"DataDoc"), QStringLiteral("10/03/2026"));
        QCOMPARE(payment.text(u"Dovuto"), shownTotal);
        const Record supplier = readRecord(theirs.folder(), ArchiveKind::Fornitori, 1);
        QCOMPARE(supplier.text(u"Ditta"), QStringLiteral("Bottega Tallivo Srl"));
        QCOMPARE(supplier.text(u"PartitaIva"), QStringLiteral("01234567897"));
        QCOMPARE(supplier.text(u"IndirizzoRes"), QStringLiteral("Via dei Mille 12/A"));
        QCOMPARE(supplier.text(u"CapRes"), QStringLiteral("00184"));
    }
    // Imported back here, as the seller.
    InvoiceImporter back(tmp.folder(), {business.vat, {}, {}});
    const std::vector<InvoiceOutcome> again = back.importFile(issued.path);
    back.commit();
    QCOMPARE(again.front().line(), issued.path + QStringLiteral("#1\tgià presente\tincassi\t1"));
}

void InvoiceIssueTest::refusals_data() {
    QTest::addColumn<Adjust>("adjust");
    QTest::addColumn<QString>("card"); // the client's CAP
    QTest::addColumn<int>("attached");
    QTest::addColumn<QString>("reasons");

    QTest::newRow("business data missing") << Adjust([](Business& b, IssueRequest& r) {
        b.address.clear();
        b.town.clear();
        b.regime.clear();
        r.seller = b;
    }) << "20124" << 0
                                           << "Nei dati dell'azienda mancano: l'indirizzo della sede, il comune della "
                                              "sede, il regime fiscale.";
    QTest::newRow("client card without CAP") << Adjust([](Business&, IssueRequest&) {}) << "" << 0
                                             << "Nella scheda del cliente \"Officina Nord Srl\" mancano: il CAP.";
    QTest::newRow("no free attachment slot")
        << Adjust([](Business&, IssueRequest&) {}) << "20124" << 3 << kNoFreeSlotText;
    QTest::newRow("rate 0 without a nature") << Adjust([](Business&, IssueRequest& r) {
        r.invoice.lines.front().rate = 0;
        r.invoice.lines.front().inclusive.reset();
    }) << "20124" << 0
                                             << "Riga 1: con aliquota IVA 0 va indicata la natura dell'operazione (per "
                                                "esempio N2.2 o N4).";
    QTest::newRow("a nature with a rate, a date ahead, a number without digits")
        << Adjust([](Business&, IssueRequest& r) {
               r.invoice.lines.front().nature = QStringLiteral("N4");
               r.invoice.date = kToday.addDays(1);
               r.invoice.number = QStringLiteral("A/B");
           })
        << "20124" << 0
        << "Il numero della fattura deve contenere almeno una cifra.\nLa data della fattura (15/03/2026) non può "
           "essere successiva a oggi.\nRiga 1: la natura N4 si indica solo con aliquota IVA 0.";
    // What no check of the form sees, the schema refuses before the counter moves: never a file the exchange
    // system rejects.
    QTest::newRow("a value only the schema refuses") << Adjust([](Business&, IssueRequest& r) {
        // A free line of a trillion pieces: every check of the form passes, but its quantity has more digits than
        // the schema's type allows.
        OutLine free = r.invoice.lines.front();
        free.description = QStringLiteral("Omaggio");
        free.quantity = 100000000000000;
        free.unitPrice = 0;
        free.inclusive.reset();
        r.invoice.lines.push_back(free);
    }) << "20124" << 0 << kSchemaRefusedText;
    QTest::newRow("a unit, a discount and a delivery note out of bounds")
        << Adjust([](Business&, IssueRequest& r) {
               OutLine& line = r.invoice.lines.front();
               line.unit = QStringLiteral("confezioni da 6");
               line.discount = 10001;
               line.deliveryNumber = QStringLiteral("DDT n° 4");
               line.deliveryDate = QDate(2026, 3, 11);
           })
        << "20124" << 0
        << "Riga 1: l'unità di misura può avere al più 10 caratteri, senza lettere accentate.\n"
           "Riga 1: lo sconto deve essere una percentuale da 0 a 100.\n"
           "Riga 1: il numero del documento di trasporto può avere al più 20 caratteri, senza lettere accentate.\n"
           "Riga 1: il documento di trasporto (11/03/2026) non può essere successivo alla fattura (10/03/2026).\n"
           "Il totale del documento deve essere maggiore di zero.";
    QTest::newRow("a description and a code longer than the file holds")
        << Adjust([](Business&, IssueRequest& r) {
               r.invoice.lines.front().description = QString(1001, u'a');
               r.invoice.lines.front().code = QString(36, u'C');
           })
        << "20124" << 0
        << "Riga 1: la descrizione può avere al più 1000 caratteri.\nRiga 1: il codice può avere al più 35 caratteri.";
    QTest::newRow("a delivery note without its date")
        << Adjust([](Business&, IssueRequest& r) { r.invoice.lines.front().deliveryNumber = QStringLiteral("7"); })
        << "20124" << 0 << "Riga 1: del documento di trasporto vanno indicati numero e data.";
    QTest::newRow("a deferred invoice without a delivery note")
        << Adjust([](Business&, IssueRequest& r) { r.invoice.type = QStringLiteral("TD24"); }) << "20124" << 0
        << "Una fattura differita (TD24) indica il documento di trasporto (numero e data) delle merci consegnate: "
           "indicarlo almeno in una riga.";
    QTest::newRow("characters an invoice cannot hold")
        << Adjust([](Business&, IssueRequest& r) {
               r.buyer.name = QStringLiteral("Officina Nord™ Srl");
               r.invoice.causale = QStringLiteral("Intervento 🔧 del 9 marzo");
               r.invoice.lines.front().description = QStringLiteral("Consulenza™ 🔧");
               r.invoice.lines.front().code = QStringLiteral("CONS-01");
           })
        << "20124" << 0
        << "Il nome del cliente contiene caratteri che la fattura "
           "elettronica non può contenere (™): toglierli o sostituirli.\n"
           "La causale contiene caratteri che la fattura elettronica non "
           "può contenere (🔧): toglierli o sostituirli.\n"
           "Riga 1: la descrizione contiene caratteri che la fattura "
           "elettronica non può contenere (™ 🔧): toglierli o "
           "sostituirli.";
    // The business's own codes on the client's card: the same identifier on both sides.
    const auto oneself = [](const char* vat, const char* fiscalCode, const char* businessCode) {
        return Adjust([=](Business&, IssueRequest& r) {
            r.buyer.vat = QString::fromLatin1(vat);
            r.buyer.fiscalCode = QString::fromLatin1(fiscalCode);
            r.seller.fiscalCode = QString::fromLatin1(businessCode);
        });
    };
    QTest::newRow("the business's partita IVA")
        << oneself("01234567897", "", "") << "20124" << 0
        << "La scheda del cliente \"Officina Nord Srl\" ha come partita IVA 01234567897, quella dell'azienda: una "
           "fattura non si emette a sé stessi. Correggere la scheda del cliente.";
    QTest::newRow("the business's partita IVA as codice fiscale")
        << oneself("", "01234567897", "") << "20124" << 0
        << "La scheda del cliente \"Officina Nord Srl\" ha come codice fiscale 01234567897, quella dell'azienda: una "
           "fattura non si emette a sé stessi. Correggere la scheda del cliente.";
    QTest::newRow("the owner's codice fiscale")
        << oneself("", "RSSMRA85T10A562S", "RSSMRA85T10A562S") << "20124" << 0
        << "La scheda del cliente \"Officina Nord Srl\" ha come codice fiscale RSSMRA85T10A562S, quella "
           "dell'azienda: una fattura non si emette a sé stessi. Correggere la scheda del cliente.";
}

// A refused invoice is refused before anything is written: no counter moved, no file, no line, no entry changed.
void InvoiceIssueTest::refusals() {
    QFETCH(Adjust, adjust);
    QFETCH(QString, card);
    QFETCH(int, attached);
    test::TempFolder tmp;
    Record client = clientCard(kCompany, kCompanyVat, {});
    client.setText(u"CapRes", card);
    Record entry = receipt(QStringLiteral("15"), kCompany, kCompanyVat, QStringLiteral("1220,00"));
    for (int slot = 1; slot <= attached; ++slot)
        entry.setText(QStringLiteral("File0%1").arg(slot), QStringLiteral("allegato%1.pdf").arg(slot));
    test::layIssuing(tmp, test::sampleBusiness(), {client}, {entry});
    IssueRequest r = requestFor(tmp, 1, {QStringLiteral("ABC1234"), {}});
    Business b = r.seller;
    adjust(b, r);
    const QList<QByteArray> before = state(tmp);
    try {
        issueInvoice(tmp.folder(), r, kToday);
        QFAIL("issued");
    } catch (const IssueRefused& e) {
        QTEST(e.userText(), "reasons");
    }
    QCOMPARE(state(tmp), before);
}

void InvoiceIssueTest::warnings_data() {
    QTest::addColumn<Adjust>("adjust");
    QTest::addColumn<QString>("warnings");
    QTest::newRow("an ordinary invoice") << Adjust([](Business&, IssueRequest&) {}) << "";
    QTest::newRow("an export's nature for an Italian client")
        << Adjust([](Business&, IssueRequest& r) {
               r.invoice.lines.front().rate = 0;
               r.invoice.lines.front().nature = QStringLiteral("N3.1");
           })
        << "Riga 1: la natura N3.1 (Non imponibili - esportazioni) riguarda operazioni con l'estero, ma il cliente "
           "ha codici italiani.";
    QTest::newRow("reverse charge to a private person") << Adjust([](Business&, IssueRequest& r) {
        r.buyer.vat.clear();
        r.buyer.fiscalCode = kPersonCode;
        r.invoice.lines.front().rate = 0;
        r.invoice.lines.front().nature = QStringLiteral("N6.3");
    }) << "Riga 1: l'inversione contabile (N6.3) vale verso chi ha partita IVA, ma il cliente non ne ha una.";
    QTest::newRow("the foreign clients' code for an Italian client, VAT under the flat-rate regime")
        << Adjust([](Business&, IssueRequest& r) {
               r.recipient.code = QStringLiteral("XXXXXXX");
               r.seller.regime = QStringLiteral("RF19");
           })
        << "Riga 1: nel regime forfettario (RF19) la fattura non addebita l'IVA, ma la riga ha aliquota 22%.\n"
           "Il codice destinatario XXXXXXX è quello dei clienti esteri, ma il cliente ha codici italiani.";
}

// What looks amiss but may be meant is a warning, never a refusal.
void InvoiceIssueTest::warnings() {
    QFETCH(Adjust, adjust);
    test::TempFolder tmp;
    test::layIssuing(tmp, test::sampleBusiness(), {clientCard(kCompany, kCompanyVat, {})},
                     {receipt(QStringLiteral("15"), kCompany, kCompanyVat, QStringLiteral("1220,00"))});
    IssueRequest r = requestFor(tmp, 1, {QStringLiteral("ABC1234"), {}});
    Business b = r.seller;
    adjust(b, r);
    QTEST(issueWarnings(r).join(u'\n'), "warnings");
}

void InvoiceIssueTest::chargeabilityAndOrder_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<Adjust>("adjust");
    QTest::addColumn<QStringList>("written"); // what the file must hold
    QTest::addColumn<QStringList>("absent");  // and must not
    QTest::addColumn<QString>("due");
    QTest::newRow("an administration: split payment, its order with CIG and CUP")
        << "UFE1A2" << Adjust([](Business&, IssueRequest& r) {
               r.invoice.order = PublicOrder{QStringLiteral("ORD-7"), QDate(2026, 2, 20), false,
                                             QStringLiteral("Z1A2B3C4D5"), QStringLiteral("J31B12000150007")};
           })
        << QStringList{"<EsigibilitaIVA>S</EsigibilitaIVA>",
                       "<DatiOrdineAcquisto>",
                       "<IdDocumento>ORD-7</IdDocumento>",
                       "<Data>2026-02-20</Data>",
                       "<CodiceCUP>J31B12000150007</CodiceCUP>",
                       "<CodiceCIG>Z1A2B3C4D5</CodiceCIG>",
                       "<ImportoPagamento>1000.00</ImportoPagamento>"}
        << QStringList{"<DatiContratto>"} << "1000,00";
    QTest::newRow("an administration's contract, a fee with withholding: no split payment")
        << "UFE1A2" << Adjust([](Business& b, IssueRequest& r) {
               b.withholding = QStringLiteral("RT01:20:A");
               r.invoice.withholding = WithholdingSetting{QStringLiteral("RT01"), 2000, QStringLiteral("A")};
               r.invoice.lines.front().withholding = true;
               r.invoice.chargeability = kVatNow;
               r.invoice.order = PublicOrder{QStringLiteral("C-12"), {}, true, QStringLiteral("Z1A2B3C4D5"), {}};
           })
        << QStringList{"<DatiContratto>", "<IdDocumento>C-12</IdDocumento>",
                       "<ImportoPagamento>1020.00</ImportoPagamento>"}
        << QStringList{"<EsigibilitaIVA>", "<DatiOrdineAcquisto>"} << "1020,00";
    QTest::newRow("the cash-basis regime: deferred VAT")
        << "ABC1234" << Adjust([](Business&, IssueRequest& r) { r.invoice.chargeability = kVatDeferred; })
        << QStringList{"<EsigibilitaIVA>D</EsigibilitaIVA>", "<ImportoPagamento>1220.00</ImportoPagamento>"}
        << QStringList{"<DatiOrdineAcquisto>"} << "1220,00";
}

// Who pays the VAT and when, and the document an administration orders by: written as the schema wants them, with
// the entry's due what comes to the seller.
void InvoiceIssueTest::chargeabilityAndOrder() {
    QFETCH(QString, code);
    QFETCH(Adjust, adjust);
    test::TempFolder tmp;
    test::layIssuing(tmp, test::sampleBusiness(), {clientCard(kCompany, kCompanyVat, {})},
                     {receipt(QStringLiteral("15"), kCompany, kCompanyVat, QStringLiteral("1220,00"))});
    IssueRequest r = requestFor(tmp, 1, {code, {}});
    Business b = r.seller;
    adjust(b, r);
    r.updateTotal = true;
    const Issued issued = issueInvoice(tmp.folder(), r, kToday);
    QCOMPARE(test::schemaVerdicts({issued.path}).value_or(QList<bool>{false}), QList<bool>{true});
    QString xml = QString::fromUtf8(tmp.read(QStringLiteral("Documenti_Allegati/IT01234567897_00001.xml")));
    static const QRegularExpression between(QStringLiteral(">\\s+<"));
    xml.replace(between, QStringLiteral("><"));
    QFETCH(QStringList, written);
    for (const QString& w : written)
        QVERIFY2(xml.contains(w), qPrintable(w));
    QFETCH(QStringList, absent);
    for (const QString& a : absent)
        QVERIFY2(!xml.contains(a), qPrintable(a));
    QTEST(readRecord(tmp.folder(), ArchiveKind::Incassi, 1).text(u"Dovuto"), "due");
}

// The draft proposes split payment to an administration without a withholding, deferred VAT in the cash-basis
// regime, and otherwise VAT due at once.
void InvoiceIssueTest::proposedChargeability() {
    const Record entry = receipt(QStringLiteral("15"), kCompany, kCompanyVat, QStringLiteral("1220,00"));
    const Record card = clientCard(kCompany, kCompanyVat, {});
    Business business = test::sampleBusiness();
    const auto proposed = [&](const QString& code) {
        return draftRequest(business, entry, 1, card, Recipient{code, {}}).invoice.chargeability;
    };
    QCOMPARE(proposed(QStringLiteral("ABC1234")), kVatNow);
    QCOMPARE(proposed(QStringLiteral("UFE1A2")), kVatSplit);
    business.regime = QStringLiteral("RF17");
    QCOMPARE(proposed(QStringLiteral("ABC1234")), kVatDeferred);
    business.withholding = QStringLiteral("RT01:20:A");
    QCOMPARE(proposed(QStringLiteral("UFE1A2")), kVatDeferred);
}

// A number issued already that year, or a second invoice for one entry, is issued only when confirmed.
void InvoiceIssueTest::repeatsNeedConfirming() {
    test::TempFolder tmp;
    const Record card = clientCard(kCompany, kCompanyVat, {});
    test::layIssuing(tmp, test::sampleBusiness(), {card},
                     {receipt(QStringLiteral("15"), kCompany, kCompanyVat, QStringLiteral("100,00")),
                      receipt(QStringLiteral("15"), kCompany, kCompanyVat, QStringLiteral("200,00"))});
    issueInvoice(tmp.folder(), requestFor(tmp, 1, {QStringLiteral("ABC1234"), {}}), kToday);

    for (const auto& [entry, reason] :
         {std::pair{2, QStringLiteral("La fattura numero 15 del 2026 risulta già emessa (IT01234567897_00001.xml, "
                                      "cliente Officina Nord Srl).")},
          {1,
           QStringLiteral("Per questa scheda è già stata emessa la fattura elettronica IT01234567897_00001.xml.")}}) {
        IssueRequest r = requestFor(tmp, entry, {QStringLiteral("ABC1234"), {}});
        const QList<QByteArray> before = state(tmp);
        try {
            issueInvoice(tmp.folder(), r, kToday);
            QFAIL("issued without confirming");
        } catch (const IssueRefused& e) {
            QVERIFY(e.repeat());
            QCOMPARE(e.userText(), reason);
        }
        QCOMPARE(state(tmp), before);
        r.again = true;
        issueInvoice(tmp.folder(), r, kToday);
    }
    QCOMPARE(readIssued(tmp.folder()).size(), std::size_t(3));
    QCOMPARE(readRecord(tmp.folder(), ArchiveKind::Incassi, 1).text(u"File02"),
             QStringLiteral("IT01234567897_00003.xml"));
}

void InvoiceIssueTest::counterNeverReused_data() {
    QTest::addColumn<bool>("longRegister");
    QTest::addColumn<qint64>("limit");
    // The register of issued invoices is past the limit once the invoice's file is written.
    QTest::newRow("register") << true << qint64(0);
    // The entry's rewrite is cut short inside its record (the second entry spans bytes 2,373 to 4,746).
    QTest::newRow("entry torn") << false << qint64(4096);
}

// A failure after the counter moved leaves neither the file nor a line nor an entry naming it, nor a torn entry, and
// the counter goes on from where it was: a number the exchange system may have seen is never sent again.
void InvoiceIssueTest::counterNeverReused() {
    QFETCH(bool, longRegister);
    QFETCH(qint64, limit);
    test::TempFolder tmp;
    const Record card = clientCard(kCompany, kCompanyVat, {});
    test::layIssuing(tmp, test::sampleBusiness(), {card},
                     {receipt(QStringLiteral("14"), kCompany, kCompanyVat, QStringLiteral("50,00")),
                      receipt(QStringLiteral("15"), kCompany, kCompanyVat, QStringLiteral("100,00"))});
    // Lines of invoices whose files are gone: they count for nothing, and make the register long.
    QByteArray old;
    for (int i = 0; longRegister && i < 400; ++i)
        old += issuedLine(old, {QString::number(i), QDate(2025, 1, 1), kCompany, QStringLiteral("via.xml"), 1, {}});
    if (longRegister) {
        tmp.write(kIssuedFile, old);
        limit = old.size() / 2;
        QVERIFY(limit > 4096);
    }
    const QByteArray entries = tmp.read(QStringLiteral("Operazioni_Incassi.pro"));
    const IssueRequest r = requestFor(tmp, 2, {QStringLiteral("ABC1234"), {}});
    {
        const test::FileSizeLimit fileSizeLimit(limit);
        QVERIFY_THROWS_EXCEPTION(std::exception, issueInvoice(tmp.folder(), r, kToday));
    }
    QCOMPARE(readBusiness(tmp.folder())->counter, QStringLiteral("00001"));
    QCOMPARE(tmp.read(QStringLiteral("Operazioni_Incassi.pro")), entries);
    QCOMPARE(tmp.read(kIssuedFile), old);
    QCOMPARE(QDir(tmp.path(QStringLiteral("Documenti_Allegati"))).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(!batchjournal::pending(tmp.folder().dir()));

    // A name already taken among the attachments is passed over too.
    tmp.write(QStringLiteral("Documenti_Allegati/IT01234567897_00002.xml"), "altro");
    QCOMPARE(QFileInfo(issueInvoice(tmp.folder(), r, kToday).path).fileName(),
             QStringLiteral("IT01234567897_00003.xml"));
    QCOMPARE(tmp.read(QStringLiteral("Documenti_Allegati/IT01234567897_00002.xml")), QByteArray("altro"));
    QCOMPARE(readBusiness(tmp.folder())->counter, QStringLiteral("00003"));
    QCOMPARE(readIssued(tmp.folder()).size(), std::size_t(1));
}

void InvoiceIssueTest::clientFoundByCodeElseByName() {
    test::TempFolder tmp;
    Record byVat = clientCard(QStringLiteral("Officina Nord S.r.l."), kCompanyVat, {});
    Record byCode = clientCard(kPerson, {}, kPersonCode);
    Record byName = clientCard(QStringLiteral("Bar  Centrale"), {}, {});
    test::layIssuing(tmp, test::sampleBusiness(), {byName, byVat, byCode}, {});
    const auto found = [&](const QString& name, const QString& code) {
        const std::optional<ClientCard> c = findClient(tmp.folder(), receipt("1", name, code, "1,00"));
        return c ? c->number : 0;
    };
    QCOMPARE(found(kCompany, kCompanyVat), 2);
    QCOMPARE(found(QStringLiteral("Mario Rossi"), kPersonCode.toLower()), 3);
    QCOMPARE(found(QStringLiteral("bar centrale"), QStringLiteral("XXXXXX00X00X000X")), 1);
    QCOMPARE(found(QStringLiteral("Nessuno"), QString()), 0);
}

void InvoiceIssueTest::pecOnlyWithoutACode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("written");
    QTest::newRow("no code") << "0000000" << true;
    QTest::newRow("a private recipient code") << "ABC1234" << false;
    QTest::newRow("a public office code") << "UFE1A2" << false;
    QTest::newRow("a code given after the PEC was kept") << "M5UXCR1" << false;
}

// The exchange system delivers to a PEC only an invoice without a code: beside one the file names no PEC, the PEC
// stays kept for the client, and the user is told it is not used.
void InvoiceIssueTest::pecOnlyWithoutACode() {
    QFETCH(QString, code);
    QFETCH(bool, written);
    test::TempFolder tmp;
    test::layIssuing(tmp, test::sampleBusiness(), {clientCard(kCompany, kCompanyVat, {})},
                     {receipt(QStringLiteral("15"), kCompany, kCompanyVat, QStringLiteral("1220,00"))});
    const QString pec = QStringLiteral("officina@pec.it");
    writeRecipient(tmp.folder(), kCompanyVat, {kNoRecipientCode, pec});
    Recipient recipient = *readRecipient(tmp.folder(), kCompanyVat);
    recipient.code = code;
    const Issued issued = issueInvoice(tmp.folder(), requestFor(tmp, 1, recipient), kToday);
    QCOMPARE(test::schemaVerdicts({issued.path}).value_or(QList<bool>{false}), QList<bool>{true});
    const QByteArray xml = tmp.read(QStringLiteral("Documenti_Allegati/IT01234567897_00001.xml"));
    const InvoiceFile file = std::get<InvoiceFile>(readInvoice(xml));
    QCOMPARE(xml.contains("<PECDestinatario>officina@pec.it</PECDestinatario>"), written);
    QVERIFY(xml.contains("<CodiceDestinatario>" + code.toLatin1() + "</CodiceDestinatario>"));
    QCOMPARE(file.format, code.size() == 6 ? QStringLiteral("FPA12") : QStringLiteral("FPR12"));
    QCOMPARE(readRecipient(tmp.folder(), kCompanyVat)->pec, pec);
    QCOMPARE(readRecipient(tmp.folder(), kCompanyVat)->code, code);
    const std::optional<QString> note = unusedPecText(recipient);
    QCOMPARE(note.has_value(), !written);
    if (note)
        QCOMPARE(*note, QStringLiteral("La PEC officina@pec.it non è usata: il cliente ha il codice destinatario %1, "
                                       "al quale la fattura è recapitata (la PEC vale solo con 0000000).")
                            .arg(code));
}

void InvoiceIssueTest::linesWithDetails_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("lines"); // description, quantity, unit, unit price, discount, delivery note
    QTest::addColumn<QString>("written");   // description, unit, discount, total of each line
    QTest::addColumn<QString>("notes");     // each DatiDDT with the lines it covers

    QTest::newRow("units and discounts") << "TD01"
                                         << QStringList{"Viti|100|pz|0,12|10|", "Montaggio|2,5|h|40|12,5|",
                                                        "Cavo|3,3|m|1,99|33,33|", "Trasporto|1||15||"}
                                         << "Viti pz 10.00 10.80; Montaggio h 12.50 87.50; Cavo m 33.33 4.38; "
                                            "Trasporto - - 15.00"
                                         << "";
    QTest::newRow("deferred, two delivery notes")
        << "TD24"
        << QStringList{"Tondini|40|kg|2,50||D-11:02/03/2026", "Staffe|12|pz|4||D-12:09/03/2026",
                       "Rete|5|m2|8|5|D-11:02/03/2026", "Trasporto|1||30||"}
        << "Tondini kg - 100.00; Staffe pz - 48.00; Rete m2 5.00 38.00; Trasporto - - 30.00"
        << "D-11 02/03/2026 1,3; D-12 09/03/2026 2";
}

// Lines with a unit, a discount and a delivery note are written in the schema's order, keep the exchange system's
// arithmetic, and read back as they were written.
void InvoiceIssueTest::linesWithDetails() {
    QFETCH(QString, type);
    QFETCH(QStringList, lines);
    test::TempFolder tmp;
    const Record card = clientCard(kCompany, kCompanyVat, {});
    test::layIssuing(tmp, test::sampleBusiness(), {card},
                     {receipt(QStringLiteral("15"), kCompany, kCompanyVat, QStringLiteral("100,00"))});
    IssueRequest r = requestFor(tmp, 1, {QStringLiteral("ABC1234"), {}});
    r.invoice.type = type;
    r.invoice.lines.clear();
    int n = 0;
    for (const QString& spec : lines) {
        const QStringList f = spec.split(u'|');
        QStringList problems;
        const QString note = f[5];
        r.invoice.lines.push_back(lineFromTexts({f[0],
                                                 {},
                                                 f[1],
                                                 f[3],
                                                 QStringLiteral("22"),
                                                 false,
                                                 f[2],
                                                 f[4],
                                                 note.section(u':', 0, 0),
                                                 note.section(u':', 1)},
                                                ++n, nullptr, problems));
        QCOMPARE(problems, QStringList());
    }
    r.updateTotal = true;
    const Issued issued = issueInvoice(tmp.folder(), r, kToday);
    QCOMPARE(test::schemaVerdicts({issued.path}).value_or(QList<bool>{false}), QList<bool>{true});
    const QByteArray xml = tmp.read(QStringLiteral("Documenti_Allegati/") + QFileInfo(issued.path).fileName());
    QCOMPARE(test::fileArithmeticProblems(xml), QStringList());

    const auto document = readInvoiceDocument(xml);
    QVERIFY(std::holds_alternative<InvoiceDocument>(document));
    const InvoiceBody& body = std::get<InvoiceDocument>(document).bodies.front();
    QCOMPARE(body.type, type);
    QStringList written;
    for (const Line& l : body.lines)
        written.append(QStringLiteral("%1 %2 %3 %4")
                           .arg(l.description, l.unit.isEmpty() ? QStringLiteral("-") : l.unit,
                                l.discounts.empty()                               ? QStringLiteral("-")
                                : l.discounts.front().kind == QLatin1String("SC") ? l.discounts.front().percent->text
                                                                                  : QStringLiteral("?"),
                                l.total->text));
    QTEST(written.join(QStringLiteral("; ")), "written");
    QStringList notes;
    for (const DeliveryNote& d : body.deliveryNotes) {
        QStringList covered;
        for (int line : d.lines)
            covered.append(QString::number(line));
        notes.append(QStringLiteral("%1 %2 %3").arg(d.number, dateText(*d.date), covered.join(u',')));
    }
    QTEST(notes.join(QStringLiteral("; ")), "notes");

    // The client registers it as a purchase of the invoice's total; the entry's due became what it asks.
    test::TempFolder theirs;
    QCOMPARE(importedBy(theirs, issued.path),
             issued.path + QStringLiteral("#1\tregistrata\tpagamenti\t1\tfornitori\t1\tnuova"));
    const QString total = shownAmount(issued.totals.total);
    QCOMPARE(readRecord(theirs.folder(), ArchiveKind::Pagamenti, 1).text(u"Dovuto"), total);
    QCOMPARE(readRecord(tmp.folder(), ArchiveKind::Incassi, 1).text(u"Dovuto"), total);
}

TALLIVO_TEST_GUILESS_MAIN(InvoiceIssueTest)
#include "InvoiceIssueTest.moc"
