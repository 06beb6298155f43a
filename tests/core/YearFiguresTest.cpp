/*
 * Checks the yearly charts against the statements module. A fixture writes both operation
 * registers with month totals known by construction. runYearQuery reads them into YearFigures, and
 * each month, year and unreadable-record list is compared with the statement of the same period
 * and filters. Other slots build YearFigures by hand through figures() and check the functions fed
 * by them: scales and cut bars, quarters, percentages, tips, table rows, text lines and filter
 * descriptions. Each slot builds its own Registers or temporary folder, so no files are shared
 * between slots.
 */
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

// The year under test; the fixture also writes kYear - 1 as the comparison year, and 2023 and 2026
// as years that must be left out.
constexpr int kYear = 2025;
// Order matters: filters() pairs element 0 with the receipts filters of a YearQuery and element 1
// with the payments filters.
const ArchiveKind kRegisters[] = {ArchiveKind::Incassi, ArchiveKind::Pagamenti};

// Writes c cents as whole units, a comma and two padded digits, the form written into the
// registers: 3209 gives "32,09" and 5 gives "0,05". Only called with positive c.
QString cents(qint64 c) {
    return QStringLiteral("%1,%2").arg(c / 100).arg(c % 100, 2, 10, QLatin1Char('0'));
}

// Last day of the month as dd/MM/yyyy, found through daysInMonth, so lastDay(2024, 2) is
// "29/02/2024" and lastDay(2025, 2) is "28/02/2025".
QString lastDay(int year, int month) {
    return QStringLiteral("%1/%2/%3")
        .arg(QDate(year, month, 1).daysInMonth())
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(year);
}

// With lastDay it bounds a statement to exactly one month, both ends included in the same
// dd/MM/yyyy form.
QString firstDay(int year, int month) {
    return QStringLiteral("01/%1/%2").arg(month, 2, 10, QLatin1Char('0')).arg(year);
}

// Both registers, whose months are known by construction: in month m of 2025 the receipts register holds m
// operations and the payments register 13 - m, in 2024 every other month two of each, amounts of odd cents that a
// binary sum does not keep exactly; among them operations of other years, one with no amount due, and records whose
// date or amount does not read, in and out of the two years. Parties and codes alternate, for the filters.
struct Registers {
    // Holds both register files; statement() and the slots read tmp.folder(), so the Registers
    // must outlive every query on it.
    test::TempFolder tmp;
    // register, year, month -> the cents due there, counted from what was written
    std::map<std::tuple<ArchiveKind, int, int>, qint64> expected;

    // Gathers each register's whole list of operations first, then writes it in one call.
    Registers() {
        for (ArchiveKind kind : kRegisters) {
            std::vector<test::Operation> operations;
            // Appends one record without counting it in expected. i picks the party by parity and
            // the code by i % 3: i = 1 gives Rossi Mario with MAN-1, i = 2 Officina Bianchi Srl
            // with MAN-2, i = 3 Rossi Mario with CONS.
            const auto add = [&](const QString& date, const QString& due, int i) {
                operations.push_back({date,
                                      i % 2 ? QStringLiteral("Rossi Mario") : QStringLiteral("Officina Bianchi Srl"),
                                      due, i % 3 ? QStringLiteral("MAN-%1").arg(i % 3) : QStringLiteral("CONS")});
            };
            // Adds a well-formed operation and counts its cents in expected. Its day is i % 28 +
            // 1, and i never exceeds 13 here, so the day stays between 2 and 14 and is valid in
            // every month.
            const auto clean = [&](int year, int month, int i) {
                // Worked example: receipts, March, i = 2 give 3000 + 202 + 7 = 3209 cents, written
                // "32,09". The different endings keep the two registers' amounts apart.
                const qint64 c = 1000 * month + 101 * i + (kind == ArchiveKind::Incassi ? 7 : 3);
                add(QStringLiteral("%1/%2/%3")
                        .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                        .arg(month, 2, 10, QLatin1Char('0'))
                        .arg(year),
                    cents(c), i);
                expected[{kind, year, month}] += c;
            };
            for (int month = 1; month <= 12; ++month) {
                // Receipts grow with the month and payments shrink: January has 1 receipt and 12
                // payments, December 12 receipts and 1 payment.
                const int n = kind == ArchiveKind::Incassi ? month : 13 - month;
                for (int i = 1; i <= n; ++i)
                    clean(kYear, month, i);
                // Only odd months of 2024 get operations, two each, with i = month + 1 and month +
                // 2. Even months of 2024 have no expected entry, so their total must be zero.
                if (month % 2)
                    for (int i = 1; i <= 2; ++i)
                        clean(kYear - 1, month, i + month);
                // Extras only in March. None goes through clean, so expected never includes them,
                // and March must total as if they were absent.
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
            // One write per register, after all of its operations are gathered.
            test::appendOperations(tmp.folder(), kind, operations);
        }
    }
};

// Runs the statement query over the fixture's folder for one register and date range, with the
// party and code of filters; the default filters impose nothing.
statements::Statement statement(const Registers& r, ArchiveKind kind, const QString& from, const QString& to,
                                const Filters& filters = {}) {
    return statements::runQuery(r.tmp.folder(), {kind, from, to, filters.party, filters.code});
}

// Copies into a QList so that QCOMPARE can compare and print the two unreadable lists.
QList<qint64> listOf(const std::vector<qint64>& numbers) {
    return QList<qint64>(numbers.begin(), numbers.end());
}

// Receipts of the year and payments of the year before, by month from 0.
YearFigures figures(const std::map<int, double>& receipts, const std::map<int, double>& paymentsBefore) {
    // The given months are the only data set. Keys are months from 0, so 2 is March, and must lie
    // in 0 to 11.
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
    void cut_data();
    void cut();
    void quarters();
    void percent_data();
    void percent();
    void filterTexts_data();
    void filterTexts();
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
            // year holds kYear's totals and previous holds kYear - 1's, for either register.
            const MonthTotals& totals = year == kYear ? f.of(kind).year : f.of(kind).previous;
            for (int month = 1; month <= 12; ++month) {
                const double got = totals.months[std::size_t(month - 1)];
                const statements::Statement s = statement(r, kind, firstDay(year, month), lastDay(year, month));
                // Compared as formatted text, to the cent, since sums of many amounts in binary
                // may differ in the last bits from the statement's own order of addition.
                QCOMPARE(statements::formatTotal(got), statements::formatTotal(s.total));
                // A second check, against what was written: expected cents divided by 100, or zero
                // for a month with no clean operation, such as February 2024.
                QCOMPARE(
                    statements::formatTotal(got),
                    statements::formatTotal(
                        double(r.expected.count({kind, year, month}) ? r.expected.at({kind, year, month}) : 0) / 100));
            }
            // Summed in the statement's order: the very same number.
            QCOMPARE(totals.total, statement(r, kind, firstDay(year, 1), lastDay(year, 12)).total);
        }
        // The statement over 2024 and 2025 together. The 2023 "dieci" record lies outside it, so
        // neither list may contain it.
        const statements::Statement both = statement(r, kind, firstDay(kYear - 1, 1), lastDay(kYear, 12));
        QCOMPARE(listOf(f.of(kind).unreadable), listOf(both.unreadable));
        QCOMPARE(f.of(kind).unreadable.size(), std::size_t(3)); // the amount, the date and the year before's amount
    }
    // One warning per register, as each holds unreadable records; index 1 is the payments
    // register.
    QCOMPARE(unreadableWarnings(f).size(), 2);
    QVERIFY(unreadableWarnings(f).at(1).startsWith(
        QStringLiteral("Attenzione: alcune operazioni del registro dei pagamenti contengono una data o un importo "
                       "non validi e non sono state incluse nel riepilogo (schede n. ")));
}

// Each row gives party and code for each register. The year figures must filter exactly as the
// statement does, whatever case or spaces the text carries.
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
    // Element i goes with kRegisters[i], so each register is checked against a statement run with
    // its own filters only.
    const Filters filters[] = {{receipts[0], receipts[1]}, {payments[0], payments[1]}};
    const YearFigures f = runYearQuery(r.tmp.folder(), {kYear, filters[0], filters[1]});
    // Only kYear's months are checked here.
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
    // An empty folder: neither register file exists, yet the query must not fail.
    test::TempFolder tmp;
    YearFigures f = runYearQuery(tmp.folder(), {kYear, {}, {}});
    QVERIFY(!f.failed());
    QCOMPARE(f.receipts.year.total, 0.0);
    QCOMPARE(f.payments.previous.total, 0.0);
    QVERIFY(f.receipts.unreadable.empty() && f.payments.unreadable.empty());
    // The Totale line holds the label, then five values: receipts, payments and difference of the
    // year, then receipts and payments of the year before.
    QCOMPARE(textLines(f).last(), QStringLiteral("Totale\t0,00\t0,00\t0,00\t0,00\t0,00"));

    // A single payment of 120,50 in February 2025, with no code.
    test::appendOperations(tmp.folder(), ArchiveKind::Pagamenti, {{"10/02/2025", "Verdi", "120,50"}});
    f = runYearQuery(tmp.folder(), {kYear, {}, {}});
    // difference(m) is month m's receipts minus payments, months from 0. cumulative(11) runs
    // through December, giving -120.5 since February is the only month with an operation.
    QCOMPARE(f.difference(0), 0.0);
    QCOMPARE(f.difference(1), -120.5);
    QCOMPARE(f.cumulative(11), -120.5);
    QCOMPARE(textLines(f).at(1), QStringLiteral("Febbraio\t0,00\t120,50\t-120,50\t0,00\t0,00"));
    // The bars above zero on the left, the difference below it on the right, their zeros on one grid line.
    const ChartScales s = chartScales(f, {});
    QVERIFY(s.bars.high >= 120.5);
    QVERIFY(s.difference.low <= -120.5);
    QCOMPARE(s.difference.steps(), s.bars.steps());
    // Both axes have the same number of steps below zero, so their zero lines fall on the same
    // grid line.
    QCOMPARE(std::lround(-s.difference.low / s.difference.step), std::lround(-s.bars.low / s.bars.step));
}

// The progress runs over both registers' records; a stop leaves figures that say they are not whole.
void YearFiguresTest::progressAndStop() {
    const Registers r;
    // Records in a register: the file's size divided by the size of one record.
    const auto count = [&](ArchiveKind kind) {
        return r.tmp.size(archiveInfo(kind).fileName) / archiveInfo(kind).layout.size();
    };
    const qint64 receipts = count(ArchiveKind::Incassi), all = receipts + count(ArchiveKind::Pagamenti);
    QList<std::pair<qint64, qint64>> told;
    // The callback receives records done and records in all; returning true carries on.
    runYearQuery(r.tmp.folder(), {kYear, {}, {}}, [&](qint64 done, qint64 total) {
        told.append({done, total});
        return true;
    });
    // The registers are short: told once before each.
    QCOMPARE(told, (QList<std::pair<qint64, qint64>>{{0, all}, {receipts, all}}));
    // Stopping at the first call, before any receipt is read, sets stopped and leaves the totals
    // at zero.
    const YearFigures stopped = runYearQuery(r.tmp.folder(), {kYear, {}, {}}, [](qint64, qint64) { return false; });
    QVERIFY(stopped.stopped);
    QCOMPARE(stopped.receipts.year.total, 0.0);
}

void YearFiguresTest::unreadableRegister() {
    test::TempFolder tmp;
    // A directory where the payments register file is expected, so reading it fails. The failure
    // must show through failed() and failureText, not as an empty year.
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
    // An all-zero range still gets an axis, 0 to 100 in steps of 20.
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
    // The label is taken at the highest tick, so a scale with its top at zero is labelled "€ 0".
    QCOMPARE(axisLabel(s.high, s), label);
}

// Each row: receipts of the year, payments of the year before, whether the year before is shown,
// the expected top of the bars' scale and the receipts months drawn cut.
void YearFiguresTest::cut_data() {
    QTest::addColumn<QList<double>>("receipts");       // of the year, January on
    QTest::addColumn<QList<double>>("paymentsBefore"); // of the year before
    QTest::addColumn<bool>("previousYear");
    QTest::addColumn<double>("high");     // of the bars' scale
    QTest::addColumn<QList<int>>("cuts"); // the receipts' months drawn cut
    // 100000 beside 1000 and 900 is cut, and the scale tops at 1000 for the others.
    QTest::newRow("one month far above") << QList<double>{100000, 1000, 900} << QList<double>{} << true << 1000.0
                                         << QList<int>{0};
    // Three steps of the bars widened to the four of the difference (4.000 at the end of the year).
    QTest::newRow("three times is not far")
        << QList<double>{3000, 1000} << QList<double>{} << true << 4000.0 << QList<int>{};
    // Two months sharing the top value are not cut, and the scale reaches them.
    QTest::newRow("two months alike") << QList<double>{100000, 100000, 10} << QList<double>{} << true << 100000.0
                                      << QList<int>{};
    QTest::newRow("a single bar") << QList<double>{5000} << QList<double>{} << true << 5000.0 << QList<int>{};
    // With the year before shown, its 9000 stands near 10000, so no bar is cut; hidden, the 10000
    // is cut and the top falls to 1000.
    QTest::newRow("the year before beside it")
        << QList<double>{10000, 1000} << QList<double>{9000} << true << 10000.0 << QList<int>{};
    QTest::newRow("the year before hidden")
        << QList<double>{10000, 1000} << QList<double>{9000} << false << 1000.0 << QList<int>{0};
    // A huge value of the year before does not lift the bars' scale, which tops at 1000; only
    // receipts' cuts are checked.
    QTest::newRow("a month of the year before far above")
        << QList<double>{500, 1000} << QList<double>{2e11} << true << 1000.0 << QList<int>{};
}

// A bar far above the others is cut, on a scale made for them; the difference has its own axis, zero on the same
// line.
void YearFiguresTest::cut() {
    QFETCH(QList<double>, receipts);
    QFETCH(QList<double>, paymentsBefore);
    QFETCH(bool, previousYear);
    QFETCH(double, high);
    QFETCH(QList<int>, cuts);
    std::map<int, double> r, p;
    for (int m = 0; m < receipts.size(); ++m)
        r[m] = receipts[m];
    for (int m = 0; m < paymentsBefore.size(); ++m)
        p[m] = paymentsBefore[m];
    const YearFigures f = figures(r, p);
    // A month view, with or without the year before.
    const ChartScales s = chartScales(f, {Period::Month, previousYear});
    QCOMPARE(s.bars.high, high);
    QList<int> cut;
    // isCut is asked with each receipts month's value, including the empty ones.
    for (int m = 0; m < 12; ++m)
        if (s.isCut(f.receipts.year.months[std::size_t(m)]))
            cut.append(m);
    QCOMPARE(cut, cuts);
    QCOMPARE(s.difference.steps(), s.bars.steps());
    // The difference axis must reach the running difference at December.
    QVERIFY(s.difference.high >= f.cumulative(11));
    // cutText prints a cut bar's true value in full.
    QCOMPARE(cutText(100000), QStringLiteral("€ 100.000,00"));
}

// By quarter: three months a bar, a row and a point of the line; the tips say the quarter.
void YearFiguresTest::quarters() {
    // Receipts in January, March, April and December; payments of the year before in February and
    // May. By quarter, receipts are 150.5, 10, 0, 1 and payments before 40, 5, 0, 0.
    const YearFigures f = figures({{0, 100}, {2, 50.5}, {3, 10}, {11, 1}}, {{1, 40}, {4, 5}});
    QCOMPARE(periodCount(Period::Quarter), 4);
    QCOMPARE(periodLabel(Period::Quarter, 3), QStringLiteral("4° trim."));
    QCOMPARE(periodLabel(Period::Month, 0), QStringLiteral("Gen"));
    // Series order: receipts of the year before, receipts of the year, payments of the year
    // before, payments of the year; with the year before hidden only the two of kYear remain.
    const std::vector<BarSeries> bars = barSeries(f, {Period::Quarter, true});
    QCOMPARE(bars.size(), std::size_t(4));
    QCOMPARE(bars[0].name, QStringLiteral("Incassi 2024"));
    QCOMPARE(bars[1].values, (std::vector<double>{150.5, 10, 0, 1}));
    QCOMPARE(bars[2].values, (std::vector<double>{40, 5, 0, 0}));
    QCOMPARE(barSeries(f, {Period::Quarter, false}).size(), std::size_t(2));
    // The running difference at the end of the second quarter: 150.5 + 10 = 160.5, as 2025 has no
    // payments.
    QCOMPARE(periodCumulative(f, Period::Quarter, 1), 160.5);
    QCOMPARE(tableHeader(kYear, Period::Quarter).first(), QStringLiteral("Trimestre"));
    const std::vector<QStringList> rows = tableRows(f, Period::Quarter);
    // Four quarters and a total row.
    QCOMPARE(rows.size(), std::size_t(5));
    // The variation compares the two differences against the size of the earlier one: (150.5 + 40)
    // / 40 = 4.7625, shown as +476,3%.
    QCOMPARE(rows[0], (QStringList{"1° trimestre", "150,50", "0,00", "150,50", "0,00", "40,00", "-40,00", "+476,3%"}));
    QCOMPARE(
        barTip(f, ArchiveKind::Incassi, Period::Quarter, 0, false),
        QStringLiteral("1° trimestre 2025 - Incassi\n€ 150,50\nRispetto al 1° trimestre 2024 (€ 0,00): € +150,50"));
    QCOMPARE(differenceTip(f, Period::Quarter, 1),
             QStringLiteral("Differenza progressiva 2025 alla fine del 2° trimestre\n€ 160,50"));
    QVERIFY(!nothingToDraw(f, {Period::Quarter, false}));
    // Only the year before has data: nothing to draw when it is hidden, something when it is
    // shown.
    QVERIFY(nothingToDraw(figures({}, {{1, 40}}), {Period::Quarter, false}));
    QVERIFY(!nothingToDraw(figures({}, {{1, 40}}), {Period::Quarter, true}));
    // 0.001 rounds to no cent, so the chart counts as empty.
    QVERIFY(nothingToDraw(figures({{1, 0.001}}, {}), {}));
}

void YearFiguresTest::percent_data() {
    QTest::addColumn<double>("now");
    QTest::addColumn<double>("before");
    QTest::addColumn<QString>("text");
    // percentText divides the change by the size of before, so 100 from -100 is +200% and -50 from
    // -100 is +50%. A before that rounds to zero cents, such as 0.004, gives empty text; one
    // decimal is kept, so 1 against 3 is -66,7%.
    QTest::newRow("up") << 150.0 << 100.0 << "+50,0%";
    QTest::newRow("down") << 50.0 << 100.0 << "-50,0%";
    QTest::newRow("same") << 100.0 << 100.0 << "0,0%";
    QTest::newRow("loss narrowed") << -50.0 << -100.0 << "+50,0%";
    QTest::newRow("loss to gain") << 100.0 << -100.0 << "+200,0%";
    QTest::newRow("against nothing") << 100.0 << 0.004 << "";
    QTest::newRow("rounded") << 1.0 << 3.0 << "-66,7%";
}

void YearFiguresTest::percent() {
    QFETCH(double, now);
    QFETCH(double, before);
    QFETCH(QString, text);
    QCOMPARE(percentText(now, before), text);
}

void YearFiguresTest::filterTexts_data() {
    QTest::addColumn<QStringList>("receipts"); // party, code
    QTest::addColumn<QStringList>("payments");
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QString>("empty");
    // Rows: a blank party counts as no filter. Filters equal as the statement compares them are
    // written once, in the receipts' form trimmed. Differing filters are named per register, with
    // "tutti" for a register without any, and the empty text then only says filters are set.
    QTest::newRow("none") << QStringList{"", ""} << QStringList{" ", ""}
                          << "Senza filtri: tutti gli incassi e tutti i pagamenti"
                          << "Nessun incasso e nessun pagamento nel 2025";
    QTest::newRow("the same party") << QStringList{"rossi", ""} << QStringList{"rossi", ""}
                                    << "Incassi e pagamenti: cliente o fornitore \"rossi\""
                                    << "Nessun incasso e nessun pagamento nel 2025 per cliente o fornitore \"rossi\"";
    QTest::newRow("the same, as the statement compares") << QStringList{"Rossi", " MAN"} << QStringList{"rossi", " man"}
                                                         << "Incassi e pagamenti: cliente o fornitore \"Rossi\", "
                                                            "codice \"MAN\""
                                                         << "Nessun incasso e nessun pagamento nel 2025 per cliente o "
                                                            "fornitore \"Rossi\", codice \"MAN\"";
    QTest::newRow("each its own") << QStringList{" Rossi ", "MAN"} << QStringList{"", ""}
                                  << "Incassi: cliente \"Rossi\", codice \"MAN\" - Pagamenti: tutti"
                                  << "Nessun incasso e nessun pagamento nel 2025 con i filtri indicati";
    QTest::newRow("code of the payments")
        << QStringList{"", ""} << QStringList{"", "cons"} << "Incassi: tutti - Pagamenti: codice \"cons\""
        << "Nessun incasso e nessun pagamento nel 2025 con i filtri indicati";
}

void YearFiguresTest::filterTexts() {
    QFETCH(QStringList, receipts);
    QFETCH(QStringList, payments);
    QFETCH(QString, filters);
    QFETCH(QString, empty);
    // Only the query is needed; no files are read.
    const YearQuery q{kYear, {receipts[0], receipts[1]}, {payments[0], payments[1]}};
    QCOMPARE(filtersText(q), filters);
    QCOMPARE(emptyText(q), empty);
}

void YearFiguresTest::texts() {
    const YearFigures f = figures({{2, 1500.5}, {3, 80}}, {{2, 1200}});
    // Thousands are grouped with dots and two decimals are rounded. A negative that rounds to zero
    // prints without a minus.
    QCOMPARE(euroText(-1234567.891), QStringLiteral("€ -1.234.567,89"));
    QCOMPARE(euroText(-0.001), QStringLiteral("€ 0,00"));
    // A bar tip gives the value, then the comparison with the same month of the year before. With
    // the last argument true it is the tip of the year before's bar, with no comparison.
    QCOMPARE(barTip(f, ArchiveKind::Incassi, Period::Month, 2, false),
             QStringLiteral("Marzo 2025 - Incassi\n€ 1.500,50\nRispetto a marzo 2024 (€ 0,00): € +1.500,50"));
    QCOMPARE(
        barTip(f, ArchiveKind::Pagamenti, Period::Month, 2, false),
        QStringLiteral("Marzo 2025 - Pagamenti\n€ 0,00\nRispetto a marzo 2024 (€ 1.200,00): € -1.200,00, -100,0%"));
    QCOMPARE(barTip(f, ArchiveKind::Pagamenti, Period::Month, 2, true),
             QStringLiteral("Marzo 2024 - Pagamenti\n€ 1.200,00"));
    // The running difference through April: 1500.5 + 80 = 1580.5.
    QCOMPARE(differenceTip(f, Period::Month, 3),
             QStringLiteral("Differenza progressiva 2025 a fine aprile\n€ 1.580,50"));
    QCOMPARE(yearText(kYear, true), QStringLiteral("Anno 2025 confrontato con il 2024"));
    QCOMPARE(yearText(kYear, false), QStringLiteral("Anno 2025"));
    QCOMPARE(tableHeader(kYear, Period::Month),
             (QStringList{"Mese", "Incassi 2025", "Pagamenti 2025", "Differenza 2025", "Incassi 2024", "Pagamenti 2024",
                          "Differenza 2024", "Variazione"}));
    // March compares 1500.5 with -1200: (1500.5 + 1200) / 1200 ≈ 2.2504, shown as +225,0%.
    // January, with both differences zero, shows a dash.
    QCOMPARE(tableRows(f, Period::Month).at(2),
             (QStringList{"Marzo", "1.500,50", "0,00", "1.500,50", "0,00", "1.200,00", "-1.200,00", "+225,0%"}));
    QCOMPARE(tableRows(f, Period::Month).at(0),
             (QStringList{"Gennaio", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "—"}));
    // Text lines use no thousands separator and have no variation column. Twelve months plus the
    // Totale line make 13.
    QCOMPARE(textLines(f).at(2), QStringLiteral("Marzo\t1500,50\t0,00\t1500,50\t0,00\t1200,00"));
    QCOMPARE(textLines(f).size(), 13);
}

TALLIVO_TEST_GUILESS_MAIN(YearFiguresTest)
#include "YearFiguresTest.moc"
