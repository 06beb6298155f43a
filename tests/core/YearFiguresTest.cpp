#include "core/charts/YearFigures.h"
#include "core/charts/ChartScale.h"
#include "core/charts/YearText.h"
#include "core/statements/Statement.h"
#include "support/Operations.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <map>

using namespace tallivo;
using namespace tallivo::charts;

namespace {

constexpr int kYear = 2025;
const ArchiveKind kRegisters[] = {ArchiveKind::Incassi, ArchiveKind::Pagamenti};

QString cents(qint64 c) {
    return QStringLiteral("%1,%2").arg(c / 100).arg(c % 100, 2, 10, QLatin1Char('0'));
}

QString lastDay(int year, int month) {
    return QStringLiteral("%1/%2/%3")
        .arg(QDate(year, month, 1).daysInMonth())
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(year);
}

QString firstDay(int year, int month) {
    return QStringLiteral("01/%1/%2").arg(month, 2, 10, QLatin1Char('0')).arg(year);
}

// Both registers, whose months are known by construction: in month m of 2025 the receipts register holds m
// operations and the payments register 13 - m, in 2024 every other month two of each, amounts of odd cents that a
// binary sum does not keep exactly; among them operations of other years, one with no amount due, and records whose
// date or amount does not read, in and out of the two years. Parties and codes alternate, for the filters.
struct Registers {
    test::TempFolder tmp;
    // register, year, month -> the cents due there, counted from what was written
    std::map<std::tuple<ArchiveKind, int, int>, qint64> expected;

    Registers() {
        for (ArchiveKind kind : kRegisters) {
            std::vector<test::Operation> operations;
            const auto add = [&](const QString& date, const QString& due, int i) {
                operations.push_back({date,
                                      i % 2 ? QStringLiteral("Rossi Mario") : QStringLiteral("Officina Bianchi Srl"),
                                      due, i % 3 ? QStringLiteral("MAN-%1").arg(i % 3) : QStringLiteral("CONS")});
            };
            const auto clean = [&](int year, int month, int i) {
                const qint64 c = 1000 * month + 101 * i + (kind == ArchiveKind::Incassi ? 7 : 3);
                add(QStringLiteral("%1/%2/%3")
                        .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                        .arg(month, 2, 10, QLatin1Char('0'))
                        .arg(year),
                    cents(c), i);
                expected[{kind, year, month}] += c;
            };
            for (int month = 1; month <= 12; ++month) {
                const int n = kind == ArchiveKind::Incassi ? month : 13 - month;
                for (int i = 1; i <= n; ++i)
                    clean(kYear, month, i);
                if (month % 2)
                    for (int i = 1; i <= 2; ++i)
                        clean(kYear - 1, month, i + month);
                if (month == 3) {
                    add(QStringLiteral("15/03/2023"), QStringLiteral("99,99"), 1);    // two years before
                    add(QStringLiteral("15/03/2026"), QStringLiteral("99,99"), 2);    // the year after
                    add(QStringLiteral("15/03/2025"), QString(), 3);                  // nothing due
                    add(QStringLiteral("16/03/2025"), QStringLiteral("1.250,00"), 4); // unreadable amount
                    add(QStringLiteral("30/02/2025"), QStringLiteral("5"), 5);        // unreadable date
                    add(QStringLiteral("16/03/2023"), QStringLiteral("dieci"), 6);    // out of both years
                    add(QStringLiteral("16/03/2024"), QStringLiteral("dieci"), 7);    // the year before
                }
            }
            test::appendOperations(tmp.folder(), kind, operations);
        }
    }
};

statements::Statement statement(const Registers& r, ArchiveKind kind, const QString& from, const QString& to,
                                const Filters& filters = {}) {
    return statements::runQuery(r.tmp.folder(), {kind, from, to, filters.party, filters.code});
}

QList<qint64> listOf(const std::vector<qint64>& numbers) {
    return QList<qint64>(numbers.begin(), numbers.end());
}

// Receipts of the year and payments of the year before, by month from 0.
YearFigures figures(const std::map<int, double>& receipts, const std::map<int, double>& paymentsBefore) {
    YearFigures f;
    f.year = kYear;
    for (const auto& [month, value] : receipts)
        f.receipts.year.months[std::size_t(month)] = value;
    for (const auto& [month, value] : paymentsBefore)
        f.payments.previous.months[std::size_t(month)] = value;
    return f;
}

} // namespace

class YearFiguresTest : public QObject {
    Q_OBJECT
private slots:
    void monthsAreTheStatements();
    void filters_data();
    void filters();
    void emptyAndPaymentsOnly();
    void progressAndStop();
    void unreadableRegister();
    void scale_data();
    void scale();
    void texts();
};

// Every month of each register, and each whole year, is what the statement of that period says, to the cent, and
// what was written; the records the statement over both years leaves out are left out and named here too.
void YearFiguresTest::monthsAreTheStatements() {
    const Registers r;
    const YearFigures f = runYearQuery(r.tmp.folder(), {kYear, {}, {}});
    QVERIFY(!f.failed());
    QVERIFY(!f.stopped);
    for (ArchiveKind kind : kRegisters) {
        for (int year : {kYear, kYear - 1}) {
            const MonthTotals& totals = year == kYear ? f.of(kind).year : f.of(kind).previous;
            for (int month = 1; month <= 12; ++month) {
                const double got = totals.months[std::size_t(month - 1)];
                const statements::Statement s = statement(r, kind, firstDay(year, month), lastDay(year, month));
                QCOMPARE(statements::formatTotal(got), statements::formatTotal(s.total));
                QCOMPARE(
                    statements::formatTotal(got),
                    statements::formatTotal(
                        double(r.expected.count({kind, year, month}) ? r.expected.at({kind, year, month}) : 0) / 100));
            }
            // Summed in the statement's order: the very same number.
            QCOMPARE(totals.total, statement(r, kind, firstDay(year, 1), lastDay(year, 12)).total);
        }
        const statements::Statement both = statement(r, kind, firstDay(kYear - 1, 1), lastDay(kYear, 12));
        QCOMPARE(listOf(f.of(kind).unreadable), listOf(both.unreadable));
        QCOMPARE(f.of(kind).unreadable.size(), std::size_t(3)); // the amount, the date and the year before's amount
    }
    QCOMPARE(unreadableWarnings(f).size(), 2);
    QVERIFY(unreadableWarnings(f).at(1).startsWith(
        QStringLiteral("Attenzione: alcune operazioni del registro dei pagamenti contengono una data o un importo "
                       "non validi e non sono state incluse nel riepilogo (schede n. ")));
}

void YearFiguresTest::filters_data() {
    QTest::addColumn<QStringList>("receipts"); // party, code
    QTest::addColumn<QStringList>("payments");
    QTest::newRow("party of the receipts") << QStringList{"rossi", ""} << QStringList{"", ""};
    QTest::newRow("code of the payments") << QStringList{"", "man-2"} << QStringList{"", "MAN-1"};
    QTest::newRow("both filters, both registers") << QStringList{"bianchi", "cons"} << QStringList{"ROSSI", "man"};
    QTest::newRow("blank filters impose nothing") << QStringList{"  ", ""} << QStringList{"", " "};
    QTest::newRow("filter not trimmed") << QStringList{" Bianchi", ""} << QStringList{"", ""};
}

// Each register's filters are the statement's filters of that register, and only of it.
void YearFiguresTest::filters() {
    QFETCH(QStringList, receipts);
    QFETCH(QStringList, payments);
    const Registers r;
    const Filters filters[] = {{receipts[0], receipts[1]}, {payments[0], payments[1]}};
    const YearFigures f = runYearQuery(r.tmp.folder(), {kYear, filters[0], filters[1]});
    for (int i = 0; i < 2; ++i)
        for (int month = 1; month <= 12; ++month) {
            const statements::Statement s =
                statement(r, kRegisters[i], firstDay(kYear, month), lastDay(kYear, month), filters[i]);
            QCOMPARE(statements::formatTotal(f.of(kRegisters[i]).year.months[std::size_t(month - 1)]),
                     statements::formatTotal(s.total));
        }
}

// A year with no operation is a year of zeros, not a failure; a year of payments only runs below zero.
void YearFiguresTest::emptyAndPaymentsOnly() {
    test::TempFolder tmp;
    YearFigures f = runYearQuery(tmp.folder(), {kYear, {}, {}});
    QVERIFY(!f.failed());
    QCOMPARE(f.receipts.year.total, 0.0);
    QCOMPARE(f.payments.previous.total, 0.0);
    QVERIFY(f.receipts.unreadable.empty() && f.payments.unreadable.empty());
    QCOMPARE(textLines(f).last(), QStringLiteral("Totale\t0,00\t0,00\t0,00\t0,00\t0,00"));

    test::appendOperations(tmp.folder(), ArchiveKind::Pagamenti, {{"10/02/2025", "Verdi", "120,50"}});
    f = runYearQuery(tmp.folder(), {kYear, {}, {}});
    QCOMPARE(f.difference(0), 0.0);
    QCOMPARE(f.difference(1), -120.5);
    QCOMPARE(f.cumulative(11), -120.5);
    QCOMPARE(textLines(f).at(1), QStringLiteral("Febbraio\t0,00\t120,50\t-120,50\t0,00\t0,00"));
    const ValueScale s = chartScale(f, true);
    QVERIFY(s.low <= -120.5 && s.high >= 0);
}

// The progress runs over both registers' records; a stop leaves figures that say they are not whole.
void YearFiguresTest::progressAndStop() {
    const Registers r;
    const auto count = [&](ArchiveKind kind) {
        return r.tmp.size(archiveInfo(kind).fileName) / archiveInfo(kind).layout.size();
    };
    const qint64 receipts = count(ArchiveKind::Incassi), all = receipts + count(ArchiveKind::Pagamenti);
    QList<std::pair<qint64, qint64>> told;
    runYearQuery(r.tmp.folder(), {kYear, {}, {}}, [&](qint64 done, qint64 total) {
        told.append({done, total});
        return true;
    });
    // The registers are short: told once before each.
    QCOMPARE(told, (QList<std::pair<qint64, qint64>>{{0, all}, {receipts, all}}));
    const YearFigures stopped = runYearQuery(r.tmp.folder(), {kYear, {}, {}}, [](qint64, qint64) { return false; });
    QVERIFY(stopped.stopped);
    QCOMPARE(stopped.receipts.year.total, 0.0);
}

void YearFiguresTest::unreadableRegister() {
    test::TempFolder tmp;
    QDir().mkdir(tmp.path(QStringLiteral("Operazioni_Pagamenti.pro")));
    const YearFigures f = runYearQuery(tmp.folder(), {kYear, {}, {}});
    QVERIFY(f.failed());
    QVERIFY(!f.failureText().isEmpty());
}

void YearFiguresTest::scale_data() {
    QTest::addColumn<double>("least");
    QTest::addColumn<double>("most");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("step");
    QTest::addColumn<QString>("label"); // of the highest tick
    QTest::newRow("nothing") << 0.0 << 0.0 << 0.0 << 100.0 << 20.0 << "€ 100";
    QTest::newRow("thousands") << 0.0 << 11234.5 << 0.0 << 12500.0 << 2500.0 << "€ 12.500";
    QTest::newRow("below zero") << -300.0 << 1000.0 << -500.0 << 1000.0 << 500.0 << "€ 1.000";
    QTest::newRow("only below zero") << -120.5 << 0.0 << -125.0 << 0.0 << 25.0 << "€ 0";
    QTest::newRow("on a step") << 0.0 << 1000.0 << 0.0 << 1000.0 << 200.0 << "€ 1.000";
    QTest::newRow("cents") << 0.0 << 0.9 << 0.0 << 1.0 << 0.2 << "€ 1,00";
}

void YearFiguresTest::scale() {
    QFETCH(double, least);
    QFETCH(double, most);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, step);
    QFETCH(QString, label);
    const ValueScale s = valueScale(least, most);
    QCOMPARE(s.low, low);
    QCOMPARE(s.high, high);
    QCOMPARE(s.step, step);
    QCOMPARE(axisLabel(s.high, s), label);
}

void YearFiguresTest::texts() {
    const YearFigures f = figures({{2, 1500.5}, {3, 80}}, {{2, 1200}});
    QCOMPARE(euroText(-1234567.891), QStringLiteral("€ -1.234.567,89"));
    QCOMPARE(euroText(-0.001), QStringLiteral("€ 0,00"));
    QCOMPARE(barTip(f, ArchiveKind::Incassi, 2, false),
             QStringLiteral("Marzo 2025 - Incassi\n€ 1.500,50\nRispetto a marzo 2024 (€ 0,00): € +1.500,50"));
    QCOMPARE(
        barTip(f, ArchiveKind::Pagamenti, 2, false),
        QStringLiteral("Marzo 2025 - Pagamenti\n€ 0,00\nRispetto a marzo 2024 (€ 1.200,00): € -1.200,00, -100,0%"));
    QCOMPARE(barTip(f, ArchiveKind::Pagamenti, 2, true), QStringLiteral("Marzo 2024 - Pagamenti\n€ 1.200,00"));
    QCOMPARE(differenceTip(f, 3), QStringLiteral("Differenza progressiva 2025 a fine aprile\n€ 1.580,50"));
    QCOMPARE(filtersText({kYear, {}, {" ", ""}}),
             QStringLiteral("Senza filtri: tutti gli incassi e tutti i pagamenti"));
    QCOMPARE(filtersText({kYear, {" Rossi ", "MAN"}, {}}),
             QStringLiteral("Incassi: cliente \"Rossi\", codice \"MAN\" - Pagamenti: tutti"));
    QCOMPARE(filtersText({kYear, {}, {"", "cons"}}), QStringLiteral("Incassi: tutti - Pagamenti: codice \"cons\""));
    // The same filters, as the statement compares them, are said once.
    QCOMPARE(filtersText(YearQuery::both(kYear, {"rossi", ""})),
             QStringLiteral("Incassi e pagamenti: cliente o fornitore \"rossi\""));
    QCOMPARE(filtersText({kYear, {"Rossi", " MAN"}, {"rossi", " man"}}),
             QStringLiteral("Incassi e pagamenti: cliente o fornitore \"Rossi\", codice \"MAN\""));
    QCOMPARE(tableHeader(kYear), (QStringList{"Mese", "Incassi 2025", "Pagamenti 2025", "Differenza 2025",
                                              "Incassi 2024", "Pagamenti 2024"}));
    QCOMPARE(tableRows(f).at(2), (QStringList{"Marzo", "1.500,50", "0,00", "1.500,50", "0,00", "1.200,00"}));
    QCOMPARE(textLines(f).at(2), QStringLiteral("Marzo\t1500,50\t0,00\t1500,50\t0,00\t1200,00"));
    QCOMPARE(textLines(f).size(), 13);
}

TALLIVO_TEST_GUILESS_MAIN(YearFiguresTest)
#include "YearFiguresTest.moc"
