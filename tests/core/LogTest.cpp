/*
 * Checks that diagnostics::install sends categorized warnings to Log/tallivo.log under the given
 * folder, rolls older text into tallivo.log.1, and keeps the toolkit's uncategorized messages out.
 * It also checks that nothing is written through a link placed at the log's name. cleanup calls
 * install again with an empty folder after each test function.
 */
#include "core/base/Log.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

using namespace tallivo;

class LogTest : public QObject {
    Q_OBJECT
private slots:
    void cappedAtTwoFiles();
    void linkAtLogNeverFollowed();
    void cleanup() { diagnostics::install({}, false, true); }
};

// The log keeps the newest diagnostics in two files of at most 1 MB each, whatever runs long; the toolkit's own
// messages stay out of it.
void LogTest::cappedAtTwoFiles() {
    test::TempFolder tmp;
    diagnostics::install(tmp.dir(), false, false);
    const QString line(1000, QLatin1Char('x'));
    // 2500 lines of more than 1000 characters each make over 2.5 million bytes, enough to fill the
    // current file and push older text into the rotated one.
    for (int i = 0; i < 2500; ++i)
        qCWarning(lcArchive).noquote() << i << line;
    qWarning("a message of the toolkit");
    const QFileInfo current(tmp.path(QStringLiteral("Log/tallivo.log")));
    const QFileInfo before(tmp.path(QStringLiteral("Log/tallivo.log.1")));
    QVERIFY(current.size() > 0 && current.size() <= diagnostics::kMaxLogBytes);
    QVERIFY(before.size() > diagnostics::kMaxLogBytes / 2 && before.size() <= diagnostics::kMaxLogBytes);
    QCOMPARE(QDir(tmp.path(QStringLiteral("Log"))).entryList(QDir::Files).size(), 2);
    const QByteArray last = tmp.read(QStringLiteral("Log/tallivo.log"));
    // noquote keeps the QString unquoted, so the last line reads as category, level, index and
    // text.
    QVERIFY(last.contains("tallivo.archive warning: 2499 xxx"));
    QVERIFY(!last.contains("toolkit"));
}

void LogTest::linkAtLogNeverFollowed() {
    test::TempFolder tmp, elsewhere;
    elsewhere.write(QStringLiteral("altro"), "intatto");
    QVERIFY(QDir().mkdir(tmp.path(QStringLiteral("Log"))));
    // The log's name is made a link to a file in another folder, and that file must keep its
    // bytes.
    QVERIFY(QFile::link(elsewhere.path(QStringLiteral("altro")), tmp.path(QStringLiteral("Log/tallivo.log"))));
    diagnostics::install(tmp.dir(), false, false);
    qCWarning(lcBackup) << "una riga";
    QCOMPARE(elsewhere.read(QStringLiteral("altro")), QByteArray("intatto"));
}

TALLIVO_TEST_GUILESS_MAIN(LogTest)
#include "LogTest.moc"
