/*
 * Runs the command-line program as a process on a temporary folder to check its VAT commands:
 * issuing, a rejection and its resend, a supplier's invoice imported, then the sales and purchase
 * registers, the periodic settlement, the index rebuild and the PDF print. Every call goes through
 * cli, so all the steps of one test work on the same folder and each sees what the earlier ones
 * left there. The usage rows check that each malformed VAT command exits with code 2, says why on
 * the error stream and prints nothing on the output.
 */
#include "core/fatturapa/VatRows.h"
#include "support/IssueFixture.h"
#include "support/PdfText.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace tallivo;
using test::runProcess;

namespace {

// The one client of every receipt laid out below; the expected register lines are built from these
// same two strings.
const QString kCompany = QStringLiteral("Officina Rossi S.r.l.");
const QString kCompanyVat = QStringLiteral("03699460170");

test::ProcessResult cli(const test::TempFolder& tmp, const QStringList& args) {
    // The folder option always comes before the command's own arguments; the whole result is
    // returned so callers can check exit code, output and errors.
    return runProcess(QStringLiteral(TALLIVO_CLI), QStringList{QStringLiteral("--dir"), tmp.dir()} + args);
}

// The number is padded with zeros to five digits: 2 gives IT01234567897_00002.xml, the invoice the
// rejection message below names.
QString invoiceName(int n) {
    return QStringLiteral("IT01234567897_%1.xml").arg(n, 5, 10, QLatin1Char('0'));
}

// The index's lines in order, the heading first: two indexes hold the same when these are equal.
QList<QByteArray> sortedLines(QByteArray bytes) {
    // Line endings are made uniform before splitting, so an index written with CRLF compares equal
    // to one written with LF.
    QList<QByteArray> lines = bytes.replace("\r\n", "\n").split('\n');
    // Only the lines after the first are sorted: the heading keeps its place and the order in
    // which rows were written stops mattering.
    std::sort(lines.begin() + 1, lines.end());
    return lines;
}

} // namespace

class VatCliTest : public QObject {
    Q_OBJECT
private slots:
    void registersKeptAsInvoicesComeAndGo();
    void usage_data();
    void usage();
};

// Three invoices issued, one of them rejected and sent again, and a supplier's invoice imported: the registers count
// each once, the index rebuilt from the files is the one kept, and the prints say the same.
void VatCliTest::registersKeptAsInvoicesComeAndGo() {
    test::TempFolder tmp;
    // One client card and three receipts, numbered 15, 16 and 17, for 122,00, 244,00 and 366,00;
    // emetti is then called with 1, 2 and 3.
    test::layIssuing(tmp, test::sampleBusiness(), {test::clientCard(kCompany, kCompanyVat, {})},
                     {test::receipt(QStringLiteral("15"), kCompany, kCompanyVat, QStringLiteral("122,00")),
                      test::receipt(QStringLiteral("16"), kCompany, kCompanyVat, QStringLiteral("244,00")),
                      test::receipt(QStringLiteral("17"), kCompany, kCompanyVat, QStringLiteral("366,00"))});
    for (const char* n : {"1", "2", "3"})
        QCOMPARE(cli(tmp, {"emetti", n, "--destinatario", "0000000"}).exitCode, 0);
    QDir().mkpath(tmp.path(QStringLiteral("sdi")));
    // The NS message is written for invoice 2, the one of 244,00; the register below shows it only
    // once, after number 17.
    const QString rejection = tmp.path(QStringLiteral("sdi/IT01234567897_00002_NS_001.xml"));
    QFile f(rejection);
    const QByteArray message = test::exchangeMessage(
        "NS", invoiceName(2), 222,
        "<DataOraRicezione>2026-03-11T10:00:00</DataOraRicezione><ListaErrori><Errore><Codice>00404</Codice>"
        "<Descrizione>Fattura duplicata</Descrizione></Errore></ListaErrori>");
    // Checks that the whole message was written; the file is closed before the program reads it.
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(message) == message.size());
    f.close();
    // The rejection goes through the same fatture command that later imports the supplier's
    // invoice, and must be read before reinvia.
    QCOMPARE(cli(tmp, {"fatture", rejection}).exitCode, 0);
    QCOMPARE(cli(tmp, {"reinvia", "2"}).exitCode, 0);
    const QString purchase = tmp.path(QStringLiteral("sdi/IT01112223332_A0042.xml"));
    // The supplier's invoice is copied from a fixture into the same sdi folder and then imported
    // by its path.
    tmp.write(QStringLiteral("sdi/IT01112223332_A0042.xml"),
              test::readFixture(QStringLiteral("fatture/IT01112223332_A0042.xml")));
    QCOMPARE(cli(tmp, {"fatture", purchase}).exitCode, 0);

    // The sales register over the whole year: the heading is compared word for word, then the
    // first three rows.
    test::ProcessResult r = cli(tmp, {"iva", "registro", "vendite", "--dal", "01/01/2026", "--al", "31/12/2026"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    QStringList lines = r.out.split(u'\n');
    QCOMPARE(lines.value(0), QStringLiteral("N.\tData\tNumero\tTipo\tCliente\tP. IVA / C.F.\tImponibile 22%\tIVA "
                                            "22%\tTotale"));
    // The rejected invoice is gone, its correction counted once, under the same number, after the invoices issued
    // before it on the same day.
    QCOMPARE(lines.mid(1, 3),
             (QStringList{
                 QStringLiteral("1\t10/03/2026\t15\tTD01\t%1\t%2\t100,00\t22,00\t122,00").arg(kCompany, kCompanyVat),
                 QStringLiteral("2\t10/03/2026\t17\tTD01\t%1\t%2\t300,00\t66,00\t366,00").arg(kCompany, kCompanyVat),
                 QStringLiteral("3\t10/03/2026\t16\tTD01\t%1\t%2\t200,00\t44,00\t244,00").arg(kCompany, kCompanyVat)}));
    // The footer sums the three rows: 100+300+200 gives 600,00 and 22+66+44 gives 132,00; the
    // rejected copy, if counted, would add 200,00 and 44,00.
    QVERIFY2(r.out.contains(QStringLiteral("\nTotale\t600,00\t132,00\n")), qPrintable(r.out));

    r = cli(tmp, {"iva", "registro", "acquisti", "--dal", "01/01/2026", "--al", "31/03/2026"});
    QCOMPARE(r.exitCode, 0);
    // The purchase row carries two pairs of amounts and their total: 100,00+22,00+50,00+5,00 =
    // 177,00.
    QVERIFY2(
        r.out.contains(QStringLiteral("1\t27/02/2026\t42/A\t27/02/2026\tTD01\tCartoleria Moderna Srl\t01112223332\t"
                                      "100,00\t22,00\t50,00\t5,00\t177,00\n")),
        qPrintable(r.out));

    // March: 132 due on sales, 27 deducted on the purchase registered in February: February's credit carried.
    r = cli(tmp, {"iva", "liquidazione", "--periodo", "2026-03"});
    QCOMPARE(r.exitCode, 0);
    // The credit of 27,00 is the purchase's 22,00 plus 5,00; March's 132,00 less it gives the
    // 105,00 to pay.
    QVERIFY2(r.out.contains(QStringLiteral("VP8\tCredito periodo precedente\t\t27,00\n")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("\tImporto da versare\t105,00\tCodice tributo 6003\n")), qPrintable(r.out));

    // The index made again from the files holds what was kept as the invoices came.
    const QByteArray kept = tmp.read(einvoice::kVatIndexFile);
    r = cli(tmp, {"iva", "--ricostruisci"});
    QCOMPARE(r.exitCode, 0);
    // The message is compared whole, count of invoices included.
    QCOMPARE(r.out, QStringLiteral("Indice IVA ricostruito: 5 fatture.\n"));
    // Compared with the heading first and the rows sorted, so only the content counts, not the
    // order the rows were appended in.
    QCOMPARE(sortedLines(tmp.read(einvoice::kVatIndexFile)), sortedLines(kept));

    const QString pdf = tmp.path(QStringLiteral("vendite.pdf"));
    // The same register printed to PDF; its text must carry the period heading and the same totals
    // as the terminal output.
    r = cli(tmp, {"iva", "registro", "vendite", "--dal", "01/01/2026", "--al", "31/12/2026", "--pdf", pdf});
    QCOMPARE(r.exitCode, 0);
    const QString text = test::pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Registro IVA vendite dal 01/01/2026 al 31/12/2026")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Totale 600,00 132,00")), qPrintable(text));
}

// Each row is one malformed VAT command and the part of the message the error stream must contain.
void VatCliTest::usage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("said");
    QTest::newRow("no register") << QStringList{"iva", "registro"} << "Indicare il registro: vendite o acquisti.";
    QTest::newRow("no dates") << QStringList{"iva", "registro", "vendite"}
                              << "Indicare il periodo con --dal GG/MM/AAAA e --al GG/MM/AAAA.";
    // The start date falls one day after the end date.
    QTest::newRow("dates reversed") << QStringList{"iva",        "registro", "vendite",   "--dal",
                                                   "02/01/2026", "--al",     "01/01/2026"}
                                    << "La data iniziale del periodo è successiva a quella finale.";
    // A month beyond 12 is refused with the message naming both accepted forms of the period.
    QTest::newRow("month 13") << QStringList{"iva", "liquidazione", "--periodo", "2026-13"}
                              << "Indicare il periodo con --periodo AAAA-MM (un mese) o AAAA-Tn (un trimestre, n da 1 "
                                 "a 4).";
    QTest::newRow("nothing") << QStringList{"iva"}
                             << "Indicare registro vendite|acquisti, liquidazione oppure --ricostruisci.";
}

void VatCliTest::usage() {
    QFETCH(QStringList, args);
    QFETCH(QString, said);
    test::TempFolder tmp;
    const test::ProcessResult r = cli(tmp, args);
    // Every malformed command gives exit code 2 and leaves the standard output empty.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    QCOMPARE(r.out, QString());
}

TALLIVO_TEST_GUILESS_MAIN(VatCliTest)
#include "VatCliTest.moc"
