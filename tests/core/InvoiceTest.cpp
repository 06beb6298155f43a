/*
 * Checks two things: reading FatturaPA files into an InvoiceFile or a Refused reason, and
 * importing them into the archives as entries, contact cards and attachments. readInvoice takes
 * bytes, either plain XML or inside a signature envelope. InvoiceImporter is built on a folder and
 * the company identity kUs; it may read a batch ahead, then imports file by file and commits.
 * Outcomes are compared as their tab-separated lines, and archives are checked through readRecord
 * and the raw .pro files. Each test works in its own TempFolder, so archives start empty and
 * record numbers start at 1.
 */
#include "core/archive/ArchiveError.h"
#include "core/archive/RecordActions.h"
#include "core/base/Text.h"
#include "core/fatturapa/InvoiceReader.h"
#include "core/incoming/InvoiceImport.h"
#include "core/incoming/InvoiceRecords.h"
#include "support/SignedFile.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

using namespace tallivo;
using namespace tallivo::einvoice;

namespace {

const QString kSale = QStringLiteral("IT01234567897_00015.xml");
const QString kPurchase = QStringLiteral("IT01112223332_A0042.xml");
const QString kTwo = QStringLiteral("IT01234567897_00016.xml");
const QString kCredit = QStringLiteral("IT01234567897_00017.xml");
// The company the importer acts for. Its VAT code is the seller in kSale and the buyer in
// kPurchase, and the outcome lines file the first under incassi and clienti, the second under
// pagamenti and fornitori.
const Identity kUs{QStringLiteral("01234567897"), QString(), QStringLiteral("Bottega Tallivo Srl")};

// A fixture that cannot be opened yields empty bytes instead of stopping the test, so it shows up
// later as a failed comparison.
QByteArray fixture(const QString& name) {
    QFile f(QStringLiteral(TALLIVO_FIXTURES "/fatture/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// For tests that expect a read. The reason is logged first because std::get on a Refused throws
// std::bad_variant_access, which alone would not say why.
InvoiceFile parsed(const QByteArray& bytes) {
    auto result = readInvoice(bytes);
    if (const Refused* r = std::get_if<Refused>(&result))
        qWarning("refused: %s", qPrintable(r->reason));
    return std::get<InvoiceFile>(result);
}

// "(letta)" stands for a file that was read, so a row expecting a refusal fails with a readable
// difference.
QString refusal(const QByteArray& bytes) {
    auto result = readInvoice(bytes);
    const Refused* r = std::get_if<Refused>(&result);
    return r ? r->reason : QStringLiteral("(letta)");
}

qint64 count(const test::TempFolder& tmp, ArchiveKind kind) {
    return withArchive(tmp.folder(), kind, Access::Read, [](RecordFile& f) { return f.count(); });
}

QStringList lines(const std::vector<InvoiceOutcome>& outcomes) {
    QStringList out;
    for (const InvoiceOutcome& o : outcomes)
        out.append(o.line());
    return out;
}

// Imports files in one batch, read ahead as the programs do, and commits it: the outcomes' lines.
QStringList importAll(const test::TempFolder& tmp, const QStringList& files) {
    InvoiceImporter importer(tmp.folder(), kUs);
    importer.readAhead(files);
    QStringList got;
    for (const QString& file : files)
        got += lines(importer.importFile(file));
    importer.commit();
    return got;
}

} // namespace

class InvoiceTest : public QObject {
    Q_OBJECT
private slots:
    void readsASale();
    void purchaseWithPrefixAndNoTotal();
    void refusals_data();
    void refusals();
    void signedFiles_data();
    void signedFiles();
    void importsCardsAndEntries();
    void folderListsItsInvoiceFiles();
    void importingTwiceAddsNothing();
    void batchReadOnSeveralThreadsAsOneByOne();
    void fileNamingNeitherSideIsRefused();
    void fileIsAllOrNothing();
    void busyRegisterWritesNothing();
    void textsCutAtAWord();
};

void InvoiceTest::readsASale() {
    const InvoiceFile f = parsed(fixture(kSale));
    QCOMPARE(f.format, QStringLiteral("FPR12"));
    QCOMPARE(f.seller.vatCode, QStringLiteral("01234567897"));
    QCOMPARE(f.buyer.name, QStringLiteral("Officina Nord Srl"));
    QCOMPARE(f.buyer.address, QStringLiteral("Viale dell'Industria 14/B"));
    QCOMPARE(f.buyer.postCode, QStringLiteral("00144"));
    QCOMPARE(f.buyer.province, QStringLiteral("RM"));
    QCOMPARE(f.invoices.size(), std::size_t(1));
    const Invoice& inv = f.invoices.front();
    QCOMPARE(inv.type, QStringLiteral("TD01"));
    QCOMPARE(inv.number, QStringLiteral("FV-2026/015"));
    QCOMPARE(inv.date, QDate(2026, 3, 5));
    QCOMPARE(inv.total, 1220.0);
    QCOMPARE(inv.lines, 3);
    QCOMPARE(inv.firstCode, QStringLiteral("MAN-01"));
    QCOMPARE(inv.firstDescription, QStringLiteral("Manutenzione caldaia annuale"));
    QCOMPARE(inv.causali, (QStringList{"Contratto di manutenzione 12/2025", "Primo semestre"}));
    QCOMPARE(inv.payments.size(), std::size_t(1));
    QCOMPARE(inv.payments.front().due, QDate(2026, 4, 4));
    QVERIFY(!f.signedFile);
}

// Elements matched by their local name whatever the prefix; without ImportoTotaleDocumento the total is the
// summaries plus the stamp duty.
void InvoiceTest::purchaseWithPrefixAndNoTotal() {
    const InvoiceFile f = parsed(fixture(kPurchase));
    QCOMPARE(f.seller.name, QStringLiteral("Cartoleria Moderna Srl"));
    QCOMPARE(f.seller.email, QStringLiteral("ordini@cartoleriamoderna.it"));
    QCOMPARE(f.buyer.vatCode, QStringLiteral("01234567897"));
    QCOMPARE(f.invoices.front().total, 179.0);
    QCOMPARE(f.invoices.front().firstDescription, QStringLiteral("Risme carta A4 80 g/m²"));
}

void InvoiceTest::refusals_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray sale = fixture(kSale);
    // Runs from the root start tag to the end and drops the XML declaration, so the DOCTYPE rows
    // can put a new declaration and a DOCTYPE before the root.
    const QByteArray body = sale.mid(sale.indexOf("<FatturaElettronica "));
    const QByteArray doctype = "il file contiene una dichiarazione DOCTYPE, che una fattura elettronica non ha "
                               "(rifiutata per sicurezza)";
    // Both entity rows get the same DOCTYPE reason, whether the entity is defined inline or points
    // outside the file.
    QTest::newRow("DOCTYPE with an internal entity")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE FatturaElettronica [<!ENTITY n \"Officina\">]>\n" +
                      QByteArray(body).replace("Officina Nord Srl", "&n; Nord Srl"))
        << QString::fromUtf8(doctype);
    QTest::newRow("DOCTYPE with an outside entity")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE FatturaElettronica [<!ENTITY x SYSTEM "
                      "\"file:///etc/passwd\">]>\n" +
                      QByteArray(body).replace("Officina Nord Srl", "&x;"))
        << QString::fromUtf8(doctype);
    QTest::newRow("a number missing") << QByteArray(sale).replace("<Numero>FV-2026/015</Numero>", "")
                                      << "manca l'elemento obbligatorio Numero";
    QTest::newRow("a date that does not exist")
        << QByteArray(sale).replace("<Data>2026-03-05</Data>", "<Data>2026-02-30</Data>")
        << "la data \"2026-02-30\" di Data non è una data valida (AAAA-MM-GG)";
    QTest::newRow("a date written the other way")
        << QByteArray(sale).replace("<Data>2026-03-05</Data>", "<Data>05-03-2026</Data>")
        << "la data \"05-03-2026\" di Data non è una data valida (AAAA-MM-GG)";
    QTest::newRow("a date with a sign") << QByteArray(sale).replace("<Data>2026-03-05</Data>",
                                                                    "<Data>+026-03-05</Data>")
                                        << "la data \"+026-03-05\" di Data non è una data valida (AAAA-MM-GG)";
    QTest::newRow("an amount with a comma")
        << QByteArray(sale).replace("<ImportoTotaleDocumento>1220.00", "<ImportoTotaleDocumento>1220,00")
        << "l'importo \"1220,00\" di ImportoTotaleDocumento non è un numero valido (fino a 11 cifre, il punto e 2 "
           "decimali)";
    // The buyer's Anagrafica is removed whole, so the reason names Anagrafica, not Denominazione.
    QTest::newRow("no buyer's name") << QByteArray(sale).replace(
                                            "<Anagrafica><Denominazione>Officina Nord Srl</Denominazione></Anagrafica>",
                                            "")
                                     << "manca l'elemento obbligatorio Anagrafica";
    QTest::newRow("not an invoice") << QByteArray("<?xml version=\"1.0\"?><Ordine><Numero>1</Numero></Ordine>")
                                    << "il file non è una fattura elettronica FatturaPA (elemento principale Ordine)";
    QTest::newRow("malformed") << sale.left(sale.size() / 2)
                               << QStringLiteral("il file non è un documento XML valido (errore alla riga %1)")
                                      .arg(sale.left(sale.size() / 2).count('\n') + 1);
    QTest::newRow("an older format") << QByteArray(sale).replace("<FormatoTrasmissione>FPR12",
                                                                 "<FormatoTrasmissione>SDI11")
                                     << "formato di trasmissione SDI11 non gestito (sono letti FPR12 e FPA12)";
    // Appends 2000 nested <a> start tags, never closed, after everything before
    // FatturaElettronicaBody. The expected reason is depth or size, not malformed XML or a wrong
    // root.
    QTest::newRow("deep nesting") << sale.left(sale.indexOf("<FatturaElettronicaBody>")) +
                                         QByteArray(2000, 'x').replace("x", "<a>")
                                  << "la struttura XML è troppo profonda o troppo grande";
}

void InvoiceTest::refusals() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QCOMPARE(refusal(bytes), reason);
}

void InvoiceTest::signedFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // empty: read
    const QByteArray der = test::signedEnvelope(fixture(kSale));
    QTest::newRow("DER") << der << QString();
    QTest::newRow("base64 of DER") << der.toBase64() << QString();
    // Base64 wrapped in PKCS7 armor lines, with a single CR LF after the first 64 characters, is
    // read just like the plain base64 above.
    QTest::newRow("base64 in lines") << QByteArray("-----BEGIN PKCS7-----\n" +
                                                   der.toBase64(QByteArray::Base64Encoding).insert(64, "\r\n") +
                                                   "\n-----END PKCS7-----\n")
                                     << QString();
    QTest::newRow("detached signature") << test::signedEnvelope(fixture(kSale), true)
                                        << "il file firmato non contiene la fattura (firma separata dal documento)";
    // This is the same reason the nested-envelope test expects after its prefix, given here for
    // the file itself.
    QTest::newRow("not an envelope") << QByteArray("\x30\x03\x02\x01\x01", 5)
                                     << "il contenuto firmato non si può estrarre: il file non è una busta di firma "
                                        "CMS";
    QTest::newRow("bad base64") << QByteArray("MII*&%") << "il file firmato non è né in formato DER né in base64";
}

void InvoiceTest::signedFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    auto result = readInvoice(bytes);
    // holds_alternative is checked first so that a wrong outcome fails as a check rather than as
    // an exception from std::get.
    if (reason.isEmpty()) {
        QVERIFY(std::holds_alternative<InvoiceFile>(result));
        const InvoiceFile& f = std::get<InvoiceFile>(result);
        QVERIFY(f.signedFile);
        QCOMPARE(f.invoices.front().number, QStringLiteral("FV-2026/015"));
    } else {
        QVERIFY(std::holds_alternative<Refused>(result));
        QCOMPARE(std::get<Refused>(result).reason, reason);
    }
}

// A folder gives its .xml and .p7m files in name order, whatever the case of their extension, and nothing else.
void InvoiceTest::folderListsItsInvoiceFiles() {
    test::TempFolder tmp;
    // Creates a folder named sotto.xml, so the listing must skip directories even when the name
    // fits. d.xml.bak is left out because only the last extension counts, and c.txt for its
    // extension.
    QDir().mkpath(tmp.path(QStringLiteral("in/sotto.xml")));
    for (const char* name : {"b.P7m", "a.Xml", "c.txt", "d.xml.bak", "e.XML"})
        tmp.write(QStringLiteral("in/") + QLatin1String(name), QByteArray("x"));
    const QString in = tmp.path(QStringLiteral("in/"));
    // The folder is passed without a trailing slash, yet each result is its path plus / plus the
    // name, and a.Xml, b.P7m and e.XML come sorted by name.
    QCOMPARE(invoiceFiles({tmp.path(QStringLiteral("in"))}), (QStringList{in + "a.Xml", in + "b.P7m", in + "e.XML"}));
}

// A sale and a purchase, two invoices of a private person in one file, a credit note: entries and cards as a
// user would have typed them, the original among the attachments.
void InvoiceTest::importsCardsAndEntries() {
    test::TempFolder tmp;
    QDir().mkpath(tmp.path(QStringLiteral("in")));
    for (const QString& name : {kSale, kPurchase, kTwo, kCredit})
        tmp.write(QStringLiteral("in/") + name, fixture(name));
    // invoiceFiles sorts by name, and IT01112223332 sorts before IT01234567897, so the purchase
    // comes first in the outcomes.
    const QStringList got = importAll(tmp, invoiceFiles({tmp.path(QStringLiteral("in"))}));
    const QString in = tmp.path(QStringLiteral("in/"));
    // Each line holds: the file and invoice index, the status, the entry archive and record
    // number, the card archive and card number, and whether the card is new. kTwo's two invoices
    // take receipts 2 and 3 on client card 2. The credit note takes receipt 4 on card 1, the
    // sale's client, marked esistente.
    QCOMPARE(got, (QStringList{in + kPurchase + "#1\tregistrata\tpagamenti\t1\tfornitori\t1\tnuova",
                               in + kSale + "#1\tregistrata\tincassi\t1\tclienti\t1\tnuova",
                               in + kTwo + "#1\tregistrata\tincassi\t2\tclienti\t2\tnuova",
                               in + kTwo + "#2\tregistrata\tincassi\t3\tclienti\t2\tnuova",
                               in + kCredit + "#1\tregistrata\tincassi\t4\tclienti\t1\tesistente"}));

    const Record sale = readRecord(tmp.folder(), ArchiveKind::Incassi, 1);
    QCOMPARE(sale.text(u"NumDoc"), QStringLiteral("FV-2026/015"));
    // Dates are stored as dd/MM/yyyy; here DataDoc and Data both take the invoice date.
    QCOMPARE(sale.text(u"DataDoc"), QStringLiteral("05/03/2026"));
    QCOMPARE(sale.text(u"Data"), QStringLiteral("05/03/2026"));
    QCOMPARE(sale.text(u"Cliente"), QStringLiteral("Officina Nord Srl"));
    QCOMPARE(sale.text(u"CodFisc"), QStringLiteral("09876543217"));
    QCOMPARE(sale.text(u"Codice"), QStringLiteral("MAN-01"));
    QCOMPARE(sale.text(u"Tipologia"), QStringLiteral("Fattura"));
    // The first line's description plus a count of the other lines: the sale has 3 lines, so "e
    // altre 2 righe". With 2 lines the text reads "e un'altra riga", as in the fee and the
    // purchase below.
    QCOMPARE(sale.text(u"Servizi"), QStringLiteral("Manutenzione caldaia annuale e altre 2 righe"));
    QCOMPARE(sale.text(u"Dettagli"), QStringLiteral("Imponibile 22% 1000,00, IVA 220,00; Pagamento bonifico entro il "
                                                    "04/04/2026 1220,00"));
    QCOMPARE(sale.text(u"Dovuto"), QStringLiteral("1220,00"));
    QCOMPARE(sale.text(u"Acconto"), QStringLiteral("0,00"));
    // Amounts are written with a decimal comma. With Acconto at 0,00, Saldo equals Dovuto and
    // DaSaldare is Sì.
    QCOMPARE(sale.text(u"Saldo"), QStringLiteral("1220,00"));
    QCOMPARE(sale.text(u"DaSaldare"), QStringLiteral("Sì"));
    // The invoice's two causali are joined with a single space.
    QCOMPARE(sale.text(u"Note"), QStringLiteral("Contratto di manutenzione 12/2025 Primo semestre"));
    QCOMPARE(sale.text(u"File01"), kSale);
    QCOMPARE(sale.text(u"Desc01"), QStringLiteral("Fattura elettronica originale"));
    // The original file is copied byte for byte under Documenti_Allegati, and its name goes in
    // File01.
    QCOMPARE(tmp.read(QStringLiteral("Documenti_Allegati/") + kSale), fixture(kSale));

    const Record client = readRecord(tmp.folder(), ArchiveKind::Clienti, 1);
    QCOMPARE(client.text(u"Cliente"), QStringLiteral("Officina Nord Srl"));
    QCOMPARE(client.text(u"IndirizzoRes"), QStringLiteral("Viale dell'Industria 14/B"));
    QCOMPARE(client.text(u"CapRes"), QStringLiteral("00144"));
    QCOMPARE(client.text(u"ComuneRes"), QStringLiteral("Roma"));
    QCOMPARE(client.text(u"ProvRes"), QStringLiteral("RM"));
    QCOMPARE(client.text(u"PartitaIva"), QStringLiteral("09876543217"));
    QCOMPARE(client.text(u"Ricontatta"), QStringLiteral("No"));

    // The second client is a private person: the tax code fills CodFisc and PartitaIva stays
    // empty.
    const Record person = readRecord(tmp.folder(), ArchiveKind::Clienti, 2);
    QCOMPARE(person.text(u"Cliente"), QStringLiteral("Rossi Mario"));
    QCOMPARE(person.text(u"CodFisc"), QStringLiteral("RSSMRA85T10A562S"));
    QCOMPARE(person.text(u"PartitaIva"), QString());
    // A TD06 document is stored as Parcella, with the type code in Codice. Dettagli lists one
    // taxable and tax pair per summary, then the withholding.
    const Record fee = readRecord(tmp.folder(), ArchiveKind::Incassi, 3);
    QCOMPARE(fee.text(u"Tipologia"), QStringLiteral("Parcella"));
    QCOMPARE(fee.text(u"Codice"), QStringLiteral("TD06"));
    QCOMPARE(fee.text(u"Servizi"), QStringLiteral("Consulenza e un'altra riga"));
    QCOMPARE(fee.text(u"Dettagli"),
             QStringLiteral("Imponibile 22% 100,00, IVA 22,00; Imponibile N2.2 0,00, IVA 0,00; Ritenuta 20,00"));

    // A credit note is stored with a negative Dovuto and Saldo.
    const Record credit = readRecord(tmp.folder(), ArchiveKind::Incassi, 4);
    QCOMPARE(credit.text(u"Tipologia"), QStringLiteral("Nota di credito"));
    QCOMPARE(credit.text(u"Dovuto"), QStringLiteral("-122,00"));
    QCOMPARE(credit.text(u"Saldo"), QStringLiteral("-122,00"));

    const Record purchase = readRecord(tmp.folder(), ArchiveKind::Pagamenti, 1);
    QCOMPARE(purchase.text(u"Fornitore"), QStringLiteral("Cartoleria Moderna Srl"));
    QCOMPARE(purchase.text(u"Dovuto"), QStringLiteral("179,00"));
    QCOMPARE(purchase.text(u"Codice"), QStringLiteral("8001234567890"));
    QCOMPARE(purchase.text(u"Servizi"), QStringLiteral("Risme carta A4 80 g/m² e un'altra riga"));
    const Record supplier = readRecord(tmp.folder(), ArchiveKind::Fornitori, 1);
    QCOMPARE(supplier.text(u"Ditta"), QStringLiteral("Cartoleria Moderna Srl"));
    QCOMPARE(supplier.text(u"Recapito"), QStringLiteral("02 1234567"));
    QCOMPARE(supplier.text(u"Email"), QStringLiteral("ordini@cartoleriamoderna.it"));
}

void InvoiceTest::importingTwiceAddsNothing() {
    test::TempFolder tmp;
    tmp.write(kSale, fixture(kSale));
    tmp.write(kTwo, fixture(kTwo));
    // Runs two batches, each committed, so kSale takes receipt 1 and kTwo's invoices take 2 and 3.
    // The raw archive bytes are then kept for comparison after re-importing.
    importAll(tmp, {tmp.path(kSale)});
    importAll(tmp, {tmp.path(kTwo)});
    const QByteArray receipts = tmp.read(QStringLiteral("Operazioni_Incassi.pro"));
    const QByteArray clients = tmp.read(QStringLiteral("Contatti.pro"));
    // A new run, as a second import of the same folder is; the second file was not read ahead, and the
    // archives are searched again for it.
    InvoiceImporter again(tmp.folder(), kUs);
    again.readAhead({tmp.path(kSale)});
    // Each invoice already present gives a "già presente" line with the number of the record it
    // matches and no card fields.
    QCOMPARE(lines(again.importFile(tmp.path(kSale))), QStringList{tmp.path(kSale) + "#1\tgià presente\tincassi\t1"});
    QCOMPARE(lines(again.importFile(tmp.path(kTwo))), (QStringList{tmp.path(kTwo) + "#1\tgià presente\tincassi\t2",
                                                                   tmp.path(kTwo) + "#2\tgià presente\tincassi\t3"}));
    QCOMPARE(tmp.read(QStringLiteral("Operazioni_Incassi.pro")), receipts);
    QCOMPARE(tmp.read(QStringLiteral("Contatti.pro")), clients);
}

// A batch large enough to be read on helper threads: the outcomes come in the files' order and the archives
// hold what importing the same files one at a time without reading ahead writes.
void InvoiceTest::batchReadOnSeveralThreadsAsOneByOne() {
    test::TempFolder ahead, oneByOne;
    QStringList names;
    for (int i = 1; i <= 40; ++i) {
        const QString name = QStringLiteral("IT01234567897_%1.xml").arg(i, 5, 10, QLatin1Char('0'));
        // Invoice numbers repeat every 30 files: file 31 carries FV-2026/1 like file 1, and so on
        // up to file 40 repeating file 10. File 30 carries FV-2026/0.
        QByteArray bytes = fixture(kSale).replace("FV-2026/015", "FV-2026/" + QByteArray::number(i % 30));
        // Files 9, 18, 27 and 36 lose their last 40 bytes; these are the four refusals counted
        // below.
        if (i % 9 == 0)
            bytes.chop(40); // malformed: refused alone
        for (const test::TempFolder* tmp : {&ahead, &oneByOne})
            tmp->write(name, bytes);
        names.append(name);
    }
    const auto pathsIn = [&names](const test::TempFolder& tmp) {
        QStringList paths;
        for (const QString& name : names)
            paths.append(tmp.path(name));
        return paths;
    };
    QStringList read = importAll(ahead, pathsIn(ahead));
    QStringList single;
    {
        // There is no readAhead here, so each file is read only when imported, yet the archives
        // written must still match.
        InvoiceImporter importer(oneByOne.folder(), kUs);
        for (const QString& path : pathsIn(oneByOne))
            single += lines(importer.importFile(path));
        importer.commit();
    }
    // Folder paths differ between the two runs, so they are replaced before the lines are
    // compared.
    read.replaceInStrings(ahead.dir(), QStringLiteral("<cartella>"));
    single.replaceInStrings(oneByOne.dir(), QStringLiteral("<cartella>"));
    QCOMPARE(read, single);
    QCOMPARE(read.filter(QStringLiteral("\tgià presente\t")).size(),
             8); // 31 to 40 bring 1 to 10 again, but for 36 (refused) and 39 (9 was)
    QCOMPARE(read.filter(QStringLiteral("\trifiutata\t")).size(), 4);
    for (const QString& archive : {QStringLiteral("Operazioni_Incassi.pro"), QStringLiteral("Contatti.pro")})
        QCOMPARE(ahead.read(archive), oneByOne.read(archive));
}

void InvoiceTest::fileNamingNeitherSideIsRefused() {
    test::TempFolder tmp;
    // Every occurrence of the company's VAT code is replaced, so the sale names the company on
    // neither side. The refusal line carries the path without an invoice index.
    tmp.write(kSale, fixture(kSale).replace("01234567897", "02468024688"));
    QCOMPARE(importAll(tmp, {tmp.path(kSale)}),
             QStringList{tmp.path(kSale) + "\trifiutata\tla fattura non indica l'azienda (partita "
                                           "IVA 01234567897) né come cedente né come cessionario"});
    // A refused file leaves no receipts archive and no attachments folder behind.
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral("Operazioni_Incassi.pro"))));
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral("Documenti_Allegati"))));
}

// The second invoice of a file cannot be stored (a total no record keeps: the sum of its summaries, for want of
// a stated total): neither the first, nor the new card, nor the attachment is written.
void InvoiceTest::fileIsAllOrNothing() {
    test::TempFolder tmp;
    // With no stated total, the total comes from the summaries. Each amount is set to
    // -99999999999.99, so taxable and tax add up to -199999999999.98, twelve integer digits, which
    // the reason says the Dovuto field cannot take.
    tmp.write(kTwo, fixture(kTwo)
                        .replace("<ImportoTotaleDocumento>122.00</ImportoTotaleDocumento>", "")
                        .replace("<ImponibileImporto>100.00</ImponibileImporto><Imposta>22.00</Imposta>",
                                 "<ImponibileImporto>-99999999999.99</ImponibileImporto><Imposta>-99999999999.99"
                                 "</Imposta>"));
    InvoiceImporter importer(tmp.folder(), kUs);
    const auto outcomes = importer.importFile(tmp.path(kTwo));
    importer.commit();
    QCOMPARE(outcomes.size(), std::size_t(1));
    QCOMPARE(int(outcomes.front().kind), int(InvoiceOutcome::Kind::Refused));
    // Only the start of the reason is fixed; on failure the whole reason is printed.
    QVERIFY2(outcomes.front().reason.startsWith(QStringLiteral("la fattura n. 17 non si può registrare: campo Dovuto")),
             qPrintable(outcomes.front().reason));
    // Both archives hold nothing, so the file's other invoice is not stored either.
    QCOMPARE(tmp.size(QStringLiteral("Operazioni_Incassi.pro")), 0);
    QCOMPARE(tmp.size(QStringLiteral("Contatti.pro")), 0);
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral("Documenti_Allegati/") + kTwo)));
}

void InvoiceTest::busyRegisterWritesNothing() {
    test::TempFolder tmp(std::chrono::milliseconds(20));
    tmp.write(kSale, fixture(kSale));
    // The Incassi archive is held open for reading while the import runs, so the import throws
    // ArchiveError. Afterwards no receipt, card or attachment may have been written.
    withArchive(tmp.folder(), ArchiveKind::Incassi, Access::Read, [&](RecordFile&) {
        QVERIFY_THROWS_EXCEPTION(ArchiveError, InvoiceImporter(tmp.folder(), kUs).importFile(tmp.path(kSale)));
    });
    QCOMPARE(count(tmp, ArchiveKind::Incassi), 0);
    // Contatti.pro may or may not have been created, but if it exists it must hold no client.
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral("Contatti.pro"))) || count(tmp, ArchiveKind::Clienti) == 0);
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral("Documenti_Allegati/") + kSale)));
}

void InvoiceTest::textsCutAtAWord() {
    // The text is cut at the last space within the limit. "Manutenzione caldaia" is 20 characters,
    // so it fits at 20, while at 19 only "Manutenzione" is left.
    QCOMPARE(fittedText(QStringLiteral("Manutenzione caldaia annuale"), 19), QStringLiteral("Manutenzione"));
    QCOMPARE(fittedText(QStringLiteral("Manutenzione caldaia annuale"), 20), QStringLiteral("Manutenzione caldaia"));
    QCOMPARE(fittedText(QStringLiteral("Manutenzione caldaia"), 20), QStringLiteral("Manutenzione caldaia"));
    // A first word longer than the limit is cut inside the word, here to exactly 10 characters.
    QCOMPARE(fittedText(QStringLiteral("Supercalifragilistichespiralidoso"), 10), QStringLiteral("Supercalif"));
    QCOMPARE(fittedText(QStringLiteral("Caffè macinato"), 6), QStringLiteral("Caffè"));
}

TALLIVO_TEST_GUILESS_MAIN(InvoiceTest)
#include "InvoiceTest.moc"
