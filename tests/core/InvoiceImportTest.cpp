#include "core/archive/RecordActions.h"
#include "core/attachments/Attachments.h"
#include "core/incoming/ImportRun.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

using namespace tallivo;
using namespace tallivo::einvoice;

namespace {

const Identity kUs{QStringLiteral("01234567897"), QString(), QStringLiteral("Bottega Tallivo Srl")};

QByteArray fixture(const QString& name) {
    return test::readFixture(QStringLiteral("fatture/") + name);
}

// The purchase fixture under another number (and so another invoice), from another supplier when given.
QByteArray purchase(const QByteArray& number, const QByteArray& country = "IT",
                    const QByteArray& code = "01112223332") {
    QByteArray xml = fixture(QStringLiteral("IT01112223332_A0042.xml"));
    xml.replace("<Numero>42/A</Numero>", "<Numero>" + number + "</Numero>");
    xml.replace("<CedentePrestatore>\n<DatiAnagrafici><IdFiscaleIVA><IdPaese>IT</IdPaese><IdCodice>01112223332",
                "<CedentePrestatore>\n<DatiAnagrafici><IdFiscaleIVA><IdPaese>" + country + "</IdPaese><IdCodice>" +
                    code);
    return xml;
}

QStringList importAll(const test::TempFolder& tmp, const QStringList& files) {
    QStringList got;
    ImportRun run(tmp.folder(), kUs, files, 50);
    run.run([&](const std::vector<InvoiceOutcome>& outcomes) {
        for (const InvoiceOutcome& o : outcomes)
            got.append(o.line());
    });
    return got;
}

QStringList attached(const test::TempFolder& tmp) {
    return QDir(attachments::folderPath(tmp.folder())).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QStringList column(const test::TempFolder& tmp, ArchiveKind kind, const QString& field) {
    QStringList values;
    for (const Record& r : test::readRecords(tmp.folder(), kind))
        values.append(r.text(field));
    return values;
}

} // namespace

class InvoiceImportTest : public QObject {
    Q_OBJECT
private slots:
    void sameNamedOriginalsKeepNamesOfTheirOwn();
    void refusedImportTouchesNoOriginal();
    void foreignSupplierKeepsOneCard();
    void repeatInOneFileNamesTheEntry();
    void controlCharacterInNameRefused();
    void stoppedRunKeepsWhatItDid();
    void numberedNames_data();
    void numberedNames();
};

// Two invoices that arrive under one file name (two senders, a numbering that starts again) each keep their
// original: the second under the first free numbered name, which its entry names; the first is never replaced,
// and importing either again adds nothing.
void InvoiceImportTest::sameNamedOriginalsKeepNamesOfTheirOwn() {
    test::TempFolder tmp;
    for (const char* folder : {"a", "b"})
        QVERIFY(QDir().mkpath(tmp.path(QLatin1String(folder))));
    tmp.write(QStringLiteral("a/fattura.xml"), purchase("1"));
    tmp.write(QStringLiteral("b/fattura.xml"), purchase("2"));
    tmp.write(QStringLiteral("b/fattura_2.xml"), purchase("3"));
    QCOMPARE(importAll(tmp, {tmp.path("a/fattura.xml"), tmp.path("b/fattura.xml"), tmp.path("b/fattura_2.xml")})
                 .filter(QStringLiteral("registrata"))
                 .size(),
             3);
    // The third's own name, fattura_2.xml, was taken by the second: it gets the first free name after its own.
    QCOMPARE(attached(tmp), (QStringList{"fattura.xml", "fattura_2.xml", "fattura_2_2.xml"}));
    QCOMPARE(column(tmp, ArchiveKind::Pagamenti, QStringLiteral("File01")),
             (QStringList{"fattura.xml", "fattura_2.xml", "fattura_2_2.xml"}));
    QCOMPARE(tmp.read(QStringLiteral("Documenti_Allegati/fattura.xml")), purchase("1"));
    QCOMPARE(tmp.read(QStringLiteral("Documenti_Allegati/fattura_2.xml")), purchase("2"));
    QCOMPARE(tmp.read(QStringLiteral("Documenti_Allegati/fattura_2_2.xml")), purchase("3"));
    const QStringList again = importAll(tmp, {tmp.path("b/fattura.xml"), tmp.path("a/fattura.xml")});
    QCOMPARE(again.filter(QStringLiteral("già presente")).size(), 2);
    QCOMPARE(attached(tmp).size(), 3);
}

// A file that fails or is refused leaves every original that was there as it was.
void InvoiceImportTest::refusedImportTouchesNoOriginal() {
    test::TempFolder tmp;
    QVERIFY(QDir().mkpath(tmp.path(QStringLiteral("a"))));
    tmp.write(QStringLiteral("a/fattura.xml"), purchase("1"));
    importAll(tmp, {tmp.path("a/fattura.xml")});
    // The same name, an invoice naming neither side as the business: refused, the stored original untouched.
    tmp.write(QStringLiteral("fattura.xml"), QByteArray(purchase("9")).replace("01234567897", "09876543210"));
    const QStringList got = importAll(tmp, {tmp.path("fattura.xml")});
    QVERIFY2(got.size() == 1 && got.front().contains(QStringLiteral("rifiutata")), qPrintable(got.join('\n')));
    QCOMPARE(attached(tmp), QStringList{"fattura.xml"});
    QCOMPARE(tmp.read(QStringLiteral("Documenti_Allegati/fattura.xml")), purchase("1"));
}

// A supplier known by a foreign VAT number gets one card, found again by the code the card was made with.
void InvoiceImportTest::foreignSupplierKeepsOneCard() {
    test::TempFolder tmp;
    QStringList files;
    for (const char* number : {"DE-1", "DE-2", "DE-3"}) {
        const QString name = QStringLiteral("%1.xml").arg(QLatin1String(number));
        tmp.write(name, purchase(number, "DE", "123456789"));
        files.append(tmp.path(name));
    }
    importAll(tmp, files.mid(0, 1));
    const QStringList got = importAll(tmp, files);
    QCOMPARE(got.filter(QStringLiteral("registrata")).size(), 2);
    QCOMPARE(got.filter(QStringLiteral("esistente")).size(), 2);
    QCOMPARE(test::readRecords(tmp.folder(), ArchiveKind::Fornitori).size(), std::size_t(1));
    QCOMPARE(column(tmp, ArchiveKind::Fornitori, QStringLiteral("CodFisc")), QStringList{"DE123456789"});
    QCOMPARE(column(tmp, ArchiveKind::Pagamenti, QStringLiteral("CodFisc")),
             (QStringList{"DE123456789", "DE123456789", "DE123456789"}));
}

// An invoice that a file holds twice is registered once, and its repeat names that entry.
void InvoiceImportTest::repeatInOneFileNamesTheEntry() {
    test::TempFolder tmp;
    QByteArray xml = purchase("7");
    const qsizetype body = xml.indexOf("<FatturaElettronicaBody>");
    const qsizetype end = xml.indexOf("</FatturaElettronicaBody>") + int(sizeof "</FatturaElettronicaBody>") - 1;
    xml.insert(end, xml.mid(body, end - body));
    tmp.write(QStringLiteral("doppia.xml"), xml);
    appendRecords(tmp.folder(), ArchiveKind::Pagamenti, std::vector<Record>(4, Record(layouts::payment())));
    QCOMPARE(importAll(tmp, {tmp.path("doppia.xml")}),
             (QStringList{tmp.path("doppia.xml") + "#1\tregistrata\tpagamenti\t5\tfornitori\t1\tnuova",
                          tmp.path("doppia.xml") + "#2\tgià presente\tpagamenti\t5"}));
}

// A line end or a tab in a file's name would reach a record and break the table: refused, and said without it.
void InvoiceImportTest::controlCharacterInNameRefused() {
    test::TempFolder tmp;
    const QString name = QStringLiteral("fattura\nfalsa\t.xml");
    tmp.write(name, purchase("8"));
    const QStringList got = importAll(tmp, {tmp.path(name)});
    QCOMPARE(got.size(), 1);
    QVERIFY(got.front().startsWith(tmp.path(QStringLiteral("fattura?falsa?.xml")) + "\trifiutata\t"));
    QVERIFY(got.front().contains(QStringLiteral("caratteri di controllo")));
    QCOMPARE(attached(tmp), QStringList());
    QVERIFY(test::readRecords(tmp.folder(), ArchiveKind::Pagamenti).empty());
}

// A run told to stop ends after the file at hand: what it imported is committed and said, the rest left.
void InvoiceImportTest::stoppedRunKeepsWhatItDid() {
    test::TempFolder tmp;
    QStringList files;
    for (int i = 1; i <= 40; ++i) {
        const QString name = QStringLiteral("%1.xml").arg(i);
        tmp.write(name, purchase(QByteArray::number(i)));
        files.append(tmp.path(name));
    }
    ImportRun run(tmp.folder(), kUs, files, 15);
    QStringList told;
    const ImportSummary summary = run.run(
        [&](const std::vector<InvoiceOutcome>& outcomes) {
            for (const InvoiceOutcome& o : outcomes)
                told.append(o.line());
        },
        [&](qsizetype done) {
            if (done == 22)
                run.stop();
        });
    QVERIFY(summary.stopped);
    QCOMPARE(summary.registered, 22);
    QCOMPARE(summary.filesLeft, 18);
    QCOMPARE(told.size(), 22);
    QCOMPARE(tmp.size(QStringLiteral("Operazioni_Pagamenti.pro")), 22 * 2373);
    QCOMPARE(attached(tmp).size(), 22);
}

void InvoiceImportTest::numberedNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("third");
    QTest::newRow("plain") << "fattura.xml"
                           << "fattura_3.xml";
    QTest::newRow("signed") << "IT01_A1.xml.p7m"
                            << "IT01_A1_3.xml.p7m";
    QTest::newRow("upper case") << "F.XML"
                                << "F_3.XML";
    QTest::newRow("no extension") << "fattura"
                                  << "fattura_3";
}

void InvoiceImportTest::numberedNames() {
    QFETCH(QString, name);
    QFETCH(QString, third);
    QCOMPARE(attachments::numberedName(name, 1), name);
    QCOMPARE(attachments::numberedName(name, 3), third);
}

TALLIVO_TEST_GUILESS_MAIN(InvoiceImportTest)
#include "InvoiceImportTest.moc"
