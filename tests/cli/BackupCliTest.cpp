#include "support/TempFolder.h"

#include <QDate>
#include <QtTest>

using namespace tallivo;
using test::runProcess;

namespace {

test::ProcessResult cli(const test::TempFolder& tmp, const QStringList& args) {
    return runProcess(QStringLiteral(TALLIVO_CLI), QStringList{QStringLiteral("--dir"), tmp.dir()} + args);
}

} // namespace

class BackupCliTest : public QObject {
    Q_OBJECT
private slots:
    void backupListAndRestore();
};

// The first write of the day backs up by itself; a restore brings the backup back, to the byte, and keeps what
// it replaced.
void BackupCliTest::backupListAndRestore() {
    test::TempFolder tmp;
    tmp.layInitialPasswordStore();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    tmp.write(QStringLiteral("a.csv"), "Cliente,CodFisc\nRossi Mario,rssmra85t10a562s\nBianchi Anna,\n");
    QCOMPARE(cli(tmp, {"import", "clienti", tmp.path("a.csv")}).exitCode, 0);
    QVERIFY(QFileInfo(tmp.path(QStringLiteral("Backup/") + today)).isDir());
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral("Backup/") + today + QStringLiteral("/Contatti.pro"))));

    auto r = cli(tmp, {"backup"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, tmp.path(QStringLiteral("Backup/")) + today + QLatin1Char('\n'));
    QCOMPARE(tmp.read(QStringLiteral("Backup/") + today + QStringLiteral("/Contatti.pro")),
             tmp.read(QStringLiteral("Contatti.pro")));
    r = cli(tmp, {"backup", "--elenco"});
    QCOMPARE(r.out, today + QLatin1Char('\n'));
    const QString second = cli(tmp, {"show", "clienti", "2"}).out;

    tmp.write(QStringLiteral("b.csv"), "Cliente\nVerdi\n");
    QCOMPARE(cli(tmp, {"import", "clienti", tmp.path("b.csv")}).out, QStringLiteral("3 3\n"));
    r = cli(tmp, {"ripristina", today});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith(QStringLiteral("Ripristinato il salvataggio del ")), qPrintable(r.out));
    QCOMPARE(cli(tmp, {"count", "clienti"}).out, QStringLiteral("2\n"));
    QCOMPARE(cli(tmp, {"show", "clienti", "2"}).out, second);
    const QStringList kept = QDir(tmp.path(QStringLiteral("Backup")))
                                 .entryList({today + QStringLiteral("_prima-del-ripristino-*")}, QDir::Dirs);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(QFileInfo(tmp.path(QStringLiteral("Backup/") + kept.front() + QStringLiteral("/Contatti.pro"))).size(),
             3 * 3482);

    QCOMPARE(cli(tmp, {"ripristina", "2001-01-01"}).exitCode, 2);
    QCOMPARE(cli(tmp, {"ripristina", "ieri"}).exitCode, 2);
}

QTEST_GUILESS_MAIN(BackupCliTest)
#include "BackupCliTest.moc"
