/*
 * Exercises two commands of the CLI binary in child processes, each run against its own temporary
 * folder through --dir. "azienda" sets and prints the business identity kept in Azienda.ini:
 * invalid values are refused with exit 1 and nothing is written, and a rewrite must keep every
 * hand-written line it does not own. "fatture" imports a folder of e-invoices: files refused for
 * size or for a DOCTYPE are reported per line without stopping the rest, and a second import of
 * the same files reports them as already present, adding nothing.
 */
#include "support/TempFolder.h"
#include "support/TestMain.h"

using namespace tallivo;
using test::runProcess;

namespace {

// Prepends the --dir option so that every command reads and writes only inside tmp.
test::ProcessResult cli(const test::TempFolder& tmp, const QStringList& args) {
    return runProcess(QStringLiteral(TALLIVO_CLI), QStringList{QStringLiteral("--dir"), tmp.dir()} + args);
}

QByteArray fixture(const QString& name) {
    // Reads straight from the fixtures folder. A file that cannot be opened yields empty bytes
    // rather than a failure, so a missing fixture shows up later as a refused invoice.
    QFile f(QStringLiteral(TALLIVO_FIXTURES "/fatture/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class InvoiceCliTest : public QObject {
    Q_OBJECT
private slots:
    void identity();
    void handWrittenLinesSurvive();
    void importAFolderTwice();
};

// The identity the import needs: a wrong value is named (exit 1) and nothing is written.
void InvoiceCliTest::identity() {
    test::TempFolder tmp;
    // With no identity stored yet, printing it is an error.
    auto r = cli(tmp, {"azienda"});
    QCOMPARE(r.exitCode, 1);
    r = cli(tmp, {"azienda", "--piva", "01234567890"});
    QCOMPARE(r.exitCode, 1);
    // The partita IVA is refused by its check digit: the accepted value differs from this one only
    // in its last digit.
    QCOMPARE(r.err, QStringLiteral("La partita IVA dell'azienda non è valida: controllare le cifre.\n"));
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral("Azienda.ini"))));
    // --nome alone, with no partita IVA stored yet, is a usage error (exit 2), not a bad value
    // (exit 1).
    QCOMPARE(cli(tmp, {"azienda", "--nome", "Bottega Tallivo Srl"}).exitCode, 2); // no partita IVA yet
    r = cli(tmp, {"azienda", "--piva", "01234567897", "--nome", "Bottega Tallivo Srl"});
    QCOMPARE(r.exitCode, 0);
    // The codice fiscale passes its code check, as a card's does.
    r = cli(tmp, {"azienda", "--cf", "btgtll80a01h501u"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("Il codice fiscale dell'azienda non è valido: controllare i caratteri.\n"));
    r = cli(tmp, {"azienda", "--cf", "btgtll80a01h501e"});
    QCOMPARE(r.exitCode, 0);
    r = cli(tmp, {"azienda"});
    // The lowercase code given is stored and printed in uppercase, and the name set earlier
    // survives the later --cf rewrite.
    QVERIFY(r.out.startsWith(QStringLiteral("Partita IVA: 01234567897\nCodice fiscale: BTGTLL80A01H501E\n"
                                            "Denominazione: Bottega Tallivo Srl\n")));
}

// A rewrite changes the values it sets and keeps what a person wrote around them: comments, keys it does not know,
// other sections, values in UTF-8.
void InvoiceCliTest::handWrittenLinesSurvive() {
    test::TempFolder tmp;
    // Covers a comment before the section, a comment and an unknown key inside it, a UTF-8 value
    // (read back as "Forlì" further down), a blank line and a second section.
    const QByteArrayList written = {"; scritto a mano",
                                    "[Azienda]",
                                    "PartitaIva=01234567897",
                                    "Nome=Vecchio Nome",
                                    "# dal commercialista",
                                    "Commercialista=Studio Rossi",
                                    "Comune=Forl\xC3\xAC",
                                    "",
                                    "[Altro]",
                                    "Chiave=valore"};
    // Lines are joined with CRLF and the file ends with one, so after splitting on '\n' each line
    // keeps a trailing '\r' and the last element is empty.
    tmp.write(QStringLiteral("Azienda.ini"), written.join("\r\n") + "\r\n");
    QCOMPARE(cli(tmp, {"azienda", "--nome", "Bottega Nuova"}).exitCode, 0);

    const QByteArrayList lines = tmp.read(QStringLiteral("Azienda.ini")).split('\n');
    for (const QByteArray& line : written)
        if (line != "Nome=Vecchio Nome")
            QVERIFY2(lines.contains(line + '\r'), line.constData());
    QVERIFY(lines.contains("Nome=Bottega Nuova\r"));
    QVERIFY(!lines.contains("Nome=Vecchio Nome\r"));
    // Our keys go in our section, none in the one that is not ours.
    QCOMPARE(lines.mid(lines.indexOf("[Altro]\r")), (QByteArrayList{"[Altro]\r", "Chiave=valore\r", ""}));
    const auto r = cli(tmp, {"azienda"});
    QVERIFY(r.out.contains(QStringLiteral("Denominazione: Bottega Nuova\n")));
    QVERIFY(r.out.contains(QStringLiteral("Comune: Forlì\n")));
}

// Outcomes a line a invoice; a second import of the same folder adds nothing; refused files do not stop the
// others.
void InvoiceCliTest::importAFolderTwice() {
    test::TempFolder tmp;
    QDir().mkpath(tmp.path(QStringLiteral("mese")));
    for (const char* name : {"IT01234567897_00015.xml", "IT01112223332_A0042.xml"})
        tmp.write(QStringLiteral("mese/") + QLatin1String(name), fixture(QLatin1String(name)));
    // 6 << 20 = 6,291,456 bytes of spaces, above the 5 MB limit named in the refusal.
    tmp.write(QStringLiteral("mese/grande.xml"), QByteArray(6 << 20, ' '));
    // Declares an external entity. The refusal is expected to come from the DOCTYPE itself, before
    // any entity is read.
    tmp.write(QStringLiteral("mese/entita.xml"),
              "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>");
    // A non-XML file is skipped silently: it gets no line in the output below.
    tmp.write(QStringLiteral("mese/note.txt"), "non una fattura");
    const QString dir = tmp.path(QStringLiteral("mese"));

    auto r = cli(tmp, {"fatture", dir});
    // Without any identity the import is a usage error and creates no archive.
    QCOMPARE(r.exitCode, 2); // no identity yet
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral("Operazioni_Incassi.pro"))));

    r = cli(tmp, {"fatture", "--mia-piva", "01234567897", dir});
    // Exit 1 because two files were refused, even though the other two were registered.
    QCOMPARE(r.exitCode, 1);
    const QString m = dir + QLatin1Char('/');
    // One line per file, in name order. Registered invoices carry the register and entry number
    // and the card's register and number; refused ones carry the reason.
    QCOMPARE(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{m + "IT01112223332_A0042.xml#1\tregistrata\tpagamenti\t1\tfornitori\t1\tnuova",
                          m + "IT01234567897_00015.xml#1\tregistrata\tincassi\t1\tclienti\t1\tnuova",
                          m + "entita.xml\trifiutata\til file contiene una dichiarazione DOCTYPE, che una fattura "
                              "elettronica non ha (rifiutata per sicurezza)",
                          m + "grande.xml\trifiutata\til file supera i 5 MB ammessi dal Sistema di Interscambio"}));

    QCOMPARE(cli(tmp, {"azienda", "--piva", "01234567897"}).exitCode, 0);
    // Now with the identity stored, the same two files given one by one are recognised as already
    // registered, each pointing at its existing entry.
    r = cli(tmp, {"fatture", m + "IT01234567897_00015.xml", m + "IT01112223332_A0042.xml"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, m + "IT01234567897_00015.xml#1\tgià presente\tincassi\t1\n" + m +
                        "IT01112223332_A0042.xml#1\tgià presente\tpagamenti\t1\n");
    QCOMPARE(cli(tmp, {"count", "incassi"}).out, QStringLiteral("1\n"));
    // Neither the repeated import nor the earlier one created a second client card.
    QCOMPARE(cli(tmp, {"count", "clienti"}).out, QStringLiteral("1\n"));
}

TALLIVO_TEST_GUILESS_MAIN(InvoiceCliTest)
#include "InvoiceCliTest.moc"
