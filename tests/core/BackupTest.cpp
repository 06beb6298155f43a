#include "core/backup/Backup.h"
#include "core/archive/ArchiveError.h"
#include "core/archive/RecordActions.h"
#include "support/TempFolder.h"

#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace tallivo;
using namespace tallivo::backup;

namespace {

Record client(const QString& name) {
    Record r(layouts::client());
    r.setText(u"Cliente", name);
    return r;
}

void addClient(const test::TempFolder& tmp, const QString& name) {
    storeRecord(tmp.folder(), ArchiveKind::Clienti, client(name), 0);
}

QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QList<QDate> dates(const std::vector<QDate>& days) {
    return QList<QDate>(days.begin(), days.end());
}

} // namespace

class BackupTest : public QObject {
    Q_OBJECT
private slots:
    void retentionOverAYear();
    void firstWriteOfTheDayBacksUp();
    void failedBackupLeavesNoDayFolder();
    void backupThatCannotBeMadeWarnsOnce();
    void restorePutsBackAndKeepsTheCurrent();
    void restoreRefusedWhileAnotherCopyHoldsAnArchive();
};

// A year of daily backups: the 7 latest days, the newest of the 4 latest ISO weeks and of the 12 latest months
// stay; folders not named as a day are neither counted nor touched.
void BackupTest::retentionOverAYear() {
    test::TempFolder tmp;
    addClient(tmp, QStringLiteral("Rossi"));
    QVERIFY(QDir().mkpath(tmp.path(QStringLiteral("Backup/appunti"))));
    QVERIFY(QDir().mkpath(tmp.path(QStringLiteral("Backup/2026-13-45"))));
    tmp.write(QStringLiteral("Backup/2026-01-01.txt"), "nota");
    for (QDate day(2026, 1, 1); day <= QDate(2026, 12, 31); day = day.addDays(1))
        makeBackup(tmp.folder(), day, false);
    QList<QDate> expected;
    for (int d = 31; d >= 25; --d)
        expected.append(QDate(2026, 12, d));
    expected += {QDate(2026, 12, 20), QDate(2026, 12, 13)}; // the Sundays that close weeks 51 and 50
    for (int month = 11; month >= 1; --month)
        expected.append(QDate(2026, month, 1).addMonths(1).addDays(-1));
    QCOMPARE(dates(backups(tmp.folder())), expected);
    QVERIFY(dates(expired(backups(tmp.folder()))).isEmpty());
    for (const char* other : {"appunti", "2026-13-45", "2026-01-01.txt"})
        QVERIFY(entries(tmp.path(QStringLiteral("Backup"))).contains(QLatin1String(other)));
    QCOMPARE(tmp.read(QStringLiteral("Backup/2026-03-31/Contatti.pro")), tmp.read(QStringLiteral("Contatti.pro")));
}

void BackupTest::firstWriteOfTheDayBacksUp() {
    test::TempFolder tmp;
    ProgramFolder folder = tmp.folder();
    QDate today(2026, 12, 13);
    int warnings = 0;
    folder.setWriteHook(std::make_shared<DailyBackup>([&] { return today; }, [&](const QString&) { ++warnings; }));
    tmp.layInitialPasswordStore();
    storeRecord(folder, ArchiveKind::Clienti, client(QStringLiteral("Uno")), 0);
    const QByteArray afterFirst = tmp.read(QStringLiteral("Contatti.pro"));
    storeRecord(folder, ArchiveKind::Clienti, client(QStringLiteral("Due")), 0);
    // The day's backup holds what was there before the day's first write, and later writes leave it alone.
    QCOMPARE(entries(tmp.path(QStringLiteral("Backup/2026-12-13"))), QStringList{"unins000.dll"});
    today = today.addDays(1);
    storeRecord(folder, ArchiveKind::Clienti, client(QStringLiteral("Tre")), 0);
    QCOMPARE(entries(tmp.path(QStringLiteral("Backup/2026-12-14"))), (QStringList{"Contatti.pro", "unins000.dll"}));
    QCOMPARE(tmp.read(QStringLiteral("Backup/2026-12-14/Contatti.pro")).size(), 2 * 3482);
    QVERIFY(afterFirst.size() == 3482);
    QCOMPARE(warnings, 0);
    QCOMPARE(entries(tmp.path(QStringLiteral("Backup"))), (QStringList{"2026-12-13", "2026-12-14"}));
}

// A backup that fails half-way (a file-size limit, as a full disk) leaves no folder named as a day, and nothing
// else behind.
void BackupTest::failedBackupLeavesNoDayFolder() {
    test::TempFolder tmp;
    appendRecords(tmp.folder(), ArchiveKind::Clienti, std::vector<Record>(40, client(QStringLiteral("Rossi"))));
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 20 * 3482;
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    QString message;
    try {
        makeBackup(tmp.folder(), QDate(2026, 12, 13), false);
    } catch (const BackupError& e) {
        message = e.userText();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    QCOMPARE(message, QStringLiteral("Attenzione: impossibile eseguire il salvataggio di sicurezza degli archivi: file "
                                     "troppo grande."));
    QCOMPARE(entries(tmp.path(QStringLiteral("Backup"))), QStringList());
    QVERIFY(backups(tmp.folder()).empty());
}

// "Backup" is a file: the user is told once, and every write goes on.
void BackupTest::backupThatCannotBeMadeWarnsOnce() {
    test::TempFolder tmp;
    tmp.write(QStringLiteral("Backup"), "non una cartella");
    ProgramFolder folder = tmp.folder();
    QDate today(2026, 12, 13);
    QStringList warnings;
    folder.setWriteHook(
        std::make_shared<DailyBackup>([&] { return today; }, [&](const QString& w) { warnings.append(w); }));
    storeRecord(folder, ArchiveKind::Clienti, client(QStringLiteral("Uno")), 0);
    today = today.addDays(1);
    storeRecord(folder, ArchiveKind::Clienti, client(QStringLiteral("Due")), 0);
    QCOMPARE(warnings, QStringList{"Attenzione: impossibile eseguire il salvataggio di sicurezza degli archivi: "
                                   "\"Backup\" nella cartella del programma non è una cartella.\r\n\r\nIl salvataggio "
                                   "dei dati prosegue comunque."});
    QCOMPARE(tmp.size(QStringLiteral("Contatti.pro")), 2 * 3482);
}

void BackupTest::restorePutsBackAndKeepsTheCurrent() {
    test::TempFolder tmp;
    tmp.layInitialPasswordStore();
    addClient(tmp, QStringLiteral("Uno"));
    makeBackup(tmp.folder(), QDate(2026, 12, 12), false);
    const QByteArray backedUp = tmp.read(QStringLiteral("Contatti.pro"));
    addClient(tmp, QStringLiteral("Due"));
    storeRecord(tmp.folder(), ArchiveKind::Incassi, Record(layouts::receipt()), 0);
    const QByteArray current = tmp.read(QStringLiteral("Contatti.pro"));
    const QString saved = restore(tmp.folder(), QDate(2026, 12, 12), QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)));
    QCOMPARE(saved, tmp.path(QStringLiteral("Backup/2026-12-13_prima-del-ripristino-090507")));
    QCOMPARE(tmp.read(QStringLiteral("Contatti.pro")), backedUp);
    QCOMPARE(tmp.size(QStringLiteral("Operazioni_Incassi.pro")), 0); // there was none that day
    QCOMPARE(tmp.read(QStringLiteral("Backup/2026-12-13_prima-del-ripristino-090507/Contatti.pro")), current);
    QCOMPARE(tmp.size(QStringLiteral("Backup/2026-12-13_prima-del-ripristino-090507/Operazioni_Incassi.pro")), 2373);
    QCOMPARE(dates(backups(tmp.folder())), QList<QDate>{QDate(2026, 12, 12)});
}

void BackupTest::restoreRefusedWhileAnotherCopyHoldsAnArchive() {
    test::TempFolder tmp(std::chrono::milliseconds(20));
    addClient(tmp, QStringLiteral("Uno"));
    makeBackup(tmp.folder(), QDate(2026, 12, 12), false);
    addClient(tmp, QStringLiteral("Due"));
    storeRecord(tmp.folder(), ArchiveKind::Incassi, Record(layouts::receipt()), 0);
    const QByteArray clients = tmp.read(QStringLiteral("Contatti.pro"));
    withArchive(tmp.folder(), ArchiveKind::Incassi, Access::Read, [&](RecordFile&) {
        try {
            restore(tmp.folder(), QDate(2026, 12, 12), QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
            QFAIL("restored while an archive was in use");
        } catch (const ArchiveError& e) {
            QCOMPARE(e.userText(), kArchiveBusyText);
        }
    });
    QCOMPARE(tmp.read(QStringLiteral("Contatti.pro")), clients);
    QCOMPARE(entries(tmp.path(QStringLiteral("Backup"))), QStringList{"2026-12-12"});
}

QTEST_GUILESS_MAIN(BackupTest)
#include "BackupTest.moc"
