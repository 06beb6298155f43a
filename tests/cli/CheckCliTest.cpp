/*
 * Runs the tallivo-cli check command in a fresh temporary program folder and compares its standard
 * output and exit status for the four checks: cf, piva, carta and iban. Each verdict row gives the
 * arguments, the expected status and the whole expected output. Each bad-usage row expects status
 * 2, nothing on standard output, and a hint naming the four checks on standard error.
 */
#include "support/TempFolder.h"
#include "support/TestMain.h"
#include "support/ValidatorTexts.h"

using namespace tallivo;
using namespace tallivo::test;

class CheckCliTest : public QObject {
    Q_OBJECT
private slots:
    void verdicts_data();
    void verdicts();
    void badUsage_data();
    void badUsage();
};

void CheckCliTest::verdicts_data() {
    QTest::addColumn<QStringList>("args");
    // Status 0 means a valid text and 1 a wrong one. Status 2 means the text could not be checked,
    // as the empty cf and grouped IBAN rows show.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::newRow("cf valid") << QStringList{"cf", "RSSMRA85T10A562S"} << 0 << kCfValid + "\n";
    QTest::newRow("piva valid, CR LF kept") << QStringList{"piva", "12345671205"} << 0 << kPivaValid + "Bologna 2.\n";
    // The blanks in the card number reach the verdict unchanged, so the expected text carries them
    // as typed.
    QTest::newRow("carta with blanks, as written")
        << QStringList{"carta", "4111 1111 1111 1111"} << 0
        << "Il numero di carta di credito 4111 1111 1111 1111 risulta valido.\r\n\r\nLa carta di credito è del tipo "
           "Visa.\n";
    QTest::newRow("carta wrong") << QStringList{"carta", "4111111111111112"} << 1 << kCardWrong + "\n";
    // No typing rules: the blanks of a grouped Italian IBAN count towards its length.
    QTest::newRow("iban in groups") << QStringList{"iban", "IT60 X054 2811 1010 0000 0123 456"} << 2
                                    << kIbanLength + "\n";
    QTest::newRow("cf empty") << QStringList{"cf", ""} << 2 << kCfLength + "\n";
}

void CheckCliTest::verdicts() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    test::TempFolder tmp;
    const auto r = test::runProcess(QStringLiteral(TALLIVO_CLI),
                                    QStringList{QStringLiteral("--dir"), tmp.dir(), QStringLiteral("check")} + args);
    QCOMPARE(r.out, out);
    QCOMPARE(r.exitCode, exitCode);
    // A verdict, even a failing one, writes nothing on standard error.
    QVERIFY(r.err.isEmpty());
}

void CheckCliTest::badUsage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown check") << QStringList{"cap", "47121"};
    QTest::newRow("no text") << QStringList{"iban"};
    QTest::newRow("text not quoted") << QStringList{"carta", "4111", "1111"};
}

void CheckCliTest::badUsage() {
    QFETCH(QStringList, args);
    test::TempFolder tmp;
    const auto r = test::runProcess(QStringLiteral(TALLIVO_CLI),
                                    QStringList{QStringLiteral("--dir"), tmp.dir(), QStringLiteral("check")} + args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.out.isEmpty());
    // Any misuse, whether an unknown check, a missing text or a text split over two arguments,
    // gets the same hint listing the four accepted checks.
    QVERIFY(r.err.contains(QStringLiteral("cf, piva, carta o iban")));
}

TALLIVO_TEST_GUILESS_MAIN(CheckCliTest)
#include "CheckCliTest.moc"
