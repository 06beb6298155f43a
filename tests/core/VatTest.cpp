#include "core/base/DateText.h"
#include "core/fatturapa/VatRows.h"
#include "core/vat/Settlement.h"
#include "core/vat/VatIndex.h"
#include "core/vat/VatRegister.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace tallivo;
using namespace tallivo::vat;
using einvoice::VatMark;

namespace {

VatRow row(VatSide side, const QString& file, const QString& type, const QString& date, const QString& registered,
           const QString& rate, const QString& nature, qint64 taxable, qint64 tax, const QString& chargeability) {
    VatRow r;
    r.side = side;
    r.file = file;
    r.entry = 1;
    r.type = type;
    r.number = file.section(u'.', 0, 0);
    r.date = parseDateText(date);
    r.registered = parseDateText(registered);
    r.party = side == VatSide::Sales ? QStringLiteral("Officina Rossi, S.r.l.") : QStringLiteral("Ferramenta Bianchi");
    r.vat = QStringLiteral("03699460170");
    r.rate = rate;
    r.nature = nature;
    r.taxable = taxable;
    r.tax = tax;
    r.chargeability = chargeability;
    return r;
}

VatRow sale(const QString& file, const QString& date, const QString& rate, qint64 taxable, qint64 tax,
            const QString& chargeability = QStringLiteral("I"), const QString& type = QStringLiteral("TD01")) {
    return row(VatSide::Sales, file, type, date, date, rate, {}, taxable, tax, chargeability);
}

VatRow purchase(const QString& file, const QString& date, const QString& registered, const QString& rate,
                const QString& nature, qint64 taxable, qint64 tax) {
    return row(VatSide::Purchases, file, QStringLiteral("TD01"), date, registered, rate, nature, taxable, tax,
               QStringLiteral("I"));
}

// The first quarter of 2026 in its index: sales at 22, 10 and 4 %, an exempt sale, a credit note, a split-payment
// sale, a deferred sale, an invoice rejected and replaced by its correction; purchases at two rates and one under
// reverse charge, one of them registered in the quarter though dated in December.
std::vector<VatRow> quarter() {
    const QString n = QStringLiteral("0.00");
    return {
        sale(QStringLiteral("V1.xml"), QStringLiteral("10/01/2026"), QStringLiteral("22.00"), 100000, 22000),
        purchase(QStringLiteral("A1.xml"), QStringLiteral("28/12/2025"), QStringLiteral("20/01/2026"),
                 QStringLiteral("22.00"), {}, 60000, 13200),
        sale(QStringLiteral("V2.xml"), QStringLiteral("15/02/2026"), QStringLiteral("10.00"), 50000, 5000),
        sale(QStringLiteral("V2.xml"), QStringLiteral("15/02/2026"), QStringLiteral("4.00"), 20000, 800),
        row(VatSide::Sales, QStringLiteral("V3.xml"), QStringLiteral("TD01"), QStringLiteral("20/02/2026"),
            QStringLiteral("20/02/2026"), n, QStringLiteral("N4"), 30000, 0, QStringLiteral("I")),
        purchase(QStringLiteral("A2.xml"), QStringLiteral("08/02/2026"), QStringLiteral("10/02/2026"),
                 QStringLiteral("10.00"), {}, 30000, 3000),
        sale(QStringLiteral("V4.xml"), QStringLiteral("01/03/2026"), QStringLiteral("22.00"), 10000, 2200,
             QStringLiteral("I"), QStringLiteral("TD04")),
        sale(QStringLiteral("V5.xml"), QStringLiteral("05/03/2026"), QStringLiteral("22.00"), 100000, 22000,
             QStringLiteral("S")),
        sale(QStringLiteral("V6.xml"), QStringLiteral("10/03/2026"), QStringLiteral("22.00"), 40000, 8800,
             QStringLiteral("D")),
        sale(QStringLiteral("V7.xml"), QStringLiteral("12/03/2026"), QStringLiteral("22.00"), 10000, 2200),
        purchase(QStringLiteral("A3.xml"), QStringLiteral("14/03/2026"), QStringLiteral("15/03/2026"), n,
                 QStringLiteral("N6.3"), 80000, 0),
        einvoice::vatMarkOf(VatSide::Sales, QStringLiteral("V7.xml"), VatMark::Rejected),
        sale(QStringLiteral("V8.xml"), QStringLiteral("12/03/2026"), QStringLiteral("22.00"), 10000, 2200),
        einvoice::vatMarkOf(VatSide::Sales, QStringLiteral("V7.xml"), VatMark::Replaced),
        // The next quarter's, which the first does not count.
        sale(QStringLiteral("V9.xml"), QStringLiteral("01/04/2026"), QStringLiteral("22.00"), 500000, 110000),
    };
}

void layIndex(const test::TempFolder& tmp, const std::vector<VatRow>& rows) {
    tmp.write(einvoice::kVatIndexFile, einvoice::vatIndexLines({}, rows));
}

QStringList column(const VatTable& t, int c) {
    QStringList cells;
    for (const QStringList& r : t.rows)
        cells.append(r.value(c));
    return cells;
}

// Everything the registers and the settlement read of an index: both registers of the year line by line, their
// warnings, totals and reverse-charge lists, and the first quarter's settlement.
QStringList readEverything(const QByteArray& index) {
    test::TempFolder tmp;
    tmp.write(einvoice::kVatIndexFile, index);
    QStringList seen;
    for (const VatSide side : {VatSide::Sales, VatSide::Purchases}) {
        const VatRegister r = readRegister(tmp.folder(), side, QDate(2026, 1, 1), QDate(2026, 12, 31));
        qint64 shown = 0;
        forEachLine(r, [&](const RegisterLine& line) {
            seen.append(registerRow(r, line).join(u'|'));
            shown += line.invoice.total();
        });
        seen.append(r.warnings);
        for (const VatTable& t : {totalsTable(r), integrationTable(r)})
            for (const QStringList& row : t.rows)
                seen.append(row.join(u'|'));
        if (shown != r.total)
            seen.append(QStringLiteral("the lines shown add up to %1, the register to %2").arg(shown).arg(r.total));
    }
    const Settlement s = readSettlement(tmp.folder(), {2026, 1, true});
    seen.append(
        QStringLiteral("%1 %2 %3 %4 %5").arg(s.vp2).arg(s.vp3).arg(s.vp4).arg(s.vp5).arg(s.warnings.join(u'|')));
    for (const RegisterLine& l : s.split)
        seen.append(QStringLiteral("split %1 %2").arg(l.invoice.number).arg(l.invoice.total()));
    for (const RegisterLine& l : s.deferred)
        seen.append(QStringLiteral("deferred %1 %2").arg(l.invoice.number).arg(l.invoice.total()));
    return seen;
}

} // namespace

class VatTest : public QObject {
    Q_OBJECT
private slots:
    void indexLinesReadBack();
    void indexBegunAfterInvoices();
    void salesRegister();
    void purchaseRegister();
    void largeRegisterReadAgainInOrder();
    void damagedIndexReadAlike_data();
    void damagedIndexReadAlike();
    void readAlikeWhereverItsStretchesEnd();
    void readAlikeWhereverItIsCut();
    void quarterSettlement();
    void carriedFromPeriodToPeriod_data();
    void carriedFromPeriodToPeriod();
    void periods_data();
    void periods();
};

// What the index keeps of a row comes back whole: a name with a comma and quotes, a credit note, a mark.
void VatTest::indexLinesReadBack() {
    VatRow r = sale(QStringLiteral("IT01234567897_00001.xml"), QStringLiteral("31/12/2026"), QStringLiteral("22.00"),
                    123456789, 27160494, QStringLiteral("S"), QStringLiteral("TD04"));
    r.party = QStringLiteral("Caffè \"Da Nino\", Napoli");
    const QByteArray lines =
        einvoice::vatIndexLines({}, {r, einvoice::vatMarkOf(VatSide::Sales, r.file, VatMark::Rejected)});
    QVERIFY(lines.startsWith("Registro,File,"));
    const QList<QByteArray> split = lines.split('\n');
    QCOMPARE(split.size(), 4); // heading, two lines, nothing after the last line end
    test::TempFolder tmp;
    tmp.write(einvoice::kVatIndexFile, lines);
    const IndexRead read = readVatIndex(tmp.folder(), [](VatSide, QDate, QDate) { return Take::Whole; });
    QVERIFY(read.present);
    QCOMPARE(read.unreadLines, 0);
    QCOMPARE(read.invoices.size(), std::size_t(0)); // marked rejected
    tmp.write(einvoice::kVatIndexFile, einvoice::vatIndexLines({}, {r}) + "V,x.xml,uno\r\n");
    const IndexRead again = readVatIndex(tmp.folder(), [](VatSide, QDate, QDate) { return Take::Whole; });
    QCOMPARE(again.unreadLines, 1);
    QCOMPARE(again.invoices.size(), std::size_t(1));
    const IndexedInvoice& i = again.invoices.front();
    QCOMPARE(i.party, r.party);
    QCOMPARE(i.date, QDate(2026, 12, 31));
    QVERIFY(i.creditNote());
    QCOMPARE(i.amounts.front().taxable, qint64(-123456789));
    QCOMPARE(i.amounts.front().tax, qint64(-27160494));
    QCOMPARE(i.amounts.front().chargeability, QStringLiteral("S"));
    QCOMPARE(centsText(i.amounts.front().taxable), QStringLiteral("-1.234.567,89"));

    // A file a spreadsheet saved with every cell quoted reads the same; a line of megabytes with no end is one
    // unreadable line, never held whole, and the lines after it are read.
    const QList<QByteArray> plain =
        einvoice::vatIndexLines({}, {purchase(QStringLiteral("q.xml"), QStringLiteral("02/01/2026"),
                                              QStringLiteral("03/01/2026"), QStringLiteral("22.00"), {}, 10000, 2200)})
            .split('\n');
    QByteArray quoted;
    for (const QByteArray& cell : plain.at(1).trimmed().split(','))
        quoted += (quoted.isEmpty() ? "\"" : ",\"") + cell + '"';
    tmp.write(einvoice::kVatIndexFile,
              plain.at(0) + '\n' + quoted + "\r\n" + QByteArray(3 << 20, 'x') + '\n' + plain.at(1) + '\n');
    const IndexRead hostile = readVatIndex(tmp.folder(), [](VatSide, QDate, QDate) { return Take::Whole; });
    QCOMPARE(hostile.unreadLines, 1);
    qint64 tax = 0;
    for (const IndexedInvoice& invoice : hostile.invoices)
        for (const VatAmount& amount : invoice.amounts)
            tax += amount.tax;
    QCOMPARE(tax, qint64(4400)); // the quoted line and the plain one
}

// An index begun by an invoice in a folder that held e-invoices already says that it lacks them until rebuilt; one
// begun by the folder's first invoices does not.
void VatTest::indexBegunAfterInvoices() {
    test::TempFolder tmp;
    QDir().mkpath(tmp.path(QStringLiteral("Documenti_Allegati")));
    tmp.write(QStringLiteral("Documenti_Allegati/V1.xml"), "<x/>");
    const std::vector<VatRow> first{
        sale(QStringLiteral("V1.xml"), QStringLiteral("10/01/2026"), QStringLiteral("22.00"), 100, 22)};
    QVERIFY(!einvoice::vatIndexAppend(tmp.folder().dir(), first).contains("Da ricostruire"));
    tmp.write(QStringLiteral("Documenti_Allegati/V2.XML"), "<x/>");
    const QByteArray lines = einvoice::vatIndexAppend(tmp.folder().dir(), first);
    QVERIFY(lines.contains("Da ricostruire"));
    tmp.write(einvoice::kVatIndexFile, lines);
    const VatRegister r = readRegister(tmp.folder(), VatSide::Sales, QDate(2026, 1, 1), QDate(2026, 1, 31));
    QCOMPARE(r.lines.size(), std::size_t(1));
    QCOMPARE(r.warnings, QStringList{kIndexIncompleteText});
    // Appended to an index there is: no heading, no mark.
    QVERIFY(einvoice::vatIndexAppend(tmp.folder().dir(), first).startsWith("V,V1.xml,"));
}

void VatTest::salesRegister() {
    test::TempFolder tmp;
    layIndex(tmp, quarter());
    const VatRegister r = readRegister(tmp.folder(), VatSide::Sales, QDate(2026, 1, 1), QDate(2026, 3, 31));
    QVERIFY(r.indexPresent);
    QCOMPARE(r.warnings, QStringList());
    const VatTable t = registerTable(r);
    QCOMPARE(t.heading,
             (QStringList{"N.", "Data", "Numero", "Tipo", "Cliente", "P. IVA / C.F.", "Imponibile 22%", "IVA 22%",
                          "Imponibile 10%", "IVA 10%", "Imponibile 4%", "IVA 4%", "N4", "Totale"}));
    // The rejected invoice is left out, its correction counted once; the next quarter's not shown.
    QCOMPARE(column(t, 2), (QStringList{"V1", "V2", "V3", "V4", "V5", "V6", "V8"}));
    QCOMPARE(column(t, 0), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    QCOMPARE(t.rows[1], (QStringList{"2", "15/02/2026", "V2", "TD01", "Officina Rossi, S.r.l.", "03699460170", "", "",
                                     "500,00", "50,00", "200,00", "8,00", "", "758,00"}));
    QCOMPARE(t.rows[3].mid(6, 2), (QStringList{"-100,00", "-22,00"}));
    QCOMPARE(t.rows[3].last(), QStringLiteral("-122,00"));
    // 22 %: 1000 - 100 + 1000 + 400 + 100 taxable, 220 - 22 + 220 + 88 + 22 tax.
    QCOMPARE(totalsTable(r).rows, (std::vector<QStringList>{{"22%", "2.400,00", "528,00"},
                                                            {"10%", "500,00", "50,00"},
                                                            {"4%", "200,00", "8,00"},
                                                            {"N4", "300,00", "0,00"},
                                                            {"Totale", "3.400,00", "586,00"}}));
    // A later period keeps counting from the first of the year.
    const VatRegister march = readRegister(tmp.folder(), VatSide::Sales, QDate(2026, 3, 1), QDate(2026, 3, 31));
    QCOMPARE(column(registerTable(march), 0), (QStringList{"4", "5", "6", "7"}));
    // Two spellings of one rate, as an index edited by hand may hold, are one column.
    test::TempFolder edited;
    layIndex(edited, {sale(QStringLiteral("E1.xml"), QStringLiteral("10/01/2026"), QStringLiteral("22.00"), 1000, 220),
                      sale(QStringLiteral("E2.xml"), QStringLiteral("11/01/2026"), QStringLiteral("22.0"), 500, 110)});
    const VatRegister both = readRegister(edited.folder(), VatSide::Sales, QDate(2026, 1, 1), QDate(2026, 1, 31));
    QCOMPARE(registerTable(both).heading.filter(QStringLiteral("22%")).size(), 2); // taxable and tax
    QCOMPARE(totalsTable(both).rows.front(), (QStringList{"22%", "15,00", "3,30"}));
}

void VatTest::purchaseRegister() {
    test::TempFolder tmp;
    layIndex(tmp, quarter());
    const VatRegister r = readRegister(tmp.folder(), VatSide::Purchases, QDate(2026, 1, 1), QDate(2026, 3, 31));
    const VatTable t = registerTable(r);
    QCOMPARE(t.heading,
             (QStringList{"Prot.", "Registrazione", "Numero", "Data", "Tipo", "Fornitore", "P. IVA / C.F.",
                          "Imponibile 22%", "IVA detraibile 22%", "Imponibile 10%", "IVA detraibile 10%", "Totale"}));
    // By registration date: the December invoice registered in January is the year's first.
    QCOMPARE(t.rows.size(), std::size_t(2));
    QCOMPARE(t.rows[0].mid(0, 4), (QStringList{"1", "20/01/2026", "A1", "28/12/2025"}));
    QCOMPARE(t.rows[1].mid(0, 4), (QStringList{"2", "10/02/2026", "A2", "08/02/2026"}));
    // Reverse charge apart, its protocol kept, its tax not counted, and said.
    QCOMPARE(integrationTable(r).rows,
             (std::vector<QStringList>{{"3", "15/03/2026", "A3", "14/03/2026", "Ferramenta Bianchi", "03699460170",
                                        "N6.3", "800,00", "da integrare"}}));
    QCOMPARE(totalsTable(r).rows.back(), (QStringList{"Totale", "900,00", "162,00"}));
    QCOMPARE(r.warnings.size(), 1);
    QVERIFY(r.warnings.front().contains(QStringLiteral("inversione contabile")));
}

// A register of an index far larger than what is read at once keeps only where its lines begin and reads them again
// when shown: each line whole, across the stretches read, in order of date though the index is not, the marked
// invoice left out, and unmoved by what is appended after the register was read.
void VatTest::largeRegisterReadAgainInOrder() {
    std::vector<VatRow> rows;
    for (int i = 0; i < 12000; ++i) {
        // A day a hundred invoices; every seventh a day late in the index, as an import of an older file is.
        const QDate date = QDate(2026, 1, 3).addDays(i / 100 + (i % 7 == 3 ? -2 : 0));
        VatRow r = sale(QStringLiteral("IT01234567897_%1.xml").arg(i, 5, 10, QLatin1Char('0')), dateText(date),
                        QStringLiteral("22.00"), 10000 + i, 2200);
        r.number = QString::number(i);
        if (i == 6000)
            r.party = QString(40000, u'x'); // its lines longer than a stretch read again, all of them than a block
        rows.push_back(r);
        for (int line = 0; i == 6000 && line < 28; ++line) {
            r.rate = QStringLiteral("5.00");
            r.taxable = 1;
            r.tax = 0;
            rows.push_back(r);
        }
        if (i % 3 == 0) {
            r.rate = QStringLiteral("10.00");
            r.taxable = 100;
            r.tax = 10;
            rows.push_back(r);
        }
    }
    // Out of order, with two rates.
    rows.push_back(einvoice::vatMarkOf(VatSide::Sales, QStringLiteral("IT01234567897_00003.xml"), VatMark::Rejected));
    test::TempFolder tmp;
    layIndex(tmp, rows);
    QVERIFY(QFileInfo(tmp.path(einvoice::kVatIndexFile)).size() > 1 << 20); // more than a stretch read at once
    // Every line of the scan says where its invoice begins, the invoice longer than a block too.
    std::array<qint64, kScanParts> invoiceAt{-1, -1};
    std::array<int, kScanParts> elsewhere{};
    setScanCut(1 << 19);
    const IndexScan scan = scanVatIndex(tmp.folder(), [&](int p) -> LineSink {
        return [&, p](const ScannedLine& l) {
            if (l.first)
                invoiceAt[std::size_t(p)] = l.lineAt;
            elsewhere[std::size_t(p)] += l.at != invoiceAt[std::size_t(p)];
        };
    });
    setScanCut(-1);
    QCOMPARE(scan.parts, 2);
    QCOMPARE(elsewhere, (std::array<int, kScanParts>{}));
    const VatRegister r = readRegister(tmp.folder(), VatSide::Sales, QDate(2026, 1, 1), QDate(2026, 12, 31));
    QCOMPARE(r.lines.size(), std::size_t(11999));
    tmp.write(einvoice::kVatIndexFile,
              einvoice::vatIndexLines({}, rows) +
                  einvoice::vatIndexLines("\n", {sale(QStringLiteral("late.xml"), QStringLiteral("01/01/2026"),
                                                      QStringLiteral("22.00"), 1, 0)}));
    int progressive = 0;
    QDate last;
    qint64 taxable = 0, shownTotal = 0;
    forEachLine(r, [&](const RegisterLine& line) {
        QCOMPARE(line.progressive, ++progressive);
        QVERIFY(line.invoice.date >= last);
        last = line.invoice.date;
        const int n = line.invoice.number.toInt();
        QVERIFY(n != 3);
        QCOMPARE(line.invoice.amounts.size(), std::size_t(n == 6000 ? 30 : n % 3 == 0 ? 2 : 1));
        QCOMPARE(line.invoice.amounts.front().taxable, qint64(10000 + n));
        QCOMPARE(line.invoice.party.size(), n == 6000 ? 40000 : 22);
        for (const VatAmount& a : line.invoice.amounts)
            taxable += a.taxable;
        shownTotal += line.invoice.total();
    });
    QCOMPARE(progressive, 11999);
    QCOMPARE(r.total, shownTotal);
    qint64 counted = 0;
    for (const ColumnTotal& c : r.totals)
        counted += c.taxable;
    QCOMPARE(counted, taxable);
}

// An index edited by hand reads alike in the scan and when a register's lines are read again: a blank, unreadable,
// overlong or mark line inside an invoice leaves the invoice whole, a rejection takes out all of it, and an invoice
// whose lines differ in their registration date is taken from the line that falls in the period.
void VatTest::damagedIndexReadAlike_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("sales");
    QTest::addColumn<qint64>("registerTotal");
    QTest::addColumn<QList<qint64>>("vp"); // VP2, VP3, VP4, VP5 of the first quarter of 2026
    const QByteArray f1 = "V,f1.xml,1,TD01,1,10/01/2026,,Rossi,IT1,,22.00,,100.00,22.00,I,\n";
    const QByteArray f1b = "V,f1.xml,1,TD01,1,10/01/2026,,Rossi,IT1,,10.00,,50.00,5.00,I,\n";
    const QByteArray f2 = "V,f2.xml,2,TD01,2,11/01/2026,,Bianchi,IT2,,22.00,,10.00,2.20,I,\n";
    const QByteArray rejected = "V,f1.xml,,,,,,,,,,,,,,Scartata\n";
    QTest::newRow("blank and unreadable lines inside")
        << f1 + "\n" + "V,f1.xml,uno\n" + f1b + f2 << true << qint64(18920) << QList<qint64>{16000, 0, 2920, 0};
    QTest::newRow("rejected after them") << f1 + "\n" + f1b + f2 + rejected << true << qint64(1220)
                                         << QList<qint64>{1000, 0, 220, 0};
    QTest::newRow("an overlong line inside, rejected")
        << f1 + "V,f1.xml," + QByteArray(70000, 'x') + '\n' + f1b + f2 + rejected << true << qint64(1220)
        << QList<qint64>{1000, 0, 220, 0};
    QTest::newRow("an unknown chargeability, rejected")
        << "V,f1.xml,1,TD01,1,10/01/2026,,Rossi,IT1,,22.00,,100.00,22.00,II,\n" + f2 + rejected << true << qint64(1220)
        << QList<qint64>{1000, 0, 220, 0};
    QTest::newRow("registration dates that differ")
        << QByteArray("A,p1.xml,1,TD01,1,10/12/2025,15/12/2025,Rossi,IT1,,22.00,,100.00,22.00,I,\n"
                      "A,p1.xml,1,TD01,1,10/12/2025,10/01/2026,Rossi,IT1,,10.00,,50.00,5.00,I,\n")
        << false << qint64(5500) << QList<qint64>{0, 5000, 0, 500};
}

void VatTest::damagedIndexReadAlike() {
    QFETCH(QByteArray, body);
    QFETCH(bool, sales);
    QFETCH(qint64, registerTotal);
    QFETCH(QList<qint64>, vp);
    test::TempFolder tmp;
    tmp.write(einvoice::kVatIndexFile, einvoice::vatIndexLines({}, {}) + body);
    const VatRegister r =
        readRegister(tmp.folder(), sales ? VatSide::Sales : VatSide::Purchases, QDate(2026, 1, 1), QDate(2026, 12, 31));
    QCOMPARE(r.total, registerTotal);
    qint64 shown = 0, columns = 0;
    forEachLine(r, [&](const RegisterLine& line) { shown += line.invoice.total(); });
    for (const ColumnTotal& c : r.totals)
        columns += c.taxable + c.tax;
    QCOMPARE(shown, registerTotal);
    QCOMPARE(columns, registerTotal);
    const Settlement s = readSettlement(tmp.folder(), {2026, 1, true});
    QCOMPARE((QList<qint64>{s.vp2, s.vp3, s.vp4, s.vp5}), vp);
}

// An index larger than what the scan reads at once (1 MB) reads as one wherever a block read ends: inside an invoice
// of several lines, a quoted cell, a line too long to be ours, between a line's '\r' and its end, on a blank or
// unreadable line, on a mark, after the other register's line inside an invoice.
void VatTest::readAlikeWhereverItsStretchesEnd() {
    constexpr qsizetype kStretch = 1 << 20;
    const QByteArray heading = einvoice::vatIndexLines({}, {});
    const auto rowsFrom = [](int first, int count) {
        std::vector<VatRow> rows;
        for (int i = first; i < first + count; ++i) {
            const QString day = dateText(QDate(2026, 1, 1).addDays(i % 90));
            const QString file = QStringLiteral("F%1.xml").arg(i);
            if (i % 5 == 0) {
                rows.push_back(purchase(file, day, day, QStringLiteral("22.00"), {}, 1000 + i, 220));
                continue;
            }
            rows.push_back(sale(file, day, QStringLiteral("22.00"), 10000 + i, 2200)); // its party quoted
            if (i % 3 == 0)
                rows.push_back(sale(file, day, QStringLiteral("10.00"), 500, 50));
        }
        return rows;
    };
    QByteArray body = einvoice::vatIndexLines("\n", rowsFrom(0, 5000));
    int next = 5000;
    while (heading.size() + body.size() < kStretch - 180000)
        body += einvoice::vatIndexLines("\n", rowsFrom(next++, 1));
    // The damaged stretch, every line of it where a stretch may end.
    const QByteArray d1 = "V,d1.xml,1,TD01,d1,12/02/2026,,Rossi,IT1,,22.00,,100.00,22.00,I,\r\n";
    const QByteArray d1b = "V,d1.xml,1,TD01,d1,12/02/2026,,Rossi,IT1,,10.00,,50.00,5.00,I,\r\n";
    body += d1 + "V,d1.xml," + QByteArray(100000, 'x') + "\r\n" + d1b + "\r\n\n" + "V,d1.xml,uno\r\n" + d1 +
            "A,p1.xml,1,TD01,p1,12/02/2026,13/02/2026,Bianchi,IT2,,0.00,N6.3,80.00,0.00,I,\r\n" + d1b +
            "V,F8.xml,,,,,,,,,,,,,,Scartata\r\n";
    body += einvoice::vatIndexLines("\n", rowsFrom(next, 1500));
    QVERIFY(heading.size() + body.size() > kStretch + 70000);

    const QStringList once = readEverything(heading + body);
    QVERIFY(once.contains(QStringLiteral("L'indice IVA ha 2 righe illeggibili, tralasciate: ricostruirlo con "
                                         "\"Ricostruisci indice IVA\".")));
    QVERIFY(!once.filter(QStringLiteral("|d1|")).isEmpty());
    QVERIFY(once.filter(QStringLiteral("|F8|")).isEmpty()); // rejected after it
    QVERIFY(once.filter(QStringLiteral("add up")).isEmpty());

    // Blank lines after the heading move where the first stretch ends over the damaged part and the lines around it,
    // and put it exactly after each of the bytes that matter.
    std::vector<qsizetype> shifts;
    for (qsizetype s = 1; s < 200000; s += 4999 + s % 97)
        shifts.push_back(s);
    const qsizetype damaged = body.indexOf(d1), overlong = body.indexOf("xx", damaged);
    for (const qsizetype p : {body.indexOf("\r\n", damaged), body.indexOf("\"Officina", damaged - 2000),
                              overlong + 80000, body.indexOf('\n', overlong), body.indexOf("uno", damaged),
                              body.indexOf("Scartata", damaged), body.indexOf('\n', body.indexOf("A,p1.xml", damaged))})
        shifts.push_back(kStretch - 1 - heading.size() - p);
    for (const qsizetype s : shifts) {
        QVERIFY(s >= 0);
        QCOMPARE(readEverything(heading + QByteArray(s, '\n') + body), once);
    }
}

// An index read in two parts at once reads as one wherever the second part is sought from: each part reads whole
// invoices, whatever lies where it begins (an invoice of several lines, a blank, unreadable or overlong line, a mark,
// the other register's line inside an invoice, a quoted cell, a credit note, split payment and deferred VAT).
void VatTest::readAlikeWhereverItIsCut() {
    std::vector<VatRow> rows = quarter();
    for (int i = 0; i < 12; ++i) {
        const QString file = QStringLiteral("W%1.xml").arg(i);
        const QString day = dateText(QDate(2026, 1, 5).addDays(i * 7));
        rows.push_back(sale(file, day, QStringLiteral("22.00"), 1000 + i, 220));
        if (i % 2 == 0)
            rows.push_back(
                sale(file, day, QStringLiteral("10.00"), 500, 50, i % 4 ? QStringLiteral("S") : QStringLiteral("D")));
        if (i % 3 == 0)
            rows.push_back(purchase(QStringLiteral("P%1.xml").arg(i), day, day, QStringLiteral("22.00"), {}, 700, 154));
    }
    const QByteArray d1 = "V,d1.xml,1,TD01,d1,12/02/2026,,Rossi,IT1,,22.00,,100.00,22.00,I,\r\n";
    const QByteArray d1b = "V,d1.xml,1,TD01,d1,12/02/2026,,Rossi,IT1,,10.00,,50.00,5.00,I,\r\n";
    const QByteArray index = einvoice::vatIndexLines({}, rows) + d1 + "V,d1.xml," + QByteArray(70000, 'x') + "\r\n" +
                             d1b + "\r\n\n" + "V,d1.xml,uno\r\n" + d1 +
                             "A,p1.xml,1,TD01,p1,12/02/2026,13/02/2026,Bianchi,IT2,,0.00,N6.3,80.00,0.00,I,\r\n" + d1b +
                             "V,W3.xml,,,,,,,,,,,,,,Scartata\r\n" + einvoice::vatIndexLines("\n", rows);
    setScanCut(0);
    const QStringList once = readEverything(index);
    QVERIFY(!once.filter(QStringLiteral("split ")).isEmpty());
    QVERIFY(!once.filter(QStringLiteral("deferred ")).isEmpty());
    test::TempFolder tmp;
    tmp.write(einvoice::kVatIndexFile, index);
    // Sought from any byte, the second part begins at a line's start: every line's start is tried.
    int cut = 0;
    for (qsizetype from = 1; from > 0 && from < index.size(); from = index.indexOf('\n', from) + 1) {
        setScanCut(from);
        cut += scanVatIndex(tmp.folder(), [](int) -> LineSink { return [](const ScannedLine&) {}; }).parts == 2;
        const QStringList parts = readEverything(index);
        if (parts != once) {
            setScanCut(-1);
            QCOMPARE(parts, once);
        }
    }
    setScanCut(-1);
    QVERIFY(cut > 40);
}

void VatTest::quarterSettlement() {
    test::TempFolder tmp;
    layIndex(tmp, quarter());
    const Settlement s = readSettlement(tmp.folder(), {2026, 1, true});
    QCOMPARE(s.vp2, qint64(340000)); // every sale: 1000 + 700 + 300 - 100 + 1000 + 400 + 100
    QCOMPARE(s.vp3, qint64(170000)); // 600 + 300 + 800
    QCOMPARE(s.vp4, qint64(27800));  // at once only: 220 + 50 + 8 - 22 + 22
    QCOMPARE(s.vp5, qint64(16200));  // 132 + 30
    QCOMPARE(s.vp6, qint64(11600));
    QCOMPARE(s.vp12, qint64(116)); // 1 % of 116,00
    QCOMPARE(s.vp14, qint64(11716));
    QCOMPARE(s.toPay, qint64(11716));
    QCOMPARE(s.tributeCode, QStringLiteral("6031"));
    QCOMPARE(s.split.size(), std::size_t(1));
    QCOMPARE(s.split.front().invoice.number, QStringLiteral("V5"));
    QCOMPARE(s.deferred.size(), std::size_t(1));
    QCOMPARE(s.deferred.front().invoice.number, QStringLiteral("V6"));
    const VatTable t = settlementTable(s);
    QCOMPARE(t.rows.back(), (QStringList{"", "Importo da versare", "117,16", "Codice tributo 6031"}));
    QCOMPARE(column(t, 0).mid(0, 9), (QStringList{"VP2", "VP3", "VP4", "VP5", "VP6", "VP7", "VP8", "VP12", "VP14"}));

    // Month by month: January 220 - 132 paid; February 58 - 30 = 28 paid; March nothing due.
    const Settlement january = readSettlement(tmp.folder(), {2026, 1, false});
    QCOMPARE(january.toPay, qint64(8800));
    QCOMPARE(january.tributeCode, QStringLiteral("6001"));
    const Settlement february = readSettlement(tmp.folder(), {2026, 2, false});
    QCOMPARE(february.vp6, qint64(2800));
    QCOMPARE(february.toPay, qint64(2800));
    QCOMPARE(february.vp12, qint64(0));
    QCOMPARE(february.tributeCode, QStringLiteral("6002"));
    // A supplier's deferred VAT is counted in the purchases but deducted only once paid, and said.
    std::vector<VatRow> withDeferred = quarter();
    withDeferred.push_back(row(VatSide::Purchases, QStringLiteral("A4.xml"), QStringLiteral("TD01"),
                               QStringLiteral("05/02/2026"), QStringLiteral("06/02/2026"), QStringLiteral("22.00"), {},
                               10000, 2200, QStringLiteral("D")));
    test::TempFolder deferredTmp;
    layIndex(deferredTmp, withDeferred);
    const Settlement deferredQuarter = readSettlement(deferredTmp.folder(), {2026, 1, true});
    QCOMPARE(deferredQuarter.vp3, qint64(180000));
    QCOMPARE(deferredQuarter.vp5, qint64(16200));
    QVERIFY(deferredQuarter.warnings.join(u' ').contains(QStringLiteral("esigibilità differita")));

    const Settlement march = readSettlement(tmp.folder(), {2026, 3, false});
    QCOMPARE(march.vp4, qint64(0));
    QCOMPARE(march.toPay, qint64(0));
    QVERIFY(march.warnings.join(u' ').contains(QStringLiteral("inversione contabile")));
}

using Figures = QList<qint64>; // sales tax and purchase tax, period after period

void VatTest::carriedFromPeriodToPeriod_data() {
    QTest::addColumn<bool>("quarterly");
    QTest::addColumn<Figures>("figures");
    QTest::addColumn<Figures>("expected"); // VP6, VP7, VP8, VP12, VP14, to pay
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("carried");
    QTest::newRow("credit carried to the next month")
        << false << Figures{10000, 25000, 30000, 5000} << Figures{25000, 0, 15000, 0, 10000, 10000} << "6002" << false;
    QTest::newRow("credit carried over two months") << false << Figures{10000, 25000, 10000, 5000, 9000, 5000}
                                                    << Figures{4000, 0, 10000, 0, -6000, 0} << "" << false;
    QTest::newRow("debt of 20 euro carried")
        << false << Figures{12000, 10000} << Figures{2000, 0, 0, 0, 2000, 0} << "" << true;
    QTest::newRow("debt of 20 euro paid with the next")
        << false << Figures{12000, 10000, 20000, 10000} << Figures{10000, 2000, 0, 0, 12000, 12000} << "6002" << false;
    QTest::newRow("25,82 carried") << false << Figures{2582, 0} << Figures{2582, 0, 0, 0, 2582, 0} << "" << true;
    QTest::newRow("25,83 paid") << false << Figures{2583, 0} << Figures{2583, 0, 0, 0, 2583, 2583} << "6001" << false;
    QTest::newRow("december") << false
                              << Figures{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5000, 0}
                              << Figures{5000, 0, 0, 0, 5000, 5000} << "6012" << false;
    QTest::newRow("quarterly interest") << true << Figures{150000, 50000} << Figures{100000, 0, 0, 1000, 101000, 101000}
                                        << "6031" << false;
    QTest::newRow("interest rounded half up, second quarter")
        << true << Figures{0, 0, 12350, 0} << Figures{12350, 0, 0, 124, 12474, 12474} << "6032" << false;
    QTest::newRow("interest on the debt carried")
        << true << Figures{2000, 0, 10000, 0} << Figures{10000, 2000, 0, 120, 12120, 12120} << "6032" << false;
    QTest::newRow("fourth quarter with the annual return")
        << true << Figures{0, 0, 0, 0, 0, 0, 50000, 0} << Figures{50000, 0, 0, 0, 50000, 0} << "" << false;
}

void VatTest::carriedFromPeriodToPeriod() {
    QFETCH(bool, quarterly);
    QFETCH(Figures, figures);
    QFETCH(Figures, expected);
    std::vector<PeriodTotals> year;
    for (qsizetype i = 0; i + 1 < figures.size(); i += 2)
        year.push_back({0, figures[i], 0, figures[i + 1]});
    const Settlement s = settle(year, {2026, int(year.size()), quarterly});
    QCOMPARE((Figures{s.vp6, s.vp7, s.vp8, s.vp12, s.vp14, s.toPay}), expected);
    QTEST(s.tributeCode, "code");
    QTEST(s.carried, "carried");
    QCOMPARE(s.annual, quarterly && year.size() == 4);
}

void VatTest::periods_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("from"); // empty: refused
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("text");
    QTest::newRow("month") << "2026-02"
                           << "01/02/2026"
                           << "28/02/2026"
                           << "febbraio 2026";
    QTest::newRow("quarter") << "2026-T4"
                             << "01/10/2026"
                             << "31/12/2026"
                             << "4° trimestre 2026";
    QTest::newRow("lower-case t") << "2024-t1"
                                  << "01/01/2024"
                                  << "31/03/2024"
                                  << "1° trimestre 2024";
    QTest::newRow("month 13") << "2026-13"
                              << ""
                              << ""
                              << "";
    QTest::newRow("quarter 5") << "2026-T5"
                               << ""
                               << ""
                               << "";
    QTest::newRow("no year") << "03"
                             << ""
                             << ""
                             << "";
}

void VatTest::periods() {
    QFETCH(QString, typed);
    QFETCH(QString, from);
    const std::optional<SettlementPeriod> p = parsePeriod(typed);
    QCOMPARE(p.has_value(), !from.isEmpty());
    if (!p)
        return;
    QCOMPARE(dateText(p->from()), from);
    QTEST(dateText(p->to()), "to");
    QTEST(p->text(), "text");
    QCOMPARE(p->code(), typed.toUpper());
}

TALLIVO_TEST_GUILESS_MAIN(VatTest)
#include "VatTest.moc"
