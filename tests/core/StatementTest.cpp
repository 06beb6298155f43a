/*
 * Tests the statement code of the archive: checking a typed period, querying a register of
 * receipts or payments, formatting totals, composing the printed body, and handling a register
 * that cannot be read or a reading that is stopped. The query tests write seven operations into a
 * temporary folder through fillRegister and run the query on that folder. They expect result and
 * unreadable lists to name operations by their place in that list, counting from 1. Each *_data
 * slot feeds rows to the slot of the same name.
 */
#include "core/statements/Statement.h"
#include "core/archive/RecordActions.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

using namespace tallivo;
using namespace tallivo::statements;

namespace {

// Text that ends every message about a date that does not exist; the two line-break pairs set it
// apart from the first sentence.
const QString kValid =
    QStringLiteral("\n\r\n\rPer poter visualizzare il riepilogo è necessario indicare una data valida.");

Record operation(ArchiveKind kind, const char* date, const char* party, const char* code, const char* due) {
    Record r(archiveInfo(kind).layout);
    r.setText(u"Data", QLatin1String(date));
    // The party goes in by column position, not by name, so this helper needs no per-kind column
    // name for Incassi or Pagamenti.
    r.setText(2, QString::fromUtf8(party));
    r.setText(u"Codice", QLatin1String(code));
    r.setText(u"Servizi", QStringLiteral("Servizio ") + QLatin1String(code));
    r.setText(u"Dovuto", QLatin1String(due));
    return r;
}

// A receipts register with one operation of each kind the query tells apart.
void fillRegister(const test::TempFolder& tmp, ArchiveKind kind) {
    appendRecords(tmp.folder(), kind,
                  std::vector<Record>{
                      operation(kind, "14/03/2014", "Officina Nord Srl", "MAN-1", "10,10"), // 1
                      operation(kind, "15/03/2014", "Nord Est Spa", "MAN-2", "20,20"),      // 2
                      operation(kind, "15/03/2014", "Rossi Mario", "CONS", ""),             // 3 no amount due
                      operation(kind, "16/03/2014", "Bianchi", "MAN-1", "1.250,00"),        // 4 unreadable amount
                      operation(kind, "31/02/2014", "Verdi", "MAN-1", "5"),                 // 5 unreadable date
                      operation(kind, "01/04/2014", "Officina Nord Srl", "MAN-3", "0,5"),   // 6 after the period
                      operation(kind, "20/02/2014", "Gialli", "MAN-9", "dieci"), // 7 before March, unreadable amount
                  });
}

} // namespace

// Qt Test runs each private slot as a test; a slot with a matching *_data slot runs once per row
// added there, and QFETCH reads that row's columns.
class StatementTest : public QObject {
    Q_OBJECT
private slots:
    void checks_data();
    void checks();
    void query_data();
    void query();
    void totals_data();
    void totals();
    void printedBody();
    void unreadableRegister();
    void stoppedReading();
};

void StatementTest::checks_data() {
    QTest::addColumn<QStringList>("input"); // year, start day, start month, end day, end month
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const int w = int(PeriodCheck::Kind::Warning), p = int(PeriodCheck::Kind::Plain), ok = int(PeriodCheck::Kind::Ok);
    const QString box =
        QStringLiteral("Attenzione: indicare il %1 di %2 intervallo selezionandolo dall'elenco a cascata.");
    // Three characters fail the four-digit check; the next row adds a blank to reach four
    // characters, which passes that check untrimmed and then fails as the date 01/03/201.
    QTest::newRow("three-digit year") << QStringList{"201", "01", "Marzo", "31", "Marzo"} << w
                                      << "Attenzione: indicare l'anno solare utilizzando quattro cifre."
                                      << "txtAnno";
    QTest::newRow("year with a blank") << QStringList{"201 ", "01", "Marzo", "31", "Marzo"} << p
                                       << "Attenzione: la data 01/03/201 di inizio intervallo non esiste." + kValid
                                       << "txtGiornoInizio";
    // A start day of only a blank counts as not given, like an empty field.
    QTest::newRow("no start day") << QStringList{"2014", " ", "Marzo", "31", "Marzo"} << w
                                  << box.arg("giorno", "inizio") << "txtGiornoInizio";
    QTest::newRow("no start month") << QStringList{"2014", "01", "", "31", "Marzo"} << w << box.arg("mese", "inizio")
                                    << "txtMeseInizio";
    // Both end fields are empty, yet the day is reported: the day is checked before the month.
    QTest::newRow("no end day") << QStringList{"2014", "01", "Marzo", "", ""} << w << box.arg("giorno", "fine")
                                << "txtGiornoFine";
    QTest::newRow("no end month") << QStringList{"2014", "01", "Marzo", "31", ""} << w << box.arg("mese", "fine")
                                  << "txtMeseFine";
    QTest::newRow("31 April") << QStringList{"2014", "31", "Aprile", "30", "Aprile"} << p
                              << "Attenzione: la data 31/04/2014 di inizio intervallo non esiste." + kValid
                              << "txtGiornoInizio";
    // The lowercase end month still reads as February, so the error is about the date itself,
    // 29/02/2014, with focus on the end day.
    QTest::newRow("29 February, not a leap year")
        << QStringList{"2014", "01", "Febbraio", "29", "febbraio"} << p
        << "Attenzione: la data 29/02/2014 di fine intervallo non esiste." + kValid << "txtGiornoFine";
    QTest::newRow("29 February of a leap year") << QStringList{"2016", "29", "Febbraio", "29", "Febbraio"} << ok << ""
                                                << "";
    // Unlike the other errors this one has its own closing sentence about the interval and no
    // field to focus.
    QTest::newRow("end before start")
        << QStringList{"2014", "15", "Marzo", "14", "Marzo"} << p
        << "Attenzione: la data di fine intervallo (14/03/2014) non può essere anteriore a quella di inizio "
           "intervallo (15/03/2014).\n\r\n\rPer poter visualizzare il riepilogo è necessario indicare un intervallo di "
           "tempo valido."
        << "";
}

void StatementTest::checks() {
    QFETCH(QStringList, input);
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    const PeriodCheck c = checkPeriod({input[0], input[1], input[2], input[3], input[4]});
    QCOMPARE(int(c.kind), kind);
    QCOMPARE(c.message, message);
    QCOMPARE(c.focus, focus);
}

void StatementTest::query_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("party");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QList<qint64>>("numbers");
    QTest::addColumn<QList<qint64>>("unreadable"); // would be listed, but a date or amount does not read
    const int in = int(ArchiveKind::Incassi), pa = int(ArchiveKind::Pagamenti);
    // Trace of this row: 1 and 2 fall in March; 3 is dropped silently because it has no amount
    // due; 4 is in range with an unreadable amount and 5 has an unreadable date, so both are
    // named; 6 and 7 lie outside March and are not named.
    QTest::newRow("March, no filters") << in << "01/03/2014"
                                       << "31/03/2014"
                                       << ""
                                       << "" << QList<qint64>{1, 2} << QList<qint64>{4, 5};
    // Only 15/03 counts, giving 2; 5 is still named because its date cannot be compared, while 4
    // on 16/03 is outside and is not.
    QTest::newRow("one day, both ends included") << in << "15/03/2014"
                                                 << "15/03/2014"
                                                 << ""
                                                 << "" << QList<qint64>{2} << QList<qint64>{5};
    // The party filter matches case-insensitively anywhere in the name: "nord" finds 1, 2 and 6.
    // Records 4, 5 and 7 fail the filter first, so none is named unreadable.
    QTest::newRow("party, any case, anywhere") << in << "01/01/2014"
                                               << "31/12/2014"
                                               << "nord"
                                               << "" << QList<qint64>{1, 2, 6} << QList<qint64>{};
    // The leading blank is kept, so " Nord" matches inside "Officina Nord Srl" (1, 6) but not
    // "Nord Est Spa" (2), where Nord starts the name.
    QTest::newRow("filter not trimmed") << in << "01/01/2014"
                                        << "31/12/2014"
                                        << " Nord"
                                        << "" << QList<qint64>{1, 6} << QList<qint64>{};
    // "man-1" matches "MAN-1" regardless of case; 6 has the party but code MAN-3, so only 1 passes
    // both.
    QTest::newRow("both filters required") << in << "01/01/2014"
                                           << "31/12/2014"
                                           << "officina"
                                           << "man-1" << QList<qint64>{1} << QList<qint64>{};
    // A party filter of blanks is not in use: it does not let a record past the code filter.
    QTest::newRow("blank filter imposes nothing") << pa << "01/01/2014"
                                                  << "31/12/2014"
                                                  << "  "
                                                  << "MAN-3" << QList<qint64>{6} << QList<qint64>{};
}

void StatementTest::query() {
    QFETCH(int, kind);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, party);
    QFETCH(QString, code);
    QFETCH(QList<qint64>, numbers);
    QFETCH(QList<qint64>, unreadable);
    test::TempFolder tmp;
    fillRegister(tmp, ArchiveKind(kind));
    const Statement s = runQuery(tmp.folder(), {ArchiveKind(kind), start, end, party, code});
    QList<qint64> got;
    for (const lists::ListEntry& e : s.lines)
        got.append(e.number);
    QCOMPARE(got, numbers);
    QVERIFY(!s.failed());
    // Records whose date or amount does not read are left out and named.
    QCOMPARE(QList<qint64>(s.unreadable.begin(), s.unreadable.end()), unreadable);
}

void StatementTest::totals_data() {
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("shown");
    // The double sum 10.10 + 20.20 is not exactly 30.3; the rounding still shows 30,30.
    QTest::newRow("30,30") << 10.10 + 20.20 << "30,30";
    // A comma separates decimals; at least two decimals are shown, a third is kept, and beyond
    // four the value is rounded, as 2.00005 gives 2,0001.
    QTest::newRow("whole") << 5.0 << "5,00";
    QTest::newRow("one decimal") << 0.5 << "0,50";
    QTest::newRow("nothing") << 0.0 << "0,00";
    QTest::newRow("three decimals kept") << 1.125 << "1,125";
    QTest::newRow("five decimals rounded to four") << 2.00005 << "2,0001";
    QTest::newRow("negative, rounded as positive") << -5.0 << "-5,00";
}

void StatementTest::totals() {
    QFETCH(double, total);
    QFETCH(QString, shown);
    QCOMPARE(formatTotal(total), shown);
}

void StatementTest::printedBody() {
    lists::Lines lines{lists::LineComposer(ArchiveKind::Incassi)};
    Record operation(archiveInfo(ArchiveKind::Incassi).layout);
    operation.setText(u"Data", QStringLiteral("02/03/2014"));
    operation.setText(u"Cliente", QStringLiteral("Rossi"));
    lines.append(operation, 1);
    const QString period = periodText(QStringLiteral("01/03/2014"), QStringLiteral("31/03/2014"));
    // The period text puts three blanks on each side of "al" and after "Dal".
    QCOMPARE(period, QStringLiteral("Dal   01/03/2014   al   31/03/2014"));
    // The body is the list lines, a dashed separator, the period line and the total line. Each
    // label is padded to 27 characters, so "INTERVALLO SELEZIONATO:" gets four blanks and "TOTALE
    // IMPORTI INCASSATI:" two, lining up the values.
    QCOMPARE(statements::printedBody(ArchiveKind::Incassi, lines, period, QStringLiteral("30,30")),
             (QStringList{lines.line(0), "- - - - - - - - - - - - - - - -",
                          "INTERVALLO SELEZIONATO:    Dal   01/03/2014   al   31/03/2014",
                          "TOTALE IMPORTI INCASSATI:  € 30,30"}));
    // With no lines the body still ends in the total; for payments the shorter label gets five
    // blanks to reach the same 27 characters.
    QCOMPARE(statements::printedBody(ArchiveKind::Pagamenti, {}, period, QStringLiteral("0,00")).last(),
             QStringLiteral("TOTALE IMPORTI PAGATI:     € 0,00"));
    // The warning lists the unreadable operation numbers separated by a comma and a blank.
    QCOMPARE(unreadableWarning({4, 5}),
             QStringLiteral("Attenzione: alcune operazioni del registro contengono una data o un importo non validi e "
                            "non sono state incluse nel riepilogo (schede n. 4, 5)."));
}

void StatementTest::unreadableRegister() {
    test::TempFolder tmp;
    // A directory takes the register file's name, so reading it fails.
    QDir().mkdir(tmp.path(QStringLiteral("Operazioni_Incassi.pro")));
    const Statement s = runQuery(tmp.folder(), {ArchiveKind::Incassi, "01/01/2014", "31/12/2014", "", ""});
    // A failed reading yields no lines at all, not a partial list.
    QVERIFY(s.failed());
    QVERIFY(s.lines.empty());
}

// A window's Annulla stops the reading: what was read is not taken for the statement.
void StatementTest::stoppedReading() {
    test::TempFolder tmp;
    fillRegister(tmp, ArchiveKind::Incassi);
    const Query q{ArchiveKind::Incassi, "01/01/2014", "31/12/2014", "", ""};
    qint64 told = -1;
    // The callback gets a total as its second argument; returning true lets the reading go on.
    const Statement whole = runQuery(tmp.folder(), q, [&](qint64, qint64 total) {
        told = total;
        return true;
    });
    // The total given is 7, one per operation written by fillRegister.
    QCOMPARE(told, qint64(7));
    QVERIFY(!whole.stopped);
    // Across the year with no filters, 1, 2 and 6 are listed; 3 has no amount and 4, 5 and 7 do
    // not read.
    QCOMPARE(whole.lines.size(), std::size_t(3));
    // Returning false stops the reading: the statement is marked stopped and keeps none of the
    // lines read so far.
    const Statement stopped = runQuery(tmp.folder(), q, [](qint64, qint64) { return false; });
    QVERIFY(stopped.stopped);
    QVERIFY(stopped.lines.empty());
}

// The class is declared in this .cpp with Q_OBJECT, so its moc output is included after it.
TALLIVO_TEST_GUILESS_MAIN(StatementTest)
#include "StatementTest.moc"
