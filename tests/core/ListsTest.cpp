/*
 * Checks list building over the archives. LineComposer turns a record into a fixed-width list
 * line, and contactOrder orders contact lines. fill selects records from an archive in a temporary
 * folder, either by search criteria or by a "Sì" flag. findNext finds the next line holding a key,
 * reports progress and can be stopped. recordOfLine reopens the record a listed line came from,
 * and Lines can reserve its rows in large pages. The tests build records with make, which sets
 * fields by name on the kind's layout, and store them with appendRecords or storeRecord before
 * filling.
 */
#include "core/lists/Lists.h"
#include "core/archive/ArchiveError.h"
#include "core/archive/RecordActions.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

// Record must be a registered metatype for QTest::addColumn<Record> and QFETCH to carry it as test
// data.
Q_DECLARE_METATYPE(tallivo::Record)

using namespace tallivo;
using namespace tallivo::lists;

namespace {

Record make(ArchiveKind kind, std::initializer_list<std::pair<const char*, const char*>> fields) {
    Record r(archiveInfo(kind).layout);
    for (const auto& [field, text] : fields)
        r.setText(QString::fromUtf8(field), QString::fromUtf8(text));
    return r;
}

// The client lines of the names given.
Lines entriesOf(std::initializer_list<const char*> names) {
    // Records are numbered from 1 in the order given, so "Rossini Anna", "Bianchi Luca" and "Rossi
    // Mario" sit at indexes 0, 1 and 2.
    Lines entries{LineComposer(ArchiveKind::Clienti, QStringLiteral("Note"))};
    qint64 n = 0;
    for (const char* name : names)
        entries.append(make(ArchiveKind::Clienti, {{"Cliente", name}}), ++n);
    return entries;
}

QStringList linesOf(const FillResult& result) {
    QStringList lines;
    for (const ListEntry& e : result.entries)
        lines.append(e.line);
    return lines;
}

} // namespace

class ListsTest : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void contactOrder_data();
    void contactOrder();
    void search_data();
    void search();
    void findNext_data();
    void findNext();
    void findNextReportsAndStops();
    void fillOrderAndFlags();
    void recordOfLine();
    void longListAsksForLargePages();
};

void ListsTest::lines_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("closing");
    QTest::addColumn<Record>("record");
    QTest::addColumn<QString>("line");
    // The kind travels as an int column and is cast back to ArchiveKind in lines().
    const int cl = int(ArchiveKind::Clienti), fo = int(ArchiveKind::Fornitori), in = int(ArchiveKind::Incassi),
              pa = int(ArchiveKind::Pagamenti);
    // Cut at 26 columns, filled to 15, 30 and 26; an empty closing field ends in two blanks.
    QTest::newRow("client, long name, no notes")
        << cl << "Note"
        << make(ArchiveKind::Clienti, {{"Cliente", "Abcdefghijklmnopqrstuvwxyz0"},
                                       {"Recapito", "333 1234567"},
                                       {"Servizi", "Paghe"},
                                       {"ComuneRes", "Forlì"}})
        << "Abcdefghijklmnopqrstuvwxyz  Tel. 333 1234567      Servizi: Paghe                           Città: "
           "Forlì                       ";
    // With "Questioni" as the closing field, the line ends with the pending issues in place of the
    // notes.
    QTest::newRow("client, pending issues")
        << cl << "Questioni" << make(ArchiveKind::Clienti, {{"Cliente", "Rossi"}, {"Questioni", "Richiamare lunedì"}})
        << "Rossi                       Tel.                  Servizi:                                 Città: "
           "                            Richiamare lunedì";
    // "Forniture Industriali Romagnole" is 31 characters, and the cut at 30 drops the final 'e'.
    QTest::newRow("supplier, name cut at 30")
        << fo << "Note"
        << make(ArchiveKind::Fornitori, {{"Ditta", "Forniture Industriali Romagnole"},
                                         {"Titolare", "Neri Paolo"},
                                         {"Recapito", "0547 12345"},
                                         {"Note", "Sconto 5%"}})
        << "Forniture Industriali Romagnol  Neri Paolo                      Tel. 0547 12345            Sconto 5%";
    // Operations take no closing field. The service text is 46 characters, so the cut at 45 leaves
    // "...anno 202". The code "P-1" is filled to 26 columns.
    QTest::newRow("operation, service cut at 45")
        << in << ""
        << make(ArchiveKind::Incassi, {{"Data", "05/03/2024"},
                                       {"Codice", "P-1"},
                                       {"Servizi", "Consulenza fiscale e contabile per l'anno 2024"},
                                       {"Cliente", "Bianchi Anna"},
                                       {"Dovuto", "1250,00"}})
        << "Data: 05/03/2024  Cod. P-1                         Consulenza fiscale e contabile per l'anno 202  "
           "Cliente: Bianchi Anna                    Tot. € 1250,00";
    // With no code and no service, their widths still stand as blanks (26, then two, then 45),
    // which keeps the columns aligned. The supplier is cut at 28, leaving "...Srl di Fo".
    QTest::newRow("payment, supplier cut at 28")
        << pa << ""
        << make(ArchiveKind::Pagamenti,
                {{"Data", "06/03/2024"}, {"Fornitore", "Cartoleria Moderna Srl di Forli"}, {"Dovuto", "12,50"}})
        << "Data: 06/03/2024  Cod. " + QString(26 + 2 + 45, QLatin1Char(' ')) +
               "  Fornitore: Cartoleria Moderna Srl di Fo  Tot. € 12,50";
}

void ListsTest::lines() {
    QFETCH(int, kind);
    QFETCH(QString, closing);
    QFETCH(Record, record);
    QFETCH(QString, line);
    QCOMPARE(LineComposer(ArchiveKind(kind), closing).line(record), line);
    // A contact line needs its closing field: without one it is refused, never read from before the record.
    if (ArchiveKind(kind) == ArchiveKind::Clienti || ArchiveKind(kind) == ArchiveKind::Fornitori)
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, LineComposer(ArchiveKind(kind), QString()));
}

void ListsTest::contactOrder_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("case of A to Z does not count") << QStringList{"bianchi b", "Bianchi a", "ROSSI", "neri"}
                                                   << QStringList{"Bianchi a", "bianchi b", "neri", "ROSSI"};
    // ASCII letters are compared without case, but 'Á' sorts after every letter from A to Z, so
    // "Ávila" comes last.
    QTest::newRow("an accented first letter after every A to Z")
        << QStringList{"Ávila", "Zeta", "avila"} << QStringList{"avila", "Zeta", "Ávila"};
}

void ListsTest::contactOrder() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, sorted);
    std::stable_sort(lines.begin(), lines.end(), lists::contactOrder);
    QCOMPARE(lines, sorted);
    // Names that differ only in A to Z case are neither less than the other, so stable_sort keeps
    // them in input order.
    QVERIFY(!lists::contactOrder(QStringLiteral("bianchi"), QStringLiteral("Bianchi")));
    QVERIFY(!lists::contactOrder(QStringLiteral("Bianchi"), QStringLiteral("bianchi")));
}

void ListsTest::search_data() {
    QTest::addColumn<QStringList>("criteria"); // field=text
    QTest::addColumn<QStringList>("names");
    // The cards were appended as Verdi, Rossini, Rossi, Bianchi. With the last argument of fill
    // true, they come back in name order.
    QTest::newRow("no criteria: every card") << QStringList{} << QStringList{"Bianchi", "Rossi", "Rossini", "Verdi"};
    QTest::newRow("criteria combined by and") << QStringList{"Cliente=ross", "ComuneRes=roma"} << QStringList{"Rossi"};
    // A criterion of blanks only is not in use and is never a hit.
    QTest::newRow("blank criterion ignored")
        << QStringList{"Cliente=ross", "ComuneRes= "} << QStringList{"Rossi", "Rossini"};
    // A criterion matches anywhere in the field, so "ross" finds both Rossi and Rossini, and
    // "CITTÀ" finds "IN CITTÀ".
    QTest::newRow("case of A to Z only") << QStringList{"Cliente=ROSS"} << QStringList{"Rossi", "Rossini"};
    // Only A to Z is folded: 'à' does not match 'À'.
    QTest::newRow("città does not find CITTÀ") << QStringList{"Note=città"} << QStringList{};
    QTest::newRow("CITTÀ finds CITTÀ") << QStringList{"Note=CITTÀ"} << QStringList{"Verdi"};
    // Blanks in a criterion are neither trimmed nor ignored, so " Rossi" and "rossi " match no
    // field.
    QTest::newRow("a leading blank") << QStringList{"Cliente= Rossi"} << QStringList{};
    QTest::newRow("a trailing blank") << QStringList{"Cliente=rossi "} << QStringList{};
}

void ListsTest::search() {
    QFETCH(QStringList, criteria);
    QFETCH(QStringList, names);
    test::TempFolder tmp;
    const std::vector<Record> records = {
        make(ArchiveKind::Clienti, {{"Cliente", "Verdi"}, {"ComuneRes", "Milano"}, {"Note", "IN CITTÀ"}}),
        make(ArchiveKind::Clienti, {{"Cliente", "Rossini"}, {"ComuneRes", "Pesaro"}}),
        make(ArchiveKind::Clienti, {{"Cliente", "Rossi"}, {"ComuneRes", "Roma"}}),
        make(ArchiveKind::Clienti, {{"Cliente", "Bianchi"}, {"ComuneRes", "Reggio Emilia"}}),
    };
    appendRecords(tmp.folder(), ArchiveKind::Clienti, records);
    Criteria c;
    for (const QString& entry : criteria)
        c.emplace_back(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    const FillResult result = fill(tmp.folder(), ArchiveKind::Clienti, Selection::search(layouts::client(), c),
                                   LineComposer(ArchiveKind::Clienti, QStringLiteral("Note")), true);
    QStringList found;
    for (const ListEntry& e : result.entries)
        found.append(e.line.left(26).trimmed());
    QCOMPARE(found, names);
    QVERIFY(!result.failure);
}

void ListsTest::findNext_data() {
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("lastKey");
    QTest::addColumn<int>("found"); // -1: nothing
    QTest::newRow("new key: the first line first") << 2 << "ross"
                                                   << "" << 0;
    QTest::newRow("same key: on from the current") << 0 << "ross"
                                                   << "ross" << 2;
    QTest::newRow("same key: round to the first") << 2 << "ross"
                                                  << "ross" << 0;
    QTest::newRow("changed key restarts at the top") << 2 << "bian"
                                                     << "ross" << 1;
    QTest::newRow("A to Z without case") << -1 << "ROSS"
                                         << "" << 0;
    QTest::newRow("no line holds it") << 1 << "verdi"
                                      << "" << -1;
    QTest::newRow("an empty key finds nothing") << 0 << ""
                                                << "" << -1;
    // Unlike a search criterion, the trailing blank is part of the key. "rossi " matches "Rossi
    // Mario" but not "Rossini Anna".
    QTest::newRow("a trailing blank") << 0 << "rossi "
                                      << "" << 2;
}

void ListsTest::findNext() {
    QFETCH(int, current);
    QFETCH(QString, key);
    QFETCH(QString, lastKey);
    QFETCH(int, found);
    const Lines lines = entriesOf({"Rossini Anna", "Bianchi Luca", "Rossi Mario"});
    const std::optional<int> at = lists::findNext(lines, current, key, lastKey);
    QCOMPARE(at.value_or(-1), found);
}

// A long search tells how far it got, and stops when told to, finding nothing even where a later line holds the key.
void ListsTest::findNextReportsAndStops() {
    Lines lines{LineComposer(ArchiveKind::Clienti, QStringLiteral("Note"))};
    // Only the last of the 40000 lines holds "Rossi", at index 39999, so the search runs long
    // enough to report more than once.
    constexpr qint64 kLines = 40000;
    const Record plain = make(ArchiveKind::Clienti, {{"Cliente", "Bianchi"}});
    for (qint64 n = 1; n < kLines; ++n)
        lines.append(plain, n);
    lines.append(make(ArchiveKind::Clienti, {{"Cliente", "Rossi"}}), kLines);
    std::vector<std::pair<qint64, qint64>> told;
    const auto listen = [&](bool goOn) {
        return [&told, goOn](qint64 done, qint64 total) {
            told.emplace_back(done, total);
            return goOn;
        };
    };
    // Each report gives the lines done and the total, 40000 each time. The done count rises
    // strictly and never reaches the total.
    QCOMPARE(lists::findNext(lines, 0, QStringLiteral("ross"), QString(), listen(true)).value_or(-1), int(kLines - 1));
    QVERIFY(told.size() >= 2);
    for (std::size_t i = 0; i < told.size(); ++i) {
        QCOMPARE(told[i].second, kLines);
        QVERIFY(told[i].first < kLines && (i == 0 || told[i].first > told[i - 1].first));
    }
    told.clear();
    QVERIFY(!lists::findNext(lines, 0, QStringLiteral("ross"), QString(), listen(false)));
    QCOMPARE(told.size(), std::size_t(1));
}

void ListsTest::fillOrderAndFlags() {
    test::TempFolder tmp;
    appendRecords(tmp.folder(), ArchiveKind::Incassi,
                  std::vector<Record>{make(ArchiveKind::Incassi, {{"Data", "02/01/2024"}, {"DaSaldare", "Sì"}}),
                                      make(ArchiveKind::Incassi, {{"Data", "01/01/2024"}, {"DaSaldare", "No"}}),
                                      make(ArchiveKind::Incassi, {{"Data", "03/01/2024"}, {"DaSaldare", "si"}}),
                                      make(ArchiveKind::Incassi, {{"Data", "01/01/2023"}, {"DaSaldare", "Sì"}})});
    // With no closing field, Incassi lines end with the amount due.
    const LineComposer composer(ArchiveKind::Incassi);
    // Marked operations in file order, whatever their dates; only exactly "Sì" counts.
    const FillResult open = fill(tmp.folder(), ArchiveKind::Incassi,
                                 Selection::flagged(layouts::receipt(), QStringLiteral("DaSaldare")), composer, false);
    // Entry numbers are the records' places counted from 1, so the first and fourth records are
    // kept. The third one's "si" does not count, and the 2023 date stays last.
    QCOMPARE(open.entries.size(), std::size_t(2));
    QCOMPARE(open.entries[0].number, 1);
    QCOMPARE(open.entries[1].number, 4);
    QVERIFY(open.entries[1].line.startsWith(QStringLiteral("Data: 01/01/2023")));
    // A register held by another copy: the archive's own message, in use.
    withArchive(tmp.folder(), ArchiveKind::Incassi, Access::Write, [&](RecordFile&) {
        const FillResult busy =
            fill(tmp.folder(), ArchiveKind::Incassi, Selection::search(layouts::receipt(), {}), composer, false);
        // When the archive is busy, fill does not throw; it returns its failure, whose user text
        // is the archive's busy message.
        QCOMPARE(userTextOf(busy.failure), kArchiveBusyText);
    });
}

// A double-click opens the record of the clicked line, even when another one gives the same line, and
// nothing when the record changed meanwhile.
void ListsTest::recordOfLine() {
    test::TempFolder tmp;
    // Sesso and Ricontatta do not appear in a client line, so twin and other give the same line.
    // Only twin is flagged for Ricontatta and listed.
    const Record twin = make(ArchiveKind::Clienti, {{"Cliente", "Rossi"}, {"Ricontatta", "Sì"}, {"Sesso", "M"}});
    Record other = twin;
    other.setText(u"Sesso", QStringLiteral("F"));
    other.setText(u"Ricontatta", QStringLiteral("No"));
    appendRecords(tmp.folder(), ArchiveKind::Clienti, std::vector<Record>{twin, other});
    const LineComposer composer(ArchiveKind::Clienti, QStringLiteral("Questioni"));
    const FillResult listed = fill(tmp.folder(), ArchiveKind::Clienti,
                                   Selection::flagged(layouts::client(), QStringLiteral("Ricontatta")), composer, true);
    QCOMPARE(listed.entries.size(), std::size_t(1));
    const std::optional<Record> opened =
        lists::recordOfLine(tmp.folder(), ArchiveKind::Clienti, composer, listed.entries[0]);
    QVERIFY(opened);
    // The record comes back by the entry's number, not by its line text, so the clicked twin opens
    // with Sesso "M".
    QCOMPARE(opened->text(u"Sesso"), QStringLiteral("M"));
    // Another copy of the program saved the card with a new name meanwhile.
    Record renamed = twin;
    renamed.setText(u"Cliente", QStringLiteral("Rossi Mario"));
    // Number 1 rewrites the first record in place. Its line no longer matches the listed one, so
    // recordOfLine returns nothing.
    storeRecord(tmp.folder(), ArchiveKind::Clienti, renamed, 1);
    QVERIFY(!lists::recordOfLine(tmp.folder(), ArchiveKind::Clienti, composer, listed.entries[0]));
    // The result already listed stays as it was filled; it is not refreshed by the change.
    QCOMPARE(linesOf(listed).size(), 1);
}

// The rows of a long list are reserved in large pages (a benchmark shows the fill a quarter faster); the lines
// read the same.
void ListsTest::longListAsksForLargePages() {
    const LineComposer composer(ArchiveKind::Incassi);
    Lines small(composer), large(composer);
    // largePageAdvice rises only when a reserve is large enough to ask for large pages. 10 rows
    // leave it unchanged, while 100000 raise it.
    const quint64 before = Lines::largePageAdvice();
    small.reserve(10);
    QCOMPARE(Lines::largePageAdvice(), before);
    large.reserve(100'000);
    QVERIFY(Lines::largePageAdvice() > before);
    const Record r = make(ArchiveKind::Incassi, {{"Data", "02/01/2024"}, {"Dovuto", "12,50"}});
    small.append(r, 1);
    large.append(r, 1);
    QCOMPARE(large.line(0), small.line(0));
}

TALLIVO_TEST_GUILESS_MAIN(ListsTest)
#include "ListsTest.moc"
