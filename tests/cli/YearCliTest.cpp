/*
 * Runs the command-line program's andamento command, which splits a year into month lines with a
 * total, on a folder filled by fill, and checks the month lines, the totals, the filters, the PDF
 * and the refusals. Because fill lays the same receipts and payments for the first three tests,
 * every expected amount below can be traced by hand from it. The year's receipt total is also
 * checked against the statement command over the same year, so both read the registers alike.
 */
#include "support/Operations.h"
#include "support/PdfText.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

using namespace tallivo;
using test::runProcess;

namespace {

test::ProcessResult cli(const test::TempFolder& tmp, const QStringList& args) {
    // The folder option always comes first, so every command works on the test's temporary folder.
    return runProcess(QStringLiteral(TALLIVO_CLI), QStringList{QStringLiteral("--dir"), tmp.dir()} + args);
}

// Receipts in January and March 2025 and March 2024, one of 2025 whose amount does not read; payments in
// February 2025, one of them of another supplier.
void fill(const test::TempFolder& tmp) {
    // The valid receipts of the year asked are 100,00 in January and 50,50 in March, 150,50
    // together; the 20,00 of the earlier year shows in the March line's fourth amount; "dieci"
    // does not read and is counted nowhere.
    test::appendOperations(tmp.folder(), ArchiveKind::Incassi,
                           {{"10/01/2025", "Rossi Mario", "100,00", "MAN-1"},
                            {"15/03/2025", "Bianchi Srl", "50,50", "CONS"},
                            {"20/03/2024", "Rossi Mario", "20,00", "MAN-1"},
                            {"21/03/2025", "Rossi Mario", "dieci", "MAN-1"}});
    // Both payments fall in February: 30,00 + 0,25 gives the 30,25 of the February line.
    test::appendOperations(tmp.folder(), ArchiveKind::Pagamenti,
                           {{"02/02/2025", "Rossi Mario", "30,00", "MAN-1"}, {"03/02/2025", "Verdi", "0,25", "X"}});
}

} // namespace

class YearCliTest : public QObject {
    Q_OBJECT
private slots:
    void monthsAddUpToTheStatement();
    void filtersApplyToBoth();
    void pdf();
    void refused_data();
    void refused();
};

// Twelve month lines and the total; the total of each register is the statement's over the year, and the record
// the statement leaves out is left out and named here too.
void YearCliTest::monthsAddUpToTheStatement() {
    test::TempFolder tmp;
    fill(tmp);
    const test::ProcessResult r = cli(tmp, {"andamento", "--anno", "2025"});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Twelve months and the total line; SkipEmptyParts drops the empty piece after the last
    // newline.
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines.at(0), QStringLiteral("Gennaio\t100,00\t0,00\t100,00\t0,00\t0,00"));
    // No receipts, 30,25 paid, so the net is 0,00 − 30,25 = −30,25.
    QCOMPARE(lines.at(1), QStringLiteral("Febbraio\t0,00\t30,25\t-30,25\t0,00\t0,00"));
    QCOMPARE(lines.at(2), QStringLiteral("Marzo\t50,50\t0,00\t50,50\t20,00\t0,00"));
    // 150,50 received less 30,25 paid gives 120,25; the 20,00 of the earlier year is carried in
    // its own column.
    QCOMPARE(lines.at(12), QStringLiteral("Totale\t150,50\t30,25\t120,25\t20,00\t0,00"));
    // The unreadable receipt is the fourth one appended, and the error stream names it by that
    // number.
    QVERIFY2(r.err.contains(QStringLiteral("schede n. 4")), qPrintable(r.err));
    const test::ProcessResult statement =
        cli(tmp, {"statement", "incassi", "--from", "01/01/2025", "--to", "31/12/2025"});
    // The statement leaves out the same unreadable record, so its total matches the 150,50 above.
    QVERIFY(statement.out.contains(QStringLiteral("€ 150,50")));
}

// From a terminal a filter is for both registers.
void YearCliTest::filtersApplyToBoth() {
    test::TempFolder tmp;
    fill(tmp);
    // The filter matches regardless of case: Rossi's receipts give 100,00, Verdi's 0,25 drops out
    // of the payments, leaving 30,00 and a net of 70,00.
    const test::ProcessResult r = cli(tmp, {"andamento", "--anno", "2025", "--party", "rossi"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).at(12),
             QStringLiteral("Totale\t100,00\t30,00\t70,00\t20,00\t0,00"));
    // Only the CONS receipt of 50,50 matches; no payment or earlier-year receipt has that code.
    const test::ProcessResult byCode = cli(tmp, {"andamento", "--anno", "2025", "--code", "cons"});
    QCOMPARE(byCode.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).at(12),
             QStringLiteral("Totale\t50,50\t0,00\t50,50\t0,00\t0,00"));
}

// The window's page: the month names, the totals and the filters, and the path printed.
void YearCliTest::pdf() {
    test::TempFolder tmp;
    fill(tmp);
    const QString target = tmp.path(QStringLiteral("anno.pdf"));
    const test::ProcessResult r = cli(tmp, {"andamento", "--anno", "2025", "--pdf", target});
    QCOMPARE(r.exitCode, 0);
    // On success the output is only the PDF's absolute path.
    QCOMPARE(r.out.trimmed(), QFileInfo(target).absoluteFilePath());
    const QString text = test::pdfText(target);
    // Month names from both ends of the year and the three totals of the year must all be in the
    // page's text.
    for (const char* expected : {"Andamento dell'anno", "Gennaio", "Dicembre", "150,50", "30,25", "120,25"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

void YearCliTest::refused_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Each row gives the arguments, the exit code expected and a part of the error message; input
    // errors give 2.
    QTest::newRow("no year") << QStringList{"andamento"} << 2 << "--anno AAAA";
    QTest::newRow("two digits") << QStringList{"andamento", "--anno", "25"} << 2 << "Anno non valido";
    QTest::newRow("letters") << QStringList{"andamento", "--anno", "20x5"} << 2 << "Anno non valido";
    QTest::newRow("unknown option") << QStringList{"andamento", "--anno", "2025", "--from", "x"} << 2 << "--from";
    // The only row with exit code 3: refused() turns the register into a directory before running.
    QTest::newRow("register not a file") << QStringList{"andamento", "--anno", "2025"} << 3 << "un file normale";
}

void YearCliTest::refused() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    test::TempFolder tmp;
    // A directory is made in place of Operazioni_Pagamenti.pro only for the exit-code-3 row; the
    // other rows run on an empty folder.
    if (exitCode == 3)
        QDir().mkdir(tmp.path(QStringLiteral("Operazioni_Pagamenti.pro")));
    const test::ProcessResult r = cli(tmp, args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // A refused command writes nothing on the standard output.
    QVERIFY(r.out.isEmpty());
}

TALLIVO_TEST_GUILESS_MAIN(YearCliTest)
#include "YearCliTest.moc"
