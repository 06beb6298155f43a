// tallivo-cli pdf fattura: the readable pages of a FatturaPA file, end to end.
#include "support/PdfText.h"
#include "support/SignedFile.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QProcess>

using namespace tallivo;
using test::runProcess;

namespace {

// Prepends --dir so the program folder, where the default Fattura.pdf is written, is tmp.
test::ProcessResult cli(const test::TempFolder& tmp, const QStringList& args) {
    return runProcess(QStringLiteral(TALLIVO_CLI), QStringList{QStringLiteral("--dir"), tmp.dir()} + args);
}

// The one readable invoice every case starts from; failures() derives its bad-date copy from it.
QByteArray invoice() {
    return test::readFixture(QStringLiteral("fatture/lettura/IT01234567897_00100.xml"));
}

} // namespace

class InvoicePdfCliTest : public QObject {
    Q_OBJECT
private slots:
    void plainAndSigned();
    void failures_data();
    void failures();
};

// Fattura.pdf in the program folder, its full path printed; a signed file, elsewhere with --out.
void InvoicePdfCliTest::plainAndSigned() {
    test::TempFolder tmp;
    // The invoice sits inside the program folder but is passed by full path.
    tmp.write(QStringLiteral("IT01234567897_00100.xml"), invoice());
    auto r = cli(tmp, {"pdf", "fattura", tmp.path(QStringLiteral("IT01234567897_00100.xml"))});
    QCOMPARE(r.exitCode, 0);
    // With no --out, the PDF is named Fattura.pdf in the program folder, and stdout carries only
    // its absolute path and a newline.
    QCOMPARE(r.out, tmp.path(QStringLiteral("Fattura.pdf")) + '\n');
    QString text = test::pdfReadingText(tmp.path(QStringLiteral("Fattura.pdf")));
    // These strings are searched in the text extracted from the PDF: the number and date, the
    // parties, the total in Italian number format and the source file name.
    for (const char* expected : {"Fattura N. FV-2026/100 del 05/03/2026", "Ing. Verdi Luigi", "Officina Nord Srl",
                                 "Totale documento (EUR)", "1.470,75", "IT01234567897_00100.xml"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    // The document's Title metadata repeats the number and date, with a lowercase "n." unlike the
    // page text.
    QCOMPARE(test::pdfInfo(tmp.path(QStringLiteral("Fattura.pdf")), QStringLiteral("Title")),
             QStringLiteral("Fattura n. FV-2026/100 del 05/03/2026"));

    // The signed copy is written base64-encoded, so the pdf command must accept that form of a
    // .p7m as well.
    tmp.write(QStringLiteral("IT01234567897_00100.xml.p7m"), test::signedEnvelope(invoice()).toBase64());
    QDir().mkpath(tmp.path(QStringLiteral("stampe")));
    QProcess p;
    // Runs the binary directly rather than through cli(), so the relative input and --out paths
    // resolve against tmp.
    p.setWorkingDirectory(tmp.dir());
    p.start(QStringLiteral(TALLIVO_CLI),
            {"--dir", tmp.dir(), "pdf", "fattura", "IT01234567897_00100.xml.p7m", "--out", "stampe/firmata.pdf"});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    // The relative --out is printed resolved to its absolute path under tmp.
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), tmp.path(QStringLiteral("stampe/firmata.pdf")) + '\n');
    text = test::pdfReadingText(tmp.path(QStringLiteral("stampe/firmata.pdf")));
    // The page of a signed file states that the signature was not checked, and still shows the
    // same total as the plain file.
    QVERIFY(text.contains(QStringLiteral("File firmato digitalmente: la firma non è stata verificata.")));
    QVERIFY(text.contains(QStringLiteral("1.470,75")));
}

// Exit codes in use here: 1 for a file read but refused as an invoice, 3 for a file that cannot be
// read or written, 2 for a command given wrongly.
void InvoicePdfCliTest::failures_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    QTest::newRow("not an invoice") << QStringList{"pdf", "fattura", "ordine.xml"} << 1
                                    << "Fattura rifiutata: il file non è una fattura elettronica FatturaPA (elemento "
                                       "principale Ordine).\n";
    // 30 February does not exist, so the date fails even though it has the AAAA-MM-GG shape.
    QTest::newRow("a date of no day")
        << QStringList{"pdf", "fattura", "data.xml"} << 1
        << "Fattura rifiutata: la data \"2026-02-30\" di Data non è una data valida (AAAA-MM-GG).\n";
    QTest::newRow("no such file") << QStringList{"pdf", "fattura", "manca.xml"} << 3
                                  << "Attenzione: impossibile leggere il file \"manca.xml\": il file non esiste.\n";
    // The program folder itself, passed as "."; it is refused as not a regular file.
    QTest::newRow("a folder") << QStringList{"pdf", "fattura", "."} << 3
                              << "Attenzione: impossibile leggere il file \".\": non è un file normale.\n";
    // The output folder is missing; the message names only the file name of --out, not its folder.
    QTest::newRow("an output into no folder")
        << QStringList{"pdf", "fattura", "buona.xml", "--out", "manca/Fattura.pdf"} << 3
        << "Attenzione: impossibile scrivere il file \"Fattura.pdf\": la cartella non esiste.\n";
    // A usage error adds the pointer to --help on a second line.
    QTest::newRow("no file named") << QStringList{"pdf", "fattura"} << 2
                                   << "Indicare il file della fattura elettronica (.xml o .xml.p7m).\nUsa "
                                      "\"tallivo-cli --help\" per l'elenco dei comandi.\n";
}

// A refused invoice says why (exit 1), a file that cannot be read or written says so (exit 3); no PDF is left.
void InvoicePdfCliTest::failures() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    test::TempFolder tmp;
    // All three input files are written for every row, so each row differs only in its arguments.
    tmp.write(QStringLiteral("ordine.xml"), "<?xml version=\"1.0\"?><Ordine><Numero>1</Numero></Ordine>");
    tmp.write(QStringLiteral("data.xml"), invoice().replace("<Data>2026-03-05</Data>", "<Data>2026-02-30</Data>"));
    tmp.write(QStringLiteral("buona.xml"), invoice());
    QProcess p;
    p.setWorkingDirectory(tmp.dir());
    p.start(QStringLiteral(TALLIVO_CLI), QStringList{"--dir", tmp.dir()} + args);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), exitCode);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), err);
    // A failure prints nothing on stdout, so no path is announced for a PDF that was not made.
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
    // In the "manca/Fattura.pdf" row, no default Fattura.pdf is written in its place either.
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral("Fattura.pdf"))));
}

TALLIVO_TEST_GUILESS_MAIN(InvoicePdfCliTest)
#include "InvoicePdfCliTest.moc"
