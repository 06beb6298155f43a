/*
 * Drives the CLI binary through issuing e-invoices end to end, together with the commands around
 * it. "azienda" validates and prints the business data. "emetti" writes an invoice for a receipt
 * entry into Documenti_Allegati, numbered by the business counter. "nota" adds a negative entry
 * and issues a credit note linked to an earlier invoice. Each test lays a temporary folder with a
 * business, client cards and entries, runs the command, then checks the exit code and messages,
 * the XML against the schema, and the entry. Written invoices are often imported back with
 * "fatture", either into a fresh folder as the client or into the same folder. The kill tests hold
 * a child at a named step, send a signal, and expect the next command to leave all or nothing of
 * the issue.
 */
#include "core/archive/BatchJournal.h"
#include "core/archive/RecordActions.h"
#include "core/fatturapa/InvoiceDocument.h"
#include "core/issuing/Business.h"
#include "core/issuing/IssuedRegister.h"
#include "core/issuing/OutgoingInvoice.h"
#include "core/issuing/Recipients.h"
#include "support/IssueFixture.h"
#include "support/PdfText.h"
#include "support/Schema.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>

using namespace tallivo;
using test::runProcess;

namespace {

// The client used by laySale, written on both its card and its receipt; kCompanyVat also serves as
// --mia-piva when a test imports as this client.
const QString kCompany = QStringLiteral("Officina Nord Srl");
const QString kCompanyVat = QStringLiteral("09876543217");

test::ProcessResult cli(const test::TempFolder& tmp, const QStringList& args) {
    return runProcess(QStringLiteral(TALLIVO_CLI), QStringList{QStringLiteral("--dir"), tmp.dir()} + args);
}

// Splits output into lines and drops empty ones, so the trailing newline adds no empty element to
// the comparisons.
QStringList lines(const QString& text) {
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A client's card with its seat abroad.
Record cardAbroad(const QString& name, const QString& code, const QString& address, const QString& postCode,
                  const QString& town, const QString& province) {
    // The card is made with no partita IVA and with code in the codice fiscale field, so a foreign
    // code such as DE123456789 travels there. An empty code leaves the card with no codes at all.
    Record card = test::clientCard(name, {}, code);
    card.setText(u"IndirizzoRes", address);
    card.setText(u"CapRes", postCode);
    card.setText(u"ComuneRes", town);
    card.setText(u"ProvRes", province);
    return card;
}

// The buyer's part of a written file.
QString buyerPart(const QString& xml) {
    // Returns the text from the opening CessionarioCommittente tag up to, but not including, its
    // closing tag, so checks on the buyer cannot match the seller's elements.
    const qsizetype from = xml.indexOf(QLatin1String("<CessionarioCommittente>"));
    return xml.mid(from, xml.indexOf(QLatin1String("</CessionarioCommittente>")) - from);
}

// A business, one client and one sale of 1220,00.
void laySale(const test::TempFolder& tmp) {
    // A single sale numbered "15" for 1220,00. With the sample business's VAT this splits into
    // 1000,00 taxable and 220,00 VAT, as the public-administration test's page and due show.
    test::layIssuing(tmp, test::sampleBusiness(), {test::clientCard(kCompany, kCompanyVat, {})},
                     {test::receipt(QStringLiteral("15"), kCompany, kCompanyVat, QStringLiteral("1220,00"))});
}

} // namespace

class IssueCliTest : public QObject {
    Q_OBJECT
private slots:
    void businessData();
    void issuedAndImportedBack();
    void refusalsNameEveryDatum();
    void withholdingLeavesWhatTheClientPays();
    void referenceFollowsTheNature_data();
    void referenceFollowsTheNature();
    void badUsage_data();
    void badUsage();
    void publicAdministration();
    void clientsAbroad();
    void killedIssueIsUndone_data();
    void killedIssueIsUndone();
    void creditNote();
    void killedCreditNoteIsUndone();
    void linesFromAFile();
};

// Every field has its option and is printed; a wrong value is named, exit 1, and nothing is written.
void IssueCliTest::businessData() {
    test::TempFolder tmp;
    // Sets every business field in one call, mixing lowercase codes, spaced IBAN and capitalised
    // words, to check how each is normalised when printed.
    auto r = cli(tmp, {"azienda",
                       "--piva",
                       "01234567897",
                       "--nome",
                       "Bottega Tallivo Srl",
                       "--indirizzo",
                       "Via dei Mille",
                       "--civico",
                       "12/A",
                       "--cap",
                       "00184",
                       "--comune",
                       "Roma",
                       "--provincia",
                       "rm",
                       "--regime",
                       "rf19",
                       "--natura",
                       "n2.2",
                       "--bollo",
                       "CLIENTE",
                       "--ritenuta",
                       "RT01:20:A",
                       "--pagamento",
                       "MP08",
                       "--iban",
                       "IT60 X054 2811 1010 0000 0123 456",
                       "--giorni",
                       "60",
                       "--email",
                       "info@bottega.it",
                       "--telefono",
                       "06123456",
                       "--liquidazione",
                       "Trimestrale"});
    QCOMPARE(r.exitCode, 0);
    const QStringList printed = lines(r.out);
    // Twenty-five printed lines, one per field, including fields set empty such as the rate and
    // the sending counter.
    QCOMPARE(printed.size(), 25);
    // The province, regime and nature come back in uppercase, the stamp-duty and settlement words
    // in lowercase, and the IBAN with its spaces removed.
    for (const char* line :
         {"Partita IVA: 01234567897", "Provincia: RM", "Regime fiscale: RF19", "Aliquota IVA: ", "Natura: N2.2",
          "Imposta di bollo: cliente", "Ritenuta: RT01:20:A", "IBAN: IT60X0542811101000000123456",
          "Giorni alla scadenza: 60", "Liquidazione IVA: trimestrale", "Progressivo invio: "})
        QVERIFY2(printed.contains(QString::fromUtf8(line)), line);
    // Printing with no options reproduces exactly what the setting call printed.
    QCOMPARE(cli(tmp, {"azienda"}).out, r.out);

    // The rate takes the nature's place.
    QVERIFY(lines(cli(tmp, {"azienda", "--aliquota", "10"}).out).contains(QStringLiteral("Natura: ")));

    const QByteArray before = tmp.read(einvoice::kBusinessFile);
    // Three bad values in one call: a 4-digit CAP, an IBAN whose check digits fail, and a
    // withholding type outside RT01–RT06.
    r = cli(tmp, {"azienda", "--cap", "0018", "--iban", "IT00X0542811101000000123456", "--ritenuta", "RT09:20:A"});
    QCOMPARE(r.exitCode, 1);
    // All three errors are reported in a fixed order (CAP, withholding, IBAN) that is not the
    // order of the options, and the file is left byte for byte unchanged.
    QCOMPARE(lines(r.err), (QStringList{"Il CAP della sede deve essere di 5 cifre.",
                                        "Tipo di ritenuta non valido: indicare un codice da RT01 a RT06 (RT01 persone "
                                        "fisiche, RT02 persone giuridiche).",
                                        "L'IBAN non è valido: controllare i caratteri."}));
    QCOMPARE(tmp.read(einvoice::kBusinessFile), before);
    // A rate and a nature together are a usage error (exit 2), not a bad value.
    QCOMPARE(cli(tmp, {"azienda", "--aliquota", "22", "--natura", "N4"}).exitCode, 2);

    // Whether the stamp duty is due is the law's; the setting says who bears it, and older files' values read as the
    // business bearing it.
    for (const char* older : {"si", "no"}) {
        // Writes an older file whose Bollo holds si or no; both are shown as the business bearing
        // the duty.
        tmp.write(einvoice::kBusinessFile, QByteArray("[Azienda]\nPartitaIva=01234567897\nBollo=") + older + "\n");
        QVERIFY(lines(cli(tmp, {"azienda"}).out).contains(QStringLiteral("Imposta di bollo: azienda")));
        // The same older words are refused as new input, with exit 1 and a message naming the two
        // accepted values.
        r = cli(tmp, {"azienda", "--bollo", older});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QStringLiteral("L'imposta di bollo va indicata con azienda (a suo carico) o cliente "
                                       "(addebitata al cliente): se è dovuta lo dice la legge, con operazioni esenti "
                                       "oltre 77,47 €.\n"));
    }
    // The accepted values are matched without regard to case.
    QVERIFY(
        lines(cli(tmp, {"azienda", "--bollo", "Azienda"}).out).contains(QStringLiteral("Imposta di bollo: azienda")));
    // An unknown option is a usage error.
    QCOMPARE(cli(tmp, {"azienda", "--colore", "blu"}).exitCode, 2);
}

// The file is written, valid, attached and printed; the client imports it as the same invoice, and the issuing
// folder finds it there already. A second invoice for the entry wants --di-nuovo.
void IssueCliTest::issuedAndImportedBack() {
    test::TempFolder tmp;
    laySale(tmp);
    // A PEC beside a code is kept for the client but not written: the exchange system delivers to the code.
    auto r = cli(tmp, {"emetti", "1", "--destinatario", "abc1234", "--pec", "officina@pec.it"});
    QCOMPARE(r.err, QStringLiteral("La PEC officina@pec.it non è usata: il cliente ha il codice destinatario ABC1234, "
                                   "al quale la fattura è recapitata (la PEC vale solo con 0000000).\n"));
    // The warning does not stop the issue: exit 0, and stdout holds only the new file's path,
    // numbered 00001.
    QCOMPARE(r.exitCode, 0);
    const QString path = tmp.path(QStringLiteral("Documenti_Allegati/IT01234567897_00001.xml"));
    QCOMPARE(r.out, path + QLatin1Char('\n'));
    // value_or({false}) turns a missing schema verdict into a failure rather than a pass.
    QCOMPARE(test::schemaVerdicts({path}).value_or(QList<bool>{false}), QList<bool>{true});
    QVERIFY(!tmp.read(QStringLiteral("Documenti_Allegati/IT01234567897_00001.xml")).contains("PECDestinatario"));
    // The PEC is kept in the stored recipient data even though the file leaves it out.
    QCOMPARE(einvoice::readRecipient(tmp.folder(), kCompanyVat)->pec, QStringLiteral("officina@pec.it"));
    QVERIFY(
        cli(tmp, {"show", "incassi", "1"}).out.contains(QStringLiteral("\"Desc01\": \"Fattura elettronica emessa\"")));

    test::TempFolder theirs;
    // A fresh folder with the client's own partita IVA as --mia-piva reads the file as a purchase:
    // a payment entry and a new supplier card.
    r = cli(theirs, {"fatture", "--mia-piva", kCompanyVat, path});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, path + QStringLiteral("#1\tregistrata\tpagamenti\t1\tfornitori\t1\tnuova\n"));
    const QString payment = cli(theirs, {"show", "pagamenti", "1"}).out;
    // The payment carries the sale's number, its date and the full total of 1220,00.
    for (const char* field : {"\"NumDoc\": \"15\"", "\"DataDoc\": \"10/03/2026\"", "\"Dovuto\": \"1220,00\""})
        QVERIFY2(payment.contains(QLatin1String(field)), qPrintable(payment));
    const QString supplier = cli(theirs, {"show", "fornitori", "1"}).out;
    for (const char* field :
         {"\"Ditta\": \"Bottega Tallivo Srl\"", "\"PartitaIva\": \"01234567897\"", "\"ComuneRes\": \"Roma\""})
        QVERIFY2(supplier.contains(QLatin1String(field)), qPrintable(supplier));

    // Importing the issued file back into the issuing folder finds entry 1 of incassi instead of
    // registering it again.
    r = cli(tmp, {"fatture", path});
    QCOMPARE(r.out, path + QStringLiteral("#1\tgià presente\tincassi\t1\n"));

    // The recipient is kept; the same entry again is refused until confirmed.
    r = cli(tmp, {"emetti", "1"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("Per questa scheda è già stata emessa la fattura elettronica "
                                   "IT01234567897_00001.xml. Per emetterla comunque: --di-nuovo.\n"));
    r = cli(tmp, {"emetti", "1", "--di-nuovo"});
    QCOMPARE(r.exitCode, 0);
    // The counter has moved on, so the reissue gets file 00002.
    QCOMPARE(r.out, tmp.path(QStringLiteral("Documenti_Allegati/IT01234567897_00002.xml\n")));
}

// Without questions, every datum missing or wrong is named at once, and nothing is written.
void IssueCliTest::refusalsNameEveryDatum() {
    test::TempFolder tmp;
    // The sample business with its address and regime cleared. No client card is laid, and the
    // receipt number "A/B" contains no digit.
    einvoice::Business b = test::sampleBusiness();
    b.address.clear();
    b.regime.clear();
    test::layIssuing(tmp, b, {}, {test::receipt(QStringLiteral("A/B"), kCompany, kCompanyVat, "1220,00")});
    auto r = cli(tmp, {"emetti", "1", "--aliquota", "21"});
    QCOMPARE(r.exitCode, 1);
    // Five independent faults reported together: the missing card, the rate 21, the two business
    // fields, the missing destination code and the digitless number.
    QCOMPARE(
        lines(r.err),
        (QStringList{"Il cliente \"Officina Nord Srl\" (codice fiscale 09876543217) non è nell'anagrafica clienti: "
                     "per emettere la fattura inserirne la scheda con indirizzo, CAP, comune e partita IVA o "
                     "codice fiscale.",
                     "L'aliquota IVA deve essere 22, 10, 5 o 4.",
                     "Nei dati dell'azienda mancano: l'indirizzo della sede, il regime fiscale.",
                     "Manca il codice destinatario del cliente (0000000 se il cliente non ne ha uno).",
                     "Il numero della fattura deve contenere almeno una cifra."}));
    QCOMPARE(r.out, QString());
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral("Documenti_Allegati"))));
    // The counter is still empty, so a refused issue consumes no invoice number.
    QCOMPARE(einvoice::readBusiness(tmp.folder())->counter, QString());

    // A client's card carrying the business's own partita IVA.
    test::TempFolder own;
    const QString vat = test::sampleBusiness().vat;
    // The client's card and receipt both carry the business's own partita IVA.
    test::layIssuing(own, test::sampleBusiness(), {test::clientCard(kCompany, vat, {})},
                     {test::receipt(QStringLiteral("15"), kCompany, vat, "1220,00")});
    r = cli(own, {"emetti", "1", "--destinatario", "0000000"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("La scheda del cliente \"Officina Nord Srl\" ha come partita IVA 01234567897, "
                                   "quella dell'azienda: una fattura non si emette a sé stessi. Correggere la scheda "
                                   "del cliente.\n"));
    QVERIFY(!QFileInfo::exists(own.path(QStringLiteral("Documenti_Allegati"))));

    // A trademark sign the entry keeps, and the file could only write as "?".
    test::TempFolder sign;
    Record entry = test::receipt(QStringLiteral("15"), kCompany, kCompanyVat, "1220,00");
    // A description with ™ is refused per line, naming the character, and writes no file.
    entry.setText(u"Servizi", QStringLiteral("Licenza Tallivo™"));
    test::layIssuing(sign, test::sampleBusiness(), {test::clientCard(kCompany, kCompanyVat, {})}, {entry});
    r = cli(sign, {"emetti", "1", "--destinatario", "0000000"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("Riga 1: la descrizione contiene caratteri che la fattura elettronica non può "
                                   "contenere (™): toglierli o sostituirli.\n"));
    QVERIFY(!QFileInfo::exists(sign.path(QStringLiteral("Documenti_Allegati"))));
}

// A professional's fee: the entry's due becomes what the client pays, the withholding being paid to the treasury,
// and its balance clears once that is paid.
void IssueCliTest::withholdingLeavesWhatTheClientPays() {
    test::TempFolder tmp;
    einvoice::Business b = test::sampleBusiness();
    // RT01 with 20 as the rate: on the sale of 1000,00 taxable plus 220,00 VAT, the withholding is
    // 200,00, so the client pays 1220,00 − 200,00 = 1020,00.
    b.withholding = QStringLiteral("RT01:20:A");
    test::layIssuing(tmp, b, {test::clientCard(kCompany, kCompanyVat, {})},
                     {test::receipt(QStringLiteral("15"), kCompany, kCompanyVat, QStringLiteral("1220,00"))});
    const auto r = cli(tmp, {"emetti", "1", "--destinatario", "0000000"});
    QCOMPARE(r.exitCode, 0);
    // The change of the entry's due is announced on stderr, next to the path on stdout.
    QCOMPARE(r.err, QStringLiteral("Totale dovuto della scheda 1 aggiornato a 1020,00, il netto a pagare della "
                                   "fattura (il totale 1220,00 meno la ritenuta).\n"));
    QCOMPARE(test::schemaVerdicts({r.out.trimmed()}).value_or(QList<bool>{false}), QList<bool>{true});
    const QString entry = cli(tmp, {"show", "incassi", "1"}).out;
    // The balance follows the new due, since nothing has been paid yet.
    for (const char* field : {"\"Dovuto\": \"1020,00\"", "\"Saldo\": \"1020,00\""})
        QVERIFY2(entry.contains(QLatin1String(field)), qPrintable(entry));
}

void IssueCliTest::referenceFollowsTheNature_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("nature");
    QTest::addColumn<QString>("reference");
    // The business's own words for its nature; only the first two rows expect them written.
    const QString flatRate = QStringLiteral("Operazione in franchigia da IVA, art. 1 c. 54-89 L. 190/2014");
    QTest::newRow("the business's nature") << QStringList{} << "N2.2" << flatRate;
    QTest::newRow("the same nature given") << QStringList{"--natura", "n2.2"} << "N2.2" << flatRate;
    // Another nature gets its own standard wording, not the business's.
    QTest::newRow("another nature") << QStringList{"--natura", "N4"} << "N4"
                                    << "Esenti";
    // A sub-coded nature is matched in full, not by its N3 prefix.
    QTest::newRow("a nature with its sub-code") << QStringList{"--natura", "N3.5"} << "N3.5"
                                                << "Non imponibili - a seguito di dichiarazioni d'intento";
    // With a rate, neither element is written, and the regex yields an empty capture, the expected
    // "".
    QTest::newRow("a rate") << QStringList{"--aliquota", "22"} << ""
                            << "";
}

// The legal reference written beside a nature's summary is the business's own only for the business's nature;
// any other nature takes its own words.
void IssueCliTest::referenceFollowsTheNature() {
    QFETCH(QStringList, options);
    test::TempFolder tmp;
    einvoice::Business b = test::sampleBusiness();
    // The rate is cleared so that, with no option, the business's nature N2.2 applies.
    b.rate.clear();
    b.nature = QStringLiteral("N2.2");
    b.natureWords = QStringLiteral("Operazione in franchigia da IVA, art. 1 c. 54-89 L. 190/2014");
    test::layIssuing(tmp, b, {test::clientCard(kCompany, kCompanyVat, {})},
                     {test::receipt(QStringLiteral("15"), kCompany, kCompanyVat, QStringLiteral("50,00"))});
    const auto r = cli(tmp, QStringList{"emetti", "1", "--destinatario", "0000000"} + options);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    const QString path = r.out.trimmed();
    QCOMPARE(test::schemaVerdicts({path}).value_or(QList<bool>{false}), QList<bool>{true});
    const QString xml = QString::fromUtf8(tmp.read(QStringLiteral("Documenti_Allegati/IT01234567897_00001.xml")));
    // Returns the text of the first element with that name, or an empty string when none exists.
    const auto element = [&](const char* name) {
        const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(QLatin1String(name)));
        return re.match(xml).captured(1);
    };
    QTEST(element("Natura"), "nature");
    QTEST(element("RiferimentoNormativo"), "reference");
}

void IssueCliTest::badUsage_data() {
    QTest::addColumn<QStringList>("args");
    // Each row is a usage error and must exit 2 without creating Documenti_Allegati. laySale lays
    // one entry, so "2" is out of range.
    QTest::newRow("no entry") << QStringList{"emetti"};
    QTest::newRow("entry out of range") << QStringList{"emetti", "2"};
    QTest::newRow("unknown type") << QStringList{"emetti", "1", "--tipo", "TD99"};
    // --collegata given with only a number and no date.
    QTest::newRow("linked invoice without a date") << QStringList{"emetti", "1", "--collegata", "7/2026"};
    QTest::newRow("rate and nature") << QStringList{"emetti", "1", "--aliquota", "22", "--natura", "N4"};
    QTest::newRow("stray argument") << QStringList{"emetti", "1", "2"};
    QTest::newRow("option without its value") << QStringList{"emetti", "1", "--destinatario"};
    QTest::newRow("unknown chargeability") << QStringList{"emetti", "1", "--esigibilita", "X"};
    // A CIG without --ordine; the two rows after it give an option's name with no value, and an
    // order with no date.
    QTest::newRow("a CIG without its order") << QStringList{"emetti", "1", "--cig", "Z1A2B3C4D5"};
    QTest::newRow("an order without a date") << QStringList{"emetti", "1", "--ordine", "ORD-7"};
}

// An administration's invoice from the terminal: split payment proposed, the order with its CIG and CUP, the
// entry's due the taxable amount. What looks amiss is said as a warning, the invoice issued all the same; what the
// exchange system rejects is refused.
void IssueCliTest::publicAdministration() {
    test::TempFolder tmp;
    laySale(tmp);
    // A six-character destination code selects the administration's treatment, including split
    // payment, without any option asking for it.
    const auto r = cli(tmp, {"emetti", "1", "--cup", "J31B12000150007", "--destinatario", "UFE1A2", "--ordine",
                             "ORD-7:20/02/2026", "--cig", "z1a2b3c4d5"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(test::schemaVerdicts({r.out.trimmed()}).value_or(QList<bool>{false}), QList<bool>{true});
    const QString xml = QString::fromUtf8(tmp.read(QStringLiteral("Documenti_Allegati/IT01234567897_00001.xml")));
    // The lowercase CIG is written in uppercase; the order number is written without the date it
    // was given with.
    for (const char* written : {"<EsigibilitaIVA>S</EsigibilitaIVA>", "<CodiceCIG>Z1A2B3C4D5</CodiceCIG>",
                                "<CodiceCUP>J31B12000150007</CodiceCUP>", "<IdDocumento>ORD-7</IdDocumento>"})
        QVERIFY2(xml.contains(QLatin1String(written)), written);
    // The due becomes the taxable 1000,00, since the 220,00 of VAT is paid by the administration
    // itself.
    QVERIFY(cli(tmp, {"show", "incassi", "1"}).out.contains(QLatin1String("\"Dovuto\": \"1000,00\"")));
    // Its page names the office and nets the VAT the administration pays itself.
    QCOMPARE(cli(tmp, {"pdf", "fattura", r.out.trimmed(), "--out", tmp.path(QStringLiteral("pa.pdf"))}).exitCode, 0);
    // The PDF page shows the VAT as −220,00 and the net to pay as 1.000,00.
    const QString page = test::pdfReadingText(tmp.path(QStringLiteral("pa.pdf")));
    for (const char* shown :
         {"Codice ufficio della pubblica amministrazione: UFE1A2", "Scissione dei pagamenti",
          "IVA in scissione dei pagamenti, versata dal committente", "-220,00", "Netto a pagare (EUR)", "1.000,00"})
        QVERIFY2(page.contains(QString::fromUtf8(shown)), shown);

    test::TempFolder warned;
    laySale(warned);
    // An export nature for a client with Italian codes only produces a warning; the invoice is
    // still issued with exit 0.
    const auto exported = cli(warned, {"emetti", "1", "--natura", "N3.1", "--destinatario", "ABC1234"});
    QCOMPARE(exported.exitCode, 0);
    QVERIFY2(
        exported.err.contains(QStringLiteral("Avviso: Riga 1: la natura N3.1 (Non imponibili - esportazioni) "
                                             "riguarda operazioni con l'estero, ma il cliente ha codici italiani.")),
        qPrintable(exported.err));
    // The foreign clients' code for an Italian client: the exchange system rejects the file (00313), so none is
    // written.
    test::TempFolder other;
    laySale(other);
    // The foreign-client code for an Italian client is refused with exit 1, so no attachments
    // folder appears.
    const auto refused = cli(other, {"emetti", "1", "--destinatario", "XXXXXXX"});
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.err, QStringLiteral("Il codice destinatario XXXXXXX si usa solo per i clienti esteri, ma il "
                                         "cliente ha codici italiani: indicare il suo codice destinatario, o "
                                         "0000000.\n"));
    QVERIFY(!QFileInfo::exists(other.path(QStringLiteral("Documenti_Allegati"))));
}

void IssueCliTest::badUsage() {
    QFETCH(QStringList, args);
    test::TempFolder tmp;
    laySale(tmp);
    const auto r = cli(tmp, args);
    // Exit 2 for every row, and no file is written.
    QCOMPARE(r.exitCode, 2);
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral("Documenti_Allegati"))));
}

// Killed while the register of issued invoices is written, after the invoice's file: the next access takes the
// file away again, the entry and the register are as they were, and the counter is not used again.
// A German client typed with its prefix in the card's codice fiscale field, an Austrian one whose card has no codes
// given by --paese and --id-estero the first time and kept for the next: each file carries the country and the
// identifier, no Italian code, the CAP 00000 with the town abroad and no province, XXXXXXX and the nature of the
// operation, is valid for the schema and is read back by the import as the invoice of its entry. The Italian checks
// of the CAP and the province are not the Austrian's.
void IssueCliTest::clientsAbroad() {
    test::TempFolder tmp;
    const QString german = QStringLiteral("Kunde GmbH"), austrian = QStringLiteral("Wiener Werkstatt KG");
    // The German card holds DE123456789 as its code. The Austrian card has no code and a province
    // W, which must not be checked as Italian. Entries 2 and 3 both belong to the Austrian client.
    test::layIssuing(
        tmp, test::sampleBusiness(),
        {cardAbroad(german, "DE123456789", QStringLiteral("Hauptstraße 5"), "10115", "Berlin", {}),
         cardAbroad(austrian, {}, QStringLiteral("Ringstraße 1"), "1010", "Wien", "W")},
        {test::receipt(QStringLiteral("21"), german, QStringLiteral("DE123456789"), QStringLiteral("1000,00")),
         test::receipt(QStringLiteral("22"), austrian, QStringLiteral("ATU12345678"), QStringLiteral("800,00")),
         test::receipt(QStringLiteral("23"), austrian, QStringLiteral("ATU12345678"), QStringLiteral("100,00"))});

    // Only the nature is given; the foreign code, the recipient and the address are derived from
    // the card.
    auto r = cli(tmp, {"emetti", "1", "--natura", "N3.2"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    const QString first = r.out.trimmed();
    QString xml = QString::fromUtf8(tmp.read(QStringLiteral("Documenti_Allegati/IT01234567897_00001.xml")));
    QString buyer = buyerPart(xml);
    // The code is split into country DE and identifier 123456789. The CAP becomes 00000 and the
    // postcode moves in front of the town.
    for (const char* written : {"<IdPaese>DE</IdPaese>", "<IdCodice>123456789</IdCodice>", "<CAP>00000</CAP>",
                                "<Comune>10115 Berlin</Comune>", "<Nazione>DE</Nazione>"})
        QVERIFY2(buyer.contains(QString::fromUtf8(written)), written);
    QVERIFY(!buyer.contains(QLatin1String("CodiceFiscale")) && !buyer.contains(QLatin1String("Provincia")));
    for (const char* written : {"<CodiceDestinatario>XXXXXXX</CodiceDestinatario>", "<Natura>N3.2</Natura>",
                                "<ImportoTotaleDocumento>1000.00</ImportoTotaleDocumento>"})
        QVERIFY2(xml.contains(QLatin1String(written)), written);
    // No stamp-duty block is written for this N3.2 sale of 1000,00.
    QVERIFY(!xml.contains(QLatin1String("DatiBollo")));

    // The Austrian card has no codes: the country and identifier are asked, and checked by the country's format.
    r = cli(tmp, {"emetti", "2"});
    QCOMPARE(r.exitCode, 1);
    // A card with no codes and no options names what is missing, including the foreign
    // alternative.
    QCOMPARE(r.err, QStringLiteral(
                        "Nella scheda del cliente \"Wiener Werkstatt KG\" mancano: la partita IVA o il codice fiscale "
                        "(per un cliente estero il paese e l'identificativo fiscale).\n"));
    // AT with 8 digits lacks the U the Austrian format wants, so the command is refused with the
    // expected shape.
    r = cli(tmp, {"emetti", "2", "--paese", "AT", "--id-estero", "12345678"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("La partita IVA AT12345678 del cliente non ha il formato del suo paese: dopo AT, U "
                                   "seguita da 8 cifre.\n"));
    // --paese without --id-estero is a usage error.
    QCOMPARE(cli(tmp, {"emetti", "2", "--paese", "AT"}).exitCode, 2);
    // Lowercase country and identifier are accepted and uppercased, and the options may come in
    // either order.
    r = cli(tmp, {"emetti", "2", "--id-estero", "u12345678", "--paese", "at"});
    QCOMPARE(r.exitCode, 0);
    // With no nature given for this client, N2.1 is chosen and announced on stderr.
    QVERIFY2(r.err.startsWith(QStringLiteral("Cliente estero (AT): natura N2.1, servizi a un'impresa estera")),
             qPrintable(r.err));
    const QString second = r.out.trimmed();
    // The next invoice finds the client abroad kept with its recipient.
    r = cli(tmp, {"emetti", "3"});
    QCOMPARE(r.exitCode, 0);
    const QString third = r.out.trimmed();
    for (const QString& path : {second, third}) {
        xml = QString::fromUtf8(tmp.read(QStringLiteral("Documenti_Allegati/") + QFileInfo(path).fileName()));
        buyer = buyerPart(xml);
        for (const char* written : {"<IdPaese>AT</IdPaese>", "<IdCodice>U12345678</IdCodice>", "<CAP>00000</CAP>",
                                    "<Comune>1010 Wien</Comune>", "<Nazione>AT</Nazione>"})
            QVERIFY2(buyer.contains(QString::fromUtf8(written)), written);
        QVERIFY(!buyer.contains(QLatin1String("Provincia")));
        for (const char* written : {"<CodiceDestinatario>XXXXXXX</CodiceDestinatario>", "<Natura>N2.1</Natura>"})
            QVERIFY2(xml.contains(QLatin1String(written)), written);
    }
    // The stored recipient for the Austrian client carries the uppercased identifier.
    QCOMPARE(einvoice::readRecipient(tmp.folder(), QStringLiteral("CLIENTE WIENER WERKSTATT KG"))->foreignId,
             QStringLiteral("U12345678"));

    QCOMPARE(test::schemaVerdicts({first, second, third}).value_or(QList<bool>{}), (QList<bool>{true, true, true}));
    // Importing all three back into the issuing folder matches each to its own entry, 1, 2 and 3.
    r = cli(tmp, {"fatture", first, second, third});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, first + QStringLiteral("#1\tgià presente\tincassi\t1\n") + second +
                        QStringLiteral("#1\tgià presente\tincassi\t2\n") + third +
                        QStringLiteral("#1\tgià presente\tincassi\t3\n"));

    // Another installation of the business reads the client abroad into a card that issues to it again.
    test::TempFolder other;
    // A second folder importing as the business rebuilds the client card from the file.
    QCOMPARE(cli(other, {"fatture", "--mia-piva", "01234567897", first}).exitCode, 0);
    const QString client = cli(other, {"show", "clienti", "1"}).out;
    QVERIFY2(client.contains(QLatin1String("\"CodFisc\": \"DE123456789\"")), qPrintable(client));
    // The rebuilt card's DE code yields country DE again, so that folder could issue to this
    // client.
    QCOMPARE(einvoice::buyerOf(readRecord(other.folder(), ArchiveKind::Clienti, 1)).country, QStringLiteral("DE"));

    // A card with its own codes takes no country from the command line.
    r = cli(tmp, {"emetti", "1", "--di-nuovo", "--paese", "FR", "--id-estero", "XX999999999"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("Il cliente \"Kunde GmbH\" ha già nella scheda il codice DE123456789: --paese e "
                                   "--id-estero valgono per un cliente senza codici.\n"));
}

void IssueCliTest::killedIssueIsUndone_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("stands");
    // Steps up to the entry rewrite expect the issue undone; after the commit mark it stands. Each
    // side is tried with SIGKILL and with a catchable signal.
    QTest::newRow("invoice written, kill") << "batch-file" << SIGKILL << false;
    QTest::newRow("invoice written, interrupt") << "batch-file" << SIGINT << false;
    QTest::newRow("register line, kill") << "batch-register" << SIGKILL << false;
    QTest::newRow("register line, term") << "batch-register" << SIGTERM << false;
    QTest::newRow("entry rewritten, kill") << "append" << SIGKILL << false;
    QTest::newRow("entry rewritten, hangup") << "append" << SIGHUP << false;
    QTest::newRow("committed, kill") << "batch-committed" << SIGKILL << true;
    QTest::newRow("committed, term") << "batch-committed" << SIGTERM << true;
}

// Killed or stopped by a signal anywhere, an issue leaves after the next access its invoice, its register line and
// its entry all standing (past its commit mark) or none of them (before it), no temporary file, no journal, and a
// counter that is never handed out again.
void IssueCliTest::killedIssueIsUndone() {
    QFETCH(QString, step);
    QFETCH(int, signal);
    QFETCH(bool, stands);
    test::TempFolder tmp;
    laySale(tmp);
    QCOMPARE(cli(tmp, {"backup"}).exitCode, 0); // the day's backup made: its files are not among the outputs below
    const QByteArray entry = tmp.read(QStringLiteral("Operazioni_Incassi.pro"));
    QProcess child;
    // startHeld returns with the child stopped at step; the invoice file already exists at every
    // step listed.
    QVERIFY(test::startHeld(child, QStringLiteral(TALLIVO_CLI),
                            {"--dir", tmp.dir(), "emetti", "1", "--destinatario", "0000000"}, step));
    QVERIFY(QFileInfo::exists(tmp.path(QStringLiteral("Documenti_Allegati/IT01234567897_00001.xml"))));
    QVERIFY(::kill(pid_t(child.processId()), signal) == 0);
    QVERIFY(child.waitForFinished(60000));

    // Counting incassi is the next access that completes or undoes the issue; in both cases the
    // sale remains the only entry.
    QCOMPARE(cli(tmp, {"count", "incassi"}).out, QStringLiteral("1\n"));
    // No batch journal is pending and no import journal is left, whichever way it ended.
    QVERIFY(!batchjournal::pending(tmp.folder().dir()));
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral("Operazioni_Incassi.pro.import"))));
    const QStringList files =
        QDir(tmp.path(QStringLiteral("Documenti_Allegati"))).entryList(QDir::Files | QDir::Hidden);
    if (stands) {
        QCOMPARE(files, QStringList{QStringLiteral("IT01234567897_00001.xml")});
        QVERIFY(
            cli(tmp, {"show", "incassi", "1"}).out.contains(QStringLiteral("\"File01\": \"IT01234567897_00001.xml\"")));
        // The register's last line names the file and entry 1 and ends with CRLF.
        QVERIFY(tmp.read(QStringLiteral("FattureEmesse.csv")).endsWith("IT01234567897_00001.xml,1\r\n"));
        // A standing issue counts as done, so issuing again without --di-nuovo is refused.
        QCOMPARE(cli(tmp, {"emetti", "1"}).exitCode, 1);
    } else {
        QCOMPARE(files, QStringList());
        // The undone issue restores the entry exactly and leaves no register file at all.
        QCOMPARE(tmp.read(QStringLiteral("Operazioni_Incassi.pro")), entry);
        QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral("FattureEmesse.csv"))));
    }
    const auto r = cli(tmp, {"emetti", "1", "--di-nuovo"});
    QCOMPARE(r.exitCode, 0);
    // In both cases the next number is 00002: the counter spent by the interrupted issue is not
    // handed out again.
    QCOMPARE(r.out, tmp.path(QStringLiteral("Documenti_Allegati/IT01234567897_00002.xml\n")));
}

// "nota N" adds a new entry with the negative due and issues its credit note, linked to the invoice of entry N, and
// prints both; an entry without an invoice is refused and nothing is added.
void IssueCliTest::creditNote() {
    test::TempFolder tmp;
    // Two sales; only the first is issued, to ABC1234, so entry 2 has no invoice.
    test::layIssuing(tmp, test::sampleBusiness(), {test::clientCard(kCompany, kCompanyVat, {})},
                     {test::receipt(QStringLiteral("15"), kCompany, kCompanyVat, QStringLiteral("1220,00")),
                      test::receipt(QStringLiteral("16"), kCompany, kCompanyVat, QStringLiteral("100,00"))});
    QCOMPARE(cli(tmp, {"emetti", "1", "--destinatario", "ABC1234"}).exitCode, 0);
    const QByteArray entries = tmp.read(QStringLiteral("Operazioni_Incassi.pro"));
    auto r = cli(tmp, {"nota", "2"});
    // A note on an entry with no invoice of its own is refused, and the entries file stays byte
    // for byte the same.
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("La scheda 2 del registro incassi non ha una fattura elettronica emessa da Tallivo: "
                                   "la nota di credito si emette dalla scheda della fattura.\n"));
    QCOMPARE(r.out, QString());
    QCOMPARE(tmp.read(QStringLiteral("Operazioni_Incassi.pro")), entries);
    // With two entries, 4 is out of range: a usage error.
    QCOMPARE(cli(tmp, {"nota", "4"}).exitCode, 2);

    r = cli(tmp, {"nota", "1"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    const QString path = tmp.path(QStringLiteral("Documenti_Allegati/IT01234567897_00002.xml"));
    // The note becomes entry 3; the line gives the entry number, a tab and the file, which takes
    // counter 00002 after the invoice's 00001.
    QCOMPARE(r.out, QStringLiteral("3\t") + path + QLatin1Char('\n'));
    QCOMPARE(test::schemaVerdicts({path}).value_or(QList<bool>{false}), QList<bool>{true});
    const QByteArray xml = tmp.read(QStringLiteral("Documenti_Allegati/IT01234567897_00002.xml"));
    QVERIFY(xml.contains("<TipoDocumento>TD04</TipoDocumento>"));
    // compactXml removes the formatting, so the linked invoice's number and date can be matched as
    // one string.
    QVERIFY(
        test::compactXml(xml).contains("<DatiFattureCollegate><IdDocumento>15</IdDocumento><Data>2026-03-10</Data>"));
    const QString note = cli(tmp, {"show", "incassi", "3"}).out;
    // The new entry carries the negative of the whole invoice, a description naming the original,
    // and the note's file.
    for (const char* field : {"\"Dovuto\": \"-1220,00\"",
                              "\"Dettagli\": \"Nota di credito sulla fattura n. 15 del "
                              "10/03/2026\"",
                              "\"File01\": \"IT01234567897_00002.xml\""})
        QVERIFY2(note.contains(QLatin1String(field)), qPrintable(note));

    test::TempFolder theirs;
    r = cli(theirs, {"fatture", "--mia-piva", kCompanyVat, path});
    QCOMPARE(r.out, path + QStringLiteral("#1\tregistrata\tpagamenti\t1\tfornitori\t1\tnuova\n"));
    // The client importing the note registers a negative payment.
    QVERIFY(cli(theirs, {"show", "pagamenti", "1"}).out.contains(QStringLiteral("\"Dovuto\": \"-1220,00\"")));
}

// Killed while the register of issued invoices is written: the next access takes away both the note's file and its
// new entry.
void IssueCliTest::killedCreditNoteIsUndone() {
    test::TempFolder tmp;
    laySale(tmp);
    // The invoice is issued first, so the note needs both an existing entry and the next counter.
    QCOMPARE(cli(tmp, {"emetti", "1", "--destinatario", "0000000"}).exitCode, 0);
    const QByteArray entries = tmp.read(QStringLiteral("Operazioni_Incassi.pro"));
    const QByteArray issued = tmp.read(QStringLiteral("FattureEmesse.csv"));
    QProcess child;
    QVERIFY(test::startHeld(child, QStringLiteral(TALLIVO_CLI), {"--dir", tmp.dir(), "nota", "1"},
                            QStringLiteral("batch-register")));
    QVERIFY(QFileInfo::exists(tmp.path(QStringLiteral("Documenti_Allegati/IT01234567897_00002.xml"))));
    // Held at the register step, the note's entry is already appended: the file is twice its
    // one-entry size.
    QCOMPARE(tmp.size(QStringLiteral("Operazioni_Incassi.pro")), 2 * entries.size());
    QVERIFY(::kill(pid_t(child.processId()), SIGKILL) == 0);
    QVERIFY(child.waitForFinished(60000));

    QCOMPARE(cli(tmp, {"count", "incassi"}).out, QStringLiteral("1\n"));
    QCOMPARE(tmp.read(QStringLiteral("Operazioni_Incassi.pro")), entries);
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral("Documenti_Allegati/IT01234567897_00002.xml"))));
    QCOMPARE(tmp.read(QStringLiteral("FattureEmesse.csv")), issued);
    // The new entry is 2 again, but the file is 00003, because the killed note's 00002 is not
    // reused.
    QCOMPARE(cli(tmp, {"nota", "1"}).out,
             QStringLiteral("2\t") + tmp.path(QStringLiteral("Documenti_Allegati/IT01234567897_00003.xml\n")));
}

// The lines of a file replace the one proposed: each with its unit and discount, the entry's due the invoice's total;
// delivery notes make a deferred invoice; a file with bad lines names each and writes nothing.
void IssueCliTest::linesFromAFile() {
    test::TempFolder tmp;
    laySale(tmp);
    // The CSV opens with a UTF-8 BOM and uses CRLF and decimal commas inside quotes. One
    // description contains a comma, and the last row has no unit.
    tmp.write(QStringLiteral("righe.csv"), "\xEF\xBB\xBF"
                                           "Descrizione,Quantita,UnitaMisura,PrezzoUnitario,Sconto,Codice\r\n"
                                           "Viti 8 mm,200,pz,\"0,15\",10,VT8\r\n"
                                           "Tasselli,150,pz,\"0,22\",\"12,5\",TS6\r\n"
                                           "Cavo elettrico,\"12,5\",m,\"1,99\",\"33,33\",\r\n"
                                           "Montaggio,\"3,5\",h,38,5,\r\n"
                                           "\"Sopralluogo, preventivo\",1,,60,100,\r\n");
    auto r = cli(tmp, {"emetti", "1", "--righe", tmp.path(QStringLiteral("righe.csv")), "--destinatario", "ABC1234"});
    QCOMPARE(r.exitCode, 0);
    // 27,00 + 28,88 + 16,58 + 126,35 + 0,00 = 198,81, and 43,74 of VAT.
    QCOMPARE(r.err, QStringLiteral("Totale dovuto della scheda 1 aggiornato a 242,55, il totale della fattura.\n"));
    const QString path = r.out.trimmed();
    QCOMPARE(test::schemaVerdicts({path}).value_or(QList<bool>{false}), QList<bool>{true});
    const QByteArray xml = tmp.read(QStringLiteral("Documenti_Allegati/") + QFileInfo(path).fileName());
    // Checks that the written amounts add up among themselves.
    QCOMPARE(test::fileArithmeticProblems(xml), QStringList());
    const auto document = einvoice::readInvoiceDocument(xml);
    QVERIFY(std::holds_alternative<einvoice::InvoiceDocument>(document));
    QStringList written;
    // Each line is rendered as description, quantity, unit, first discount (or "-") and total.
    // Quantities and percents appear with two decimals, and the empty unit leaves a double space.
    for (const einvoice::Line& l : std::get<einvoice::InvoiceDocument>(document).bodies.front().lines)
        written << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(l.description, l.quantity->text, l.unit,
                            l.discounts.empty() ? QStringLiteral("-") : l.discounts.front().percent->text,
                            l.total->text);
    QCOMPARE(written, (QStringList{"Viti 8 mm 200.00 pz 10.00 27.00", "Tasselli 150.00 pz 12.50 28.88",
                                   "Cavo elettrico 12.50 m 33.33 16.58", "Montaggio 3.50 h 5.00 126.35",
                                   "Sopralluogo, preventivo 1.00  100.00 0.00"}));
    QVERIFY(cli(tmp, {"show", "incassi", "1"}).out.contains(QStringLiteral("\"Dovuto\": \"242,55\"")));
    test::TempFolder theirs;
    r = cli(theirs, {"fatture", "--mia-piva", kCompanyVat, path});
    QCOMPARE(r.out, path + QStringLiteral("#1\tregistrata\tpagamenti\t1\tfornitori\t1\tnuova\n"));
    QVERIFY(cli(theirs, {"show", "pagamenti", "1"}).out.contains(QStringLiteral("\"Dovuto\": \"242,55\"")));

    // Two delivery notes: a deferred invoice, each note with the lines it covers.
    tmp.write(QStringLiteral("consegne.csv"), "Descrizione,PrezzoUnitario,DDT\n"
                                              "Tondini,100,D-11:02/03/2026\n"
                                              "Staffe,50,D-12:09/03/2026\n"
                                              "Rete,40,D-11:02/03/2026\n");
    // Rows with the same DDT value share one delivery note; "D-11:02/03/2026" gives the note's
    // number before the colon and its date after.
    r = cli(tmp, {"emetti", "1", "--righe", tmp.path(QStringLiteral("consegne.csv")), "--di-nuovo"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(test::schemaVerdicts({r.out.trimmed()}).value_or(QList<bool>{false}), QList<bool>{true});
    const QByteArray deferred = tmp.read(QStringLiteral("Documenti_Allegati/") + QFileInfo(r.out.trimmed()).fileName());
    QVERIFY(deferred.contains("<TipoDocumento>TD24</TipoDocumento>"));
    const einvoice::InvoiceBody body =
        std::get<einvoice::InvoiceDocument>(einvoice::readInvoiceDocument(deferred)).bodies.front();
    QCOMPARE(body.deliveryNotes.size(), std::size_t(2));
    QCOMPARE(body.deliveryNotes[0].number, QStringLiteral("D-11"));
    QCOMPARE(body.deliveryNotes[0].lines, (std::vector<int>{1, 3}));
    QCOMPARE(body.deliveryNotes[1].date, std::optional<QDate>(QDate(2026, 3, 9)));
    QCOMPARE(body.deliveryNotes[1].lines, std::vector<int>{2});
    test::TempFolder others;
    r = cli(others, {"fatture", "--mia-piva", kCompanyVat, r.out.trimmed()});
    QVERIFY2(r.out.contains(QStringLiteral("\tregistrata\t")), qPrintable(r.out));

    // Every bad line is named, as the file's; what the invoice's checks find besides follows; nothing is written.
    const QByteArray register_ = tmp.read(einvoice::kIssuedFile);
    // An unknown header column stops the whole file with a single error that lists the allowed
    // columns, before any row is read.
    tmp.write(QStringLiteral("errate.csv"), "Descrizione,PrezzoUnitario,Aliquota,Colore\n");
    r = cli(tmp, {"emetti", "1", "--righe", tmp.path(QStringLiteral("errate.csv")), "--di-nuovo"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(lines(r.err),
             QStringList{"Intestazione: colonna sconosciuta \"Colore\" (le colonne sono Descrizione, "
                         "Quantita, UnitaMisura, PrezzoUnitario, Sconto, Aliquota, Natura, Codice, DDT)."});
    // Data rows are numbered from 1 after the header: row 1 is good, and rows 2, 3 and 4 each fail
    // for their own reason.
    tmp.write(QStringLiteral("errate.csv"), "Descrizione,PrezzoUnitario,Aliquota\n"
                                            "Buona,10,22\n"
                                            "Prezzo,dieci,22\n"
                                            ",10,22\n"
                                            "Senza natura,10,0\n");
    r = cli(tmp, {"emetti", "1", "--righe", tmp.path(QStringLiteral("errate.csv")), "--di-nuovo"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(lines(r.err), (QStringList{"Riga 2: il prezzo unitario \"dieci\" non è un importo valido (al più due "
                                        "decimali).",
                                        "Riga 3: manca la descrizione.",
                                        "Riga 4: con aliquota IVA 0 va indicata la natura dell'operazione (per esempio "
                                        "N2.2 o N4)."}));
    // The issued-invoice register is unchanged after both refused files.
    QCOMPARE(tmp.read(einvoice::kIssuedFile), register_);
    r = cli(tmp, {"emetti", "1", "--righe", tmp.path(QStringLiteral("assente.csv"))});
    // A lines file that does not exist is an I/O error, exit 3, not a bad value.
    QCOMPARE(r.exitCode, 3);
}

TALLIVO_TEST_GUILESS_MAIN(IssueCliTest)
#include "IssueCliTest.moc"
