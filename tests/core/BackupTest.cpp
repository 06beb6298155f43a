#include "core/backup/Backup.h"
#include "core/archive/ArchiveError.h"
#include "core/archive/RecordActions.h"
#include "core/backup/BackupFiles.h"
#include "core/base/Sha256.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QCryptographicHash>

#include <sys/stat.h>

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

// What a backup or a restore says when the disk refuses its writes (a file-size limit, as a full disk).
QString failureUnderSizeLimit(rlim_t limit, const std::function<void()>& work) {
    QString message;
    try {
        const test::FileSizeLimit sizeLimit{qint64(limit)};
        work();
    } catch (const BackupError& e) {
        message = e.userText();
    }
    return message;
}

// What a restore may never leave in the program folder: its copies, its journal.
QStringList leftBeside(const test::TempFolder& tmp) {
    return QDir(tmp.dir()).entryList({QStringLiteral(".*ripristin*")}, QDir::AllEntries | QDir::Hidden);
}

} // namespace

class BackupTest : public QObject {
    Q_OBJECT
private slots:
    void retentionOverAYear();
    void firstWriteOfTheDayBacksUp();
    void copyCountedAndHashedOnce();
    void failedBackupLeavesNoDayFolder();
    void backupThatCannotBeMadeWarnsOnce();
    void restorePutsBackAndKeepsTheCurrent();
    void restoreRefusedWhileAnotherCopyHoldsAnArchive();
    void futureBackupsNeverCostAPresentOne();
    void linkAtTheDayNameNeverFollowed();
    void damagedBackupRefusedWithNothingTouched_data();
    void damagedBackupRefusedWithNothingTouched();
    void backupWithoutManifest();
    void restoreStoppedByTheDiskTouchesNothing();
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
    QVERIFY(dates(expired(backups(tmp.folder()), QDate(2026, 12, 31))).isEmpty());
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
    QCOMPARE(entries(tmp.path(QStringLiteral("Backup/2026-12-13"))), (QStringList{"Contenuto.txt", "unins000.dll"}));
    today = today.addDays(1);
    storeRecord(folder, ArchiveKind::Clienti, client(QStringLiteral("Tre")), 0);
    QCOMPARE(entries(tmp.path(QStringLiteral("Backup/2026-12-14"))),
             (QStringList{"Contatti.pro", "Contenuto.txt", "unins000.dll"}));
    QCOMPARE(tmp.read(QStringLiteral("Backup/2026-12-14/Contatti.pro")).size(), 2 * 3482);
    QVERIFY(afterFirst.size() == 3482);
    QCOMPARE(warnings, 0);
    QCOMPARE(entries(tmp.path(QStringLiteral("Backup"))), (QStringList{"2026-12-13", "2026-12-14"}));
}

// The copy tells how many of the archives' bytes it copied of all, and its manifest gives each file's SHA-256,
// hashed by libcrypto as it was copied, beside the writing.
void BackupTest::copyCountedAndHashedOnce() {
    test::TempFolder tmp;
    tmp.layInitialPasswordStore();
    appendRecords(tmp.folder(), ArchiveKind::Clienti, std::vector<Record>(700, client(QStringLiteral("Rossi"))));
    std::vector<std::pair<qint64, qint64>> told;
    const quint64 beside = detail::hashedBeside();
    const QString made = makeBackup(tmp.folder(), QDate(2026, 12, 13), false, {},
                                    [&](qint64 done, qint64 total) { told.emplace_back(done, total); });
    const qint64 bytes = 700 * 3482;
    QVERIFY(told.size() >= 3); // nothing yet, then block by block
    QCOMPARE(told.front(), (std::pair<qint64, qint64>{0, bytes}));
    QCOMPARE(told.back(), (std::pair<qint64, qint64>{bytes, bytes}));
    QVERIFY(std::is_sorted(told.begin(), told.end()));
    QVERIFY(Sha256::fromCrypto());
    QVERIFY(detail::hashedBeside() - beside >= 3); // the archive's blocks of a megabyte, as they were written
    const QList<QByteArray> lines = tmp.read(QStringLiteral("Backup/2026-12-13/Contenuto.txt")).split('\n');
    QCOMPARE(lines.size(), 4); // the header, two files, the closing line's end
    for (const QByteArray& line : lines.mid(1, 2)) {
        const QList<QByteArray> parts = line.split('\t');
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[2], QCryptographicHash::hash(tmp.read(QStringLiteral("Backup/2026-12-13/") + parts[0]),
                                                    QCryptographicHash::Sha256)
                               .toHex());
    }
    QCOMPARE(check(made).state, Check::State::Verified);
}

// A backup that fails half-way (a file-size limit, as a full disk) leaves no folder named as a day, and nothing
// else behind.
void BackupTest::failedBackupLeavesNoDayFolder() {
    test::TempFolder tmp;
    appendRecords(tmp.folder(), ArchiveKind::Clienti, std::vector<Record>(40, client(QStringLiteral("Rossi"))));
    const QString message =
        failureUnderSizeLimit(20 * 3482, [&] { makeBackup(tmp.folder(), QDate(2026, 12, 13), false); });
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
    const Restored restored =
        restore(tmp.folder(), QDate(2026, 12, 12), QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)));
    QCOMPARE(restored.saved, tmp.path(QStringLiteral("Backup/2026-12-13_prima-del-ripristino-090507")));
    QVERIFY(restored.verified);
    QCOMPARE(tmp.read(QStringLiteral("Contatti.pro")), backedUp);
    QCOMPARE(tmp.size(QStringLiteral("Operazioni_Incassi.pro")), 0); // there was none that day
    QCOMPARE(tmp.read(QStringLiteral("Backup/2026-12-13_prima-del-ripristino-090507/Contatti.pro")), current);
    QCOMPARE(tmp.size(QStringLiteral("Backup/2026-12-13_prima-del-ripristino-090507/Operazioni_Incassi.pro")), 2373);
    QCOMPARE(dates(backups(tmp.folder())), QList<QDate>{QDate(2026, 12, 12)});
    // A second restore within the same second keeps what it replaced under a free name.
    QCOMPARE(restore(tmp.folder(), QDate(2026, 12, 12), QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7))).saved,
             tmp.path(QStringLiteral("Backup/2026-12-13_prima-del-ripristino-090507_2")));
    QCOMPARE(tmp.read(QStringLiteral("Contatti.pro")), backedUp);
    QCOMPARE(leftBeside(tmp), QStringList());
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

// A clock set a year ahead for a while left backups dated after today: they are neither counted nor removed,
// and every backup of the present that retention keeps stays.
void BackupTest::futureBackupsNeverCostAPresentOne() {
    test::TempFolder tmp;
    addClient(tmp, QStringLiteral("Rossi"));
    for (QDate day(2027, 6, 1); day <= QDate(2027, 6, 30); day = day.addDays(1))
        QVERIFY(QDir().mkpath(tmp.path(QStringLiteral("Backup/") + dayName(day))));
    QStringList warnings;
    for (QDate day(2026, 12, 1); day <= QDate(2026, 12, 10); day = day.addDays(1))
        makeBackup(tmp.folder(), day, false, [&](const QString& w) { warnings.append(w); });
    const std::vector<QDate> all = backups(tmp.folder());
    QCOMPARE(std::count_if(all.begin(), all.end(), [](QDate d) { return d.year() == 2027; }), 30);
    QList<QDate> present;
    for (QDate d : all)
        if (d.year() == 2026)
            present.append(d);
    QCOMPARE(present.size(), 7); // the 7 latest days up to today
    QCOMPARE(present.front(), QDate(2026, 12, 10));
    QVERIFY(warnings.last().contains(QStringLiteral("data successiva a oggi")));
    QVERIFY(warnings.last().contains(QStringLiteral("2027-06-30")));
}

// A link at a day's name is neither followed nor counted: the day's backup goes under a free name, with a word
// to the user, and a restore of that day takes it.
void BackupTest::linkAtTheDayNameNeverFollowed() {
    test::TempFolder tmp, elsewhere;
    addClient(tmp, QStringLiteral("Uno"));
    QVERIFY(QDir().mkpath(tmp.path(QStringLiteral("Backup"))));
    QVERIFY(QFile::link(elsewhere.dir(), tmp.path(QStringLiteral("Backup/2026-12-12"))));
    QStringList warnings;
    const QString made =
        makeBackup(tmp.folder(), QDate(2026, 12, 12), false, [&](const QString& w) { warnings.append(w); });
    QCOMPARE(made, tmp.path(QStringLiteral("Backup/2026-12-12_2/")));
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.front().contains(QStringLiteral("Backup/2026-12-12_2")));
    QCOMPARE(entries(elsewhere.dir()), QStringList());
    QCOMPARE(dates(backups(tmp.folder())), QList<QDate>{QDate(2026, 12, 12)});
    // Made again the same day: the same folder, no third.
    QCOMPARE(makeBackup(tmp.folder(), QDate(2026, 12, 12), false), made);
    const QByteArray backedUp = tmp.read(QStringLiteral("Contatti.pro"));
    addClient(tmp, QStringLiteral("Due"));
    restore(tmp.folder(), QDate(2026, 12, 12), QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    QCOMPARE(tmp.read(QStringLiteral("Contatti.pro")), backedUp);
    QCOMPARE(entries(elsewhere.dir()), QStringList());
}

void BackupTest::damagedBackupRefusedWithNothingTouched_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("problem");
    QTest::newRow("cut to 1000 bytes") << "cut"
                                       << "Operazioni_Incassi.pro non corrisponde";
    QTest::newRow("one byte changed") << "byte"
                                      << "Operazioni_Incassi.pro non corrisponde";
    QTest::newRow("a FIFO in its place") << "fifo"
                                         << "Operazioni_Incassi.pro non è un file normale";
    QTest::newRow("a link to /dev/zero") << "zero"
                                         << "Operazioni_Incassi.pro non è un file normale";
    QTest::newRow("a link to /etc/passwd") << "passwd"
                                           << "Operazioni_Incassi.pro non è un file normale";
    QTest::newRow("removed") << "removed"
                             << "Operazioni_Incassi.pro manca";
    QTest::newRow("a file the manifest does not list") << "extra"
                                                       << "Fornitori.pro non corrisponde";
    QTest::newRow("manifest not ours") << "manifest"
                                       << "Contenuto.txt non è leggibile";
}

// Checked whole before anything is put back: the reason, and the archives, the password store and the backups
// as they were, with no copy left beside them.
void BackupTest::damagedBackupRefusedWithNothingTouched() {
    QFETCH(QString, damage);
    QFETCH(QString, problem);
    test::TempFolder tmp;
    tmp.layInitialPasswordStore();
    addClient(tmp, QStringLiteral("Uno"));
    appendRecords(tmp.folder(), ArchiveKind::Incassi, std::vector<Record>(3, Record(layouts::receipt())));
    makeBackup(tmp.folder(), QDate(2026, 12, 12), false);
    addClient(tmp, QStringLiteral("Due"));
    const QString incassi = tmp.path(QStringLiteral("Backup/2026-12-12/Operazioni_Incassi.pro"));
    const QByteArray native = QFile::encodeName(incassi);
    if (damage == QLatin1String("cut")) {
        QVERIFY(QFile::resize(incassi, 1000));
    } else if (damage == QLatin1String("byte")) {
        QByteArray bytes = tmp.read(QStringLiteral("Backup/2026-12-12/Operazioni_Incassi.pro"));
        bytes[100] = 'X';
        tmp.write(QStringLiteral("Backup/2026-12-12/Operazioni_Incassi.pro"), bytes);
    } else if (damage == QLatin1String("fifo")) {
        QVERIFY(QFile::remove(incassi));
        QCOMPARE(::mkfifo(native.constData(), 0644), 0);
    } else if (damage == QLatin1String("zero") || damage == QLatin1String("passwd")) {
        QVERIFY(QFile::remove(incassi));
        QVERIFY(QFile::link(damage == QLatin1String("zero") ? "/dev/zero" : "/etc/passwd", incassi));
    } else if (damage == QLatin1String("removed")) {
        QVERIFY(QFile::remove(incassi));
    } else if (damage == QLatin1String("extra")) {
        tmp.write(QStringLiteral("Backup/2026-12-12/Fornitori.pro"), QByteArray(3643, ' '));
    } else {
        tmp.write(QStringLiteral("Backup/2026-12-12/Contenuto.txt"), "sha256 di nessuno\n");
    }
    QCOMPARE(check(tmp.path(QStringLiteral("Backup/2026-12-12/"))).text(), QStringLiteral("danneggiato: ") + problem);
    const QByteArray clients = tmp.read(QStringLiteral("Contatti.pro"));
    const QByteArray receipts = tmp.read(QStringLiteral("Operazioni_Incassi.pro"));
    try {
        restore(tmp.folder(), QDate(2026, 12, 12), QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        QFAIL("a damaged backup was restored");
    } catch (const BackupError& e) {
        QVERIFY(e.kind() == FailureKind::Refused);
        QCOMPARE(e.userText(), QStringLiteral("Attenzione: il backup del 12/12/2026 è danneggiato: %1.").arg(problem));
    }
    QCOMPARE(tmp.read(QStringLiteral("Contatti.pro")), clients);
    QCOMPARE(tmp.read(QStringLiteral("Operazioni_Incassi.pro")), receipts);
    QVERIFY(!QFileInfo::exists(tmp.path(QStringLiteral("Fornitori.pro"))));
    QCOMPARE(leftBeside(tmp), QStringList());
    QCOMPARE(entries(tmp.path(QStringLiteral("Backup"))), QStringList{"2026-12-12"});
}

// A backup made before manifests existed is restored once its files are regular and hold whole records, and the
// restore says it could not check more; a torn record refuses it.
void BackupTest::backupWithoutManifest() {
    test::TempFolder tmp;
    addClient(tmp, QStringLiteral("Uno"));
    makeBackup(tmp.folder(), QDate(2026, 12, 12), false);
    QVERIFY(QFile::remove(tmp.path(QStringLiteral("Backup/2026-12-12/Contenuto.txt"))));
    const QByteArray backedUp = tmp.read(QStringLiteral("Contatti.pro"));
    addClient(tmp, QStringLiteral("Due"));
    QCOMPARE(check(tmp.path(QStringLiteral("Backup/2026-12-12/"))).state, Check::State::Unverifiable);
    QVERIFY(!restore(tmp.folder(), QDate(2026, 12, 12), QDateTime(QDate(2026, 12, 13), QTime(9, 0))).verified);
    QCOMPARE(tmp.read(QStringLiteral("Contatti.pro")), backedUp);
    tmp.write(QStringLiteral("Backup/2026-12-12/Contatti.pro"), backedUp + "mezza scheda");
    try {
        restore(tmp.folder(), QDate(2026, 12, 12), QDateTime(QDate(2026, 12, 13), QTime(9, 1)));
        QFAIL("a torn record was restored");
    } catch (const BackupError& e) {
        QCOMPARE(e.userText(), QStringLiteral("Attenzione: il backup del 12/12/2026 è danneggiato: Contatti.pro "
                                              "termina con una scheda incompleta."));
    }
}

// The disk fills (here a file-size limit) while the backup is copied beside the archives: the restore's own
// message, every archive as it was, no copy left.
void BackupTest::restoreStoppedByTheDiskTouchesNothing() {
    test::TempFolder tmp;
    appendRecords(tmp.folder(), ArchiveKind::Clienti, std::vector<Record>(40, client(QStringLiteral("Rossi"))));
    appendRecords(tmp.folder(), ArchiveKind::Incassi, std::vector<Record>(40, Record(layouts::receipt())));
    makeBackup(tmp.folder(), QDate(2026, 12, 12), false);
    appendRecords(tmp.folder(), ArchiveKind::Clienti, std::vector<Record>(10, client(QStringLiteral("Bianchi"))));
    const QByteArray clients = tmp.read(QStringLiteral("Contatti.pro"));
    const QByteArray receipts = tmp.read(QStringLiteral("Operazioni_Incassi.pro"));
    const QString message = failureUnderSizeLimit(
        20 * 3482, [&] { restore(tmp.folder(), QDate(2026, 12, 12), QDateTime(QDate(2026, 12, 13), QTime(9, 0))); });
    QCOMPARE(message, QStringLiteral("Attenzione: impossibile ripristinare il backup del 12/12/2026: file troppo "
                                     "grande."));
    QCOMPARE(tmp.read(QStringLiteral("Contatti.pro")), clients);
    QCOMPARE(tmp.read(QStringLiteral("Operazioni_Incassi.pro")), receipts);
    QCOMPARE(leftBeside(tmp), QStringList());
    QCOMPARE(entries(tmp.path(QStringLiteral("Backup"))), QStringList{"2026-12-12"});
}

TALLIVO_TEST_GUILESS_MAIN(BackupTest)
#include "BackupTest.moc"
