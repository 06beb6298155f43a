#include "core/archive/Journal.h"
#include "core/archive/Archive.h"
#include "core/archive/ArchiveError.h"
#include "core/archive/BatchJournal.h"
#include "core/archive/Record.h"
#include "core/archive/RecordActions.h"
#include "core/base/Log.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

using namespace tallivo;

namespace {

const QString kArchive = QStringLiteral("Contatti.pro");
const QString kJournal = QStringLiteral("Contatti.pro.import");
constexpr int kSize = 3482;

QByteArray clients(int from, int to) {
    QByteArray bytes;
    Record r(layouts::client());
    for (int i = from; i <= to; ++i) {
        r.setText(u"Cliente", QStringLiteral("Cliente %1").arg(i));
        bytes += r.bytes();
    }
    return bytes;
}

// The state a process killed in the middle of an import leaves: the journal names the size before, and
// some records (the last one torn) lie after it.
QByteArray killedImport(const test::TempFolder& tmp) {
    const QByteArray before = clients(1, 3);
    tmp.write(kArchive, before + clients(4, 6) + QByteArray(100, 'x'));
    tmp.write(kJournal, "tallivo-journal 1\n" + QByteArray::number(before.size()) + "\n");
    return before;
}

qint64 countOf(const test::TempFolder& tmp) {
    return withArchive(tmp.folder(), ArchiveKind::Clienti, Access::Read, [](RecordFile& f) { return f.count(); });
}

} // namespace

class JournalTest : public QObject {
    Q_OBJECT
private slots:
    void appendLeavesNoJournal();
    void nextAccessUndoesKilledAppend_data();
    void nextAccessUndoesKilledAppend();
    void nextAccessPutsRewrittenRecordBack();
    void sharedReaderReadsUpToRecordedSize();
    void unsoundJournalCutsNothing();
    void folderAtJournalNameSaid();
    void registerAppendedTwiceGoesBack_data();
    void registerAppendedTwiceGoesBack();
};

void JournalTest::appendLeavesNoJournal() {
    test::TempFolder tmp;
    tmp.write(kArchive, clients(1, 2));
    Record r(layouts::client());
    r.setText(u"Cliente", QStringLiteral("Cliente 3"));
    const std::vector<Record> records{r};
    const AppendedRange range = appendRecords(tmp.folder(), ArchiveKind::Clienti, records);
    QCOMPARE(range.first, 3);
    QCOMPARE(tmp.read(kArchive), clients(1, 3));
    QVERIFY(!QFileInfo::exists(tmp.path(kJournal)));
    QVERIFY(!QFileInfo::exists(tmp.path(kJournal + QStringLiteral(".tmp"))));
}

void JournalTest::nextAccessUndoesKilledAppend_data() {
    QTest::addColumn<bool>("write");
    QTest::newRow("a reader alone") << false;
    QTest::newRow("a writer") << true;
}

void JournalTest::nextAccessUndoesKilledAppend() {
    QFETCH(bool, write);
    test::TempFolder tmp;
    const QByteArray before = killedImport(tmp);
    if (write) {
        Record r(layouts::client());
        r.setText(u"Cliente", QStringLiteral("Cliente 4"));
        QCOMPARE(storeRecord(tmp.folder(), ArchiveKind::Clienti, r, 0), 4);
        QCOMPARE(tmp.read(kArchive), clients(1, 4));
    } else {
        QCOMPARE(countOf(tmp), 3);
        QCOMPARE(tmp.read(kArchive), before);
    }
    QVERIFY(!QFileInfo::exists(tmp.path(kJournal)));
}

// An action that appended and also rewrote a record that was there (an entry an invoice was issued from), killed part
// way through the rewrite: the record gets its old bytes back and the appended ones go.
void JournalTest::nextAccessPutsRewrittenRecordBack() {
    test::TempFolder tmp;
    const QByteArray before = clients(1, 3);
    QByteArray torn = before;
    torn.replace(kSize, 2000, clients(9, 9).left(2000));
    tmp.write(kArchive, torn + clients(4, 5));
    QVERIFY(journal::write(tmp.path(kArchive), 3 * kSize, journal::Rewrite{kSize, clients(2, 2)}));
    QCOMPARE(countOf(tmp), 3);
    QCOMPARE(tmp.read(kArchive), before);
    QVERIFY(!QFileInfo::exists(tmp.path(kJournal)));
}

void JournalTest::sharedReaderReadsUpToRecordedSize() {
    test::TempFolder tmp;
    const QByteArray whole = clients(1, 6);
    tmp.write(kArchive, whole);
    // Another reader holds the shared lock: nobody can cut the file now, but nobody reads past the journal.
    withArchive(tmp.folder(), ArchiveKind::Clienti, Access::Read, [&](RecordFile&) {
        tmp.write(kJournal, "tallivo-journal 1\n" + QByteArray::number(2 * kSize) + "\n");
        QCOMPARE(countOf(tmp), 2);
        QCOMPARE(readRecord(tmp.folder(), ArchiveKind::Clienti, 2).text(u"Cliente"), QStringLiteral("Cliente 2"));
        QVERIFY_THROWS_EXCEPTION(ArchiveError, readRecord(tmp.folder(), ArchiveKind::Clienti, 3));
        QCOMPARE(tmp.read(kArchive), whole);
        QVERIFY(QFileInfo::exists(tmp.path(kJournal)));
    });
    // Alone again, the next reader undoes it.
    QCOMPARE(countOf(tmp), 2);
    QCOMPARE(tmp.size(kArchive), 2 * kSize);
    QVERIFY(!QFileInfo::exists(tmp.path(kJournal)));
}

// A journal that no append of ours could have written cuts nothing and goes, leaving a line in the log: one not
// of our format, and one whose size would cut a record in two.
void JournalTest::unsoundJournalCutsNothing() {
    test::TempFolder tmp;
    diagnostics::install(tmp.dir(), false, true);
    const QByteArray whole = clients(1, 4);
    tmp.write(kArchive, whole);
    for (const QByteArray& journal :
         {QByteArray("3482\n"), QByteArray("tallivo-journal 1\n-5\n"), QByteArray("tallivo-journal 1\n99999999\n"),
          QByteArray(4096, '1'), QByteArray("tallivo-journal 1\n1000\n"), QByteArray("tallivo-journal 1\n10447\n"),
          // A record to put back that is not one the journal keeps, or not a record's length, or not base64.
          "tallivo-journal 1\n6964\n6964 " + clients(9, 9).toBase64() + "\n",
          "tallivo-journal 1\n6964\n100 " + clients(9, 9).toBase64() + "\n",
          "tallivo-journal 1\n6964\n0 " + clients(9, 9).left(100).toBase64() + "\n",
          QByteArray("tallivo-journal 1\n6964\n0 !!!\n")}) {
        tmp.write(kJournal, journal);
        QCOMPARE(countOf(tmp), 4);
        QCOMPARE(tmp.read(kArchive), whole);
        QVERIFY(!QFileInfo::exists(tmp.path(kJournal)));
    }
    const QByteArray log = tmp.read(QStringLiteral("Log/tallivo.log"));
    QCOMPARE(log.count("giornale non valido"), 10);
    QVERIFY(log.contains("tallivo.archive"));
    diagnostics::install({}, false, true);
}

// A folder at the journal's name is nobody's journal: every access says what stands in the way, and nothing is
// cut or removed.
void JournalTest::folderAtJournalNameSaid() {
    test::TempFolder tmp;
    tmp.write(kArchive, clients(1, 2));
    QVERIFY(QDir().mkdir(tmp.path(kJournal)));
    for (Access access : {Access::Read, Access::Write}) {
        try {
            withArchive(tmp.folder(), ArchiveKind::Clienti, access, [](RecordFile&) {});
            QFAIL("a folder at the journal's name was taken for a journal");
        } catch (const ArchiveError& e) {
            QCOMPARE(e.cause(), ArchiveError::Cause::NotRegular);
            QCOMPARE(e.userText(), notRegularText(kJournal));
        }
    }
    QVERIFY(QFileInfo(tmp.path(kJournal)).isDir());
    QCOMPARE(tmp.read(kArchive), clients(1, 2));
}

void JournalTest::registerAppendedTwiceGoesBack_data() {
    QTest::addColumn<bool>("killed");
    QTest::newRow("rolled back") << false;
    QTest::newRow("settled by the next access") << true;
}

// A batch that adds to a register twice and does not commit leaves it as it found it: cut back to the size before
// its first lines, never lengthened to the size before its second.
void JournalTest::registerAppendedTwiceGoesBack() {
    QFETCH(bool, killed);
    test::TempFolder tmp;
    const QString name = QStringLiteral("IVA.csv"), issued = QStringLiteral("FattureEmesse.csv");
    tmp.write(name, "heading\r\n");
    {
        batchjournal::Writer journal(tmp.folder().dir());
        QVERIFY(journal.appendTo(name, "first line\r\n"));
        QVERIFY(journal.appendTo(name, "second line\r\n"));
        // Two registers at once, one of them new; a name that is not a register refuses the whole append.
        QString failed;
        QVERIFY(!journal.appendTo({{issued, "x\r\n"}, {QStringLiteral("Contatti.pro"), "y"}}, &failed));
        QCOMPARE(failed, QStringLiteral("Contatti.pro"));
        QVERIFY(!QFileInfo::exists(tmp.path(issued)));
        QVERIFY(journal.appendTo({{issued, "invoice\r\n"}, {name, "third line\r\n"}}));
        QCOMPARE(tmp.read(name), QByteArray("heading\r\nfirst line\r\nsecond line\r\nthird line\r\n"));
        if (killed)
            journal.abandon();
        else
            journal.rollback();
    }
    if (killed) {
        QVERIFY(batchjournal::pending(tmp.folder().dir()));
        batchjournal::settle(tmp.folder().dir(), {}, std::chrono::milliseconds(100));
    }
    QCOMPARE(tmp.read(name), QByteArray("heading\r\n"));
    QCOMPARE(tmp.read(issued), QByteArray());
    QVERIFY(!batchjournal::pending(tmp.folder().dir()));
}

TALLIVO_TEST_GUILESS_MAIN(JournalTest)
#include "JournalTest.moc"
