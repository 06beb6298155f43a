/*
 * Checks the conversion between dates and their day/month/four-digit-year text in both directions.
 * parseDateText must accept only that exact form with a real calendar date, and answers a null
 * QDate for anything else. dateText must write the same form whatever the default locale is.
 */
#include "core/base/DateText.h"
#include "support/TestMain.h"

#include <QLocale>

using namespace tallivo;

class DateTextTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void writtenWhateverTheLocale();
};

void DateTextTest::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("plain") << "07/03/2022" << QDate(2022, 3, 7);
    QTest::newRow("leap day") << "29/02/2024" << QDate(2024, 2, 29);
    // 2023 is not a leap year, so 29 February does not exist and the text gives a null date even
    // though its form is right.
    QTest::newRow("no such day") << "29/02/2023" << QDate();
    QTest::newRow("month 13") << "01/13/2022" << QDate();
    QTest::newRow("short year") << "07/03/22" << QDate();
    QTest::newRow("dashes") << "07-03-2022" << QDate();
    QTest::newRow("one-digit day") << "7/03/2022 " << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void DateTextTest::parse() {
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(parseDateText(text), date);
}

void DateTextTest::writtenWhateverTheLocale() {
    // A United States locale would put the month first, so the expected text shows that the day
    // stays first regardless of the locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(dateText(QDate(2026, 12, 5)), QStringLiteral("05/12/2026"));
    QCOMPARE(dateText(QDate()), QString());
    // Every digit of a four-digit year, and years past them as the toolkit writes them.
    QCOMPARE(dateText(QDate(987, 1, 31)), QStringLiteral("31/01/0987"));
    QCOMPARE(dateText(QDate(9999, 12, 31)), QStringLiteral("31/12/9999"));
    QCOMPARE(dateText(QDate(10000, 1, 1)), QDate(10000, 1, 1).toString(QStringLiteral("dd/MM/yyyy")));
}

TALLIVO_TEST_GUILESS_MAIN(DateTextTest)
#include "DateTextTest.moc"
