#include "core/archive/ArchiveError.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QDate>
#include <QProcess>

#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace tallivo;
using test::runProcess;

namespace {

test::ProcessResult cli(const test::TempFolder& tmp, const QStringList& args, bool unprivileged = false) {
    return runProcess(QStringLiteral(TALLIVO_CLI), QStringList{QStringLiteral("--dir"), tmp.dir()} + args,
                      unprivileged);
}

const QStringList kFiles = {"Contatti.pro", "Fornitori.pro", "Operazioni_Incassi.pro", "Operazioni_Pagamenti.pro",
                            "unins000.dll"};

// A folder whose backup of today differs from its archives in every file.
struct Folder {
    explicit Folder(const test::TempFolder& t) : tmp(t) {
        tmp.layInitialPasswordStore();
        tmp.write(QStringLiteral("c.csv"), "Cliente\nRossi\nBianchi\n");
        tmp.write(QStringLiteral("f.csv"), "Ditta\nFerri srl\n");
        tmp.write(QStringLiteral("i.csv"), "Cliente,CodFisc,Data,Codice,Servizi,Dovuto\n"
                                           "Rossi,RSSMRA85T10A562S,05/03/2026,P1,Visita,10\n");
        tmp.write(QStringLiteral("p.csv"), "Fornitore,CodFisc,Data,Codice,Servizi,Dovuto\n"
                                           "Ferri,RSSMRA85T10A562S,05/03/2026,P1,Carta,20\n");
        for (const char* a : {"clienti", "fornitori", "incassi", "pagamenti"})
            cli(tmp, {"import", a, tmp.path(QStringLiteral("%1.csv").arg(QLatin1Char(a[0])))});
        cli(tmp, {"backup"});
        backedUp = current();
        for (const char* a : {"clienti", "fornitori", "incassi", "pagamenti"})
            cli(tmp, {"import", a, tmp.path(QStringLiteral("%1.csv").arg(QLatin1Char(a[0])))});
        cli(tmp, {"login", "x"});
        tmp.write(QStringLiteral("unins000.dll"), "[Accesso]\r\nValore=00\r\n");
        after = current();
    }
    QList<QByteArray> current() const {
        QList<QByteArray> files;
        for (const QString& name : kFiles)
            files.append(tmp.read(name));
        return files;
    }
    QStringList copies() const {
        return QDir(tmp.dir()).entryList({QStringLiteral(".*ripristin*")}, QDir::AllEntries | QDir::Hidden);
    }
    const test::TempFolder& tmp;
    const QString name = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString day = QStringLiteral("Backup/") + name;
    QList<QByteArray> backedUp, after;
};

} // namespace

class BackupCliTest : public QObject {
    Q_OBJECT
private slots:
    void backupListAndRestore();
    void damagedBackupRefused();
    void emptyFolderIsNoBackup();
    void copyBeforeRestoreListedAndRestored();
    void journalNotWrittenLeavesNothing();
    void sharedFolderBackupsReadByItsUsers();
    void pendingRestoreInAFolderNotWritableSaid();
    void interruptedRestoreIsAllOrNothing_data();
    void interruptedRestoreIsAllOrNothing();
    void writerWaitingOnARestoreLosesNothing_data();
    void writerWaitingOnARestoreLosesNothing();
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
    QCOMPARE(r.out, today + QStringLiteral("\tclienti 2\tfornitori 0\tincassi 0\tpagamenti 0\tverificato\n"));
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

// An empty folder with a backup's name is no backup: restoring it is refused as incomplete with nothing touched,
// and one at today's name does not stop the day's backup, which takes a free name and says why in the log.
void BackupCliTest::emptyFolderIsNoBackup() {
    test::TempFolder tmp;
    Folder f(tmp);
    QVERIFY(QDir().mkpath(tmp.path(QStringLiteral("Backup/2026-11-01"))));
    auto r = cli(tmp, {"ripristina", "2026-11-01"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("Attenzione: il backup del 01/11/2026 è incompleto: manca Contatti.pro.\n"));
    QCOMPARE(f.current(), f.after);
    QCOMPARE(f.copies(), QStringList());

    QVERIFY(QDir(tmp.path(f.day)).removeRecursively());
    QVERIFY(QDir().mkpath(tmp.path(f.day)));
    r = cli(tmp, {"import", "clienti", tmp.path("c.csv")}); // the day's first write
    QCOMPARE(r.exitCode, 0);
    // Said in the log: a save is no moment for it.
    QVERIFY(QString::fromUtf8(tmp.read(QStringLiteral("Log/tallivo.log")))
                .contains(QStringLiteral("è una cartella vuota, non un salvataggio")));
    QVERIFY(QDir(tmp.path(f.day)).isEmpty());
    QCOMPARE(tmp.read(f.day + QStringLiteral("_2/Contatti.pro")), f.after.front());
}

// What a restore replaced is listed with the backups and can be restored by its name.
void BackupCliTest::copyBeforeRestoreListedAndRestored() {
    test::TempFolder tmp;
    Folder f(tmp);
    QCOMPARE(cli(tmp, {"ripristina", f.name}).exitCode, 0);
    QCOMPARE(f.current(), f.backedUp);
    const QStringList listed = cli(tmp, {"backup", "--elenco"}).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(listed.size(), 2);
    QVERIFY2(listed.at(0).startsWith(f.name + QLatin1Char('\t')), qPrintable(listed.at(0)));
    const QString saved = listed.at(1).section(QLatin1Char('\t'), 0, 0);
    QVERIFY2(saved.startsWith(f.name + QStringLiteral("_prima-del-ripristino-")), qPrintable(saved));
    QVERIFY2(listed.at(1).endsWith(QStringLiteral("\tverificato")), qPrintable(listed.at(1)));
    const auto r = cli(tmp, {"ripristina", saved});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith(QStringLiteral("Ripristinato il salvataggio del ") +
                              QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) +
                              QStringLiteral(" (prima del ripristino delle ")),
             qPrintable(r.out));
    QCOMPARE(f.current(), f.after);
}

// A restore whose journal cannot be written (here a folder stands at its temporary name) replaced nothing: the copy of
// the folder it made first goes with its copies, and a later restore works.
void BackupCliTest::journalNotWrittenLeavesNothing() {
    test::TempFolder tmp;
    Folder f(tmp);
    QVERIFY(QDir().mkpath(tmp.path(QStringLiteral(".ripristino-in-corso.tmp/x"))));
    QVERIFY(cli(tmp, {"ripristina", f.name}).exitCode != 0);
    QCOMPARE(f.current(), f.after);
    QCOMPARE(QDir(tmp.path(QStringLiteral("Backup"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{f.name});
    QCOMPARE(f.copies(), QStringList{QStringLiteral(".ripristino-in-corso.tmp")});
    QVERIFY(QDir(tmp.path(QStringLiteral(".ripristino-in-corso.tmp"))).removeRecursively());
    QCOMPARE(cli(tmp, {"ripristina", f.name}).exitCode, 0);
    QCOMPARE(f.current(), f.backedUp);
}

// In a program folder its group shares (set-group-ID, the archives writable by the group), a backup one user makes is
// read by another, who can restore it, and the restored archives stay the group's; a backup another user keeps to
// themselves is listed as one this user cannot read, never as damaged.
void BackupCliTest::sharedFolderBackupsReadByItsUsers() {
    if (!test::canRunUnprivileged() || ::geteuid() != 0)
        TALLIVO_SKIP("needs root to share a folder with an unprivileged user");
    test::TempFolder tmp;
    const QByteArray dir = QFile::encodeName(tmp.dir());
    QVERIFY(::chown(dir.constData(), 0, 65534) == 0 && ::chmod(dir.constData(), 02775) == 0);
    tmp.write(QStringLiteral("c.csv"), "Cliente\nRossi\nBianchi\n");
    QCOMPARE(cli(tmp, {"import", "clienti", tmp.path(QStringLiteral("c.csv"))}).exitCode, 0);
    QVERIFY(::chmod(QFile::encodeName(tmp.path(QStringLiteral("Contatti.pro"))).constData(), 0664) == 0);
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(cli(tmp, {"backup"}).exitCode, 0);

    auto r = cli(tmp, {"backup", "--elenco"}, true);
    QCOMPARE(r.out, day + QStringLiteral("\tclienti 2\tfornitori 0\tincassi 0\tpagamenti 0\tverificato\n"));
    QCOMPARE(cli(tmp, {"import", "clienti", tmp.path(QStringLiteral("c.csv"))}, true).exitCode, 0);
    r = cli(tmp, {"ripristina", day}, true);
    QCOMPARE(r.err, QString());
    QCOMPARE(cli(tmp, {"count", "clienti"}, true).out, QStringLiteral("2\n"));
    QCOMPARE(QFileInfo(tmp.path(QStringLiteral("Contatti.pro"))).groupId(), 65534u);
    QVERIFY(QFileInfo(tmp.path(QStringLiteral("Contatti.pro"))).permissions() & QFileDevice::WriteGroup);

    QVERIFY(::chmod(QFile::encodeName(tmp.path(QStringLiteral("Backup/") + day)).constData(), 0700) == 0);
    r = cli(tmp, {"backup", "--elenco"}, true);
    QVERIFY2(r.out.startsWith(day + QStringLiteral("\tclienti ?\tfornitori ?\tincassi ?\tpagamenti ?\tnon leggibile da "
                                                   "questo utente: mancano i privilegi per leggere "
                                                   "la cartella\n")),
             qPrintable(r.out));
    r = cli(tmp, {"ripristina", day}, true);
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.contains(QStringLiteral("mancano i privilegi per leggere la cartella")), qPrintable(r.err));
}

// A restore that died after its journal, in a folder this user may not write: every access (a count, a login) says
// that the restore waits to be completed and why it cannot be, never that an archive cannot be written or that the
// program should be installed again; whoever can write completes it.
void BackupCliTest::pendingRestoreInAFolderNotWritableSaid() {
    if (!test::canRunUnprivileged() || ::geteuid() != 0)
        TALLIVO_SKIP("needs root to keep an unprivileged user from writing the folder");
    test::TempFolder tmp;
    Folder f(tmp);
    QProcess child;
    QVERIFY(test::startHeld(child, QStringLiteral(TALLIVO_CLI), {"--dir", tmp.dir(), "ripristina", f.name},
                            QStringLiteral("restore-journal")));
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(30000));
    test::openToEveryone(tmp.dir());
    QVERIFY(::chmod(QFile::encodeName(tmp.dir()).constData(), 0555) == 0);
    const QString said = ArchiveError::textFor(ArchiveError::Cause::RestoreBlocked) + QLatin1Char('\n');
    for (const QStringList& args : {QStringList{"count", "clienti"}, QStringList{"login", "x"}}) {
        const auto r = cli(tmp, args, true);
        QCOMPARE(r.exitCode, 3);
        QCOMPARE(r.err, said);
    }
    QVERIFY(::chmod(QFile::encodeName(tmp.dir()).constData(), 0755) == 0);
    QCOMPARE(cli(tmp, {"count", "clienti"}).exitCode, 0);
    QCOMPARE(f.current(), f.backedUp);
}

// A backup cut short is refused whole, with its reason and exit 1, and listed as damaged.
void BackupCliTest::damagedBackupRefused() {
    test::TempFolder tmp;
    Folder f(tmp);
    QVERIFY(QFile::resize(tmp.path(f.day + QStringLiteral("/Operazioni_Incassi.pro")), 1000));
    const auto r = cli(tmp, {"ripristina", f.name});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("Attenzione: il backup del %1 è danneggiato: Operazioni_Incassi.pro non "
                                   "corrisponde.\n")
                        .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    QCOMPARE(f.current(), f.after);
    QVERIFY(cli(tmp, {"backup", "--elenco"}).out.contains(QStringLiteral("danneggiato: Operazioni_Incassi.pro")));
}

void BackupCliTest::interruptedRestoreIsAllOrNothing_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("restored"); // what the folder holds after the next access
    for (int signal : {SIGKILL, SIGTERM, SIGINT, SIGHUP})
        QTest::addRow("copying, %s", strsignal(signal)) << "restore-copy" << signal << false;
    QTest::newRow("journal written, SIGKILL") << "restore-journal" << int(SIGKILL) << true;
    QTest::newRow("one archive renamed, SIGKILL") << "restore-rename" << int(SIGKILL) << true;
    QTest::newRow("one archive renamed, SIGTERM") << "restore-rename" << int(SIGTERM) << true;
}

// A restore stopped anywhere leaves every archive as it was or every archive from the backup, never a mix, and
// nothing of its own behind: before its journal a signal removes its copies at once (after a kill the next access
// does), after it the next access of either program completes it.
void BackupCliTest::interruptedRestoreIsAllOrNothing() {
    QFETCH(QString, step);
    QFETCH(int, signal);
    QFETCH(bool, restored);
    test::TempFolder tmp;
    Folder f(tmp);
    for (int i = 0; i < kFiles.size(); ++i)
        QVERIFY2(f.backedUp[i] != f.after[i], qPrintable(kFiles[i]));
    QProcess child;
    QVERIFY(test::startHeld(child, QStringLiteral(TALLIVO_CLI), {"--dir", tmp.dir(), "ripristina", f.name}, step));
    ::kill(pid_t(child.processId()), signal);
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    if (signal != SIGKILL && !restored)
        QCOMPARE(f.copies(), QStringList());
    // The next access, here a count, sees one whole set.
    QVERIFY(cli(tmp, {"count", "clienti"}).exitCode == 0);
    QCOMPARE(f.current(), restored ? f.backedUp : f.after);
    QCOMPARE(f.copies(), QStringList());
    QCOMPARE(tmp.read(f.day + QStringLiteral("/Contatti.pro")), f.backedUp[0]);
    // And a restore run again puts the backup back whole, leaving nothing of the first behind.
    QCOMPARE(cli(tmp, {"ripristina", f.name}).exitCode, 0);
    QCOMPARE(f.current(), f.backedUp);
    QCOMPARE(f.copies(), QStringList());
    QVERIFY(QDir(tmp.path(QStringLiteral("Backup")))
                .entryList({QStringLiteral(".in-corso*")}, QDir::Dirs | QDir::Hidden)
                .isEmpty());
}

// An import that opened the archive before a restore replaced it, and locks it after: it appends to the restored
// archive, never to the file the restore replaced; one that gets the lock when a restore died after its journal
// completes the restore first.
void BackupCliTest::writerWaitingOnARestoreLosesNothing_data() {
    QTest::addColumn<bool>("restoreDies");
    QTest::newRow("the restore ends") << false;
    QTest::newRow("the restore dies after its journal") << true;
}

void BackupCliTest::writerWaitingOnARestoreLosesNothing() {
    QFETCH(bool, restoreDies);
    test::TempFolder tmp;
    Folder f(tmp);
    QProcess import;
    QVERIFY(test::startHeld(import, QStringLiteral(TALLIVO_CLI),
                            {"--dir", tmp.dir(), "import", "clienti", tmp.path("c.csv")}, QStringLiteral("open")));
    if (restoreDies) {
        QProcess restore;
        QVERIFY(test::startHeld(restore, QStringLiteral(TALLIVO_CLI), {"--dir", tmp.dir(), "ripristina", f.name},
                                QStringLiteral("restore-journal")));
        ::kill(pid_t(restore.processId()), SIGKILL);
        QVERIFY(restore.waitForFinished(30000));
    } else {
        QCOMPARE(cli(tmp, {"ripristina", f.name}).exitCode, 0);
    }
    ::kill(pid_t(import.processId()), SIGUSR1);
    QVERIFY(import.waitForFinished(30000));
    QCOMPARE(import.exitCode(), 0);
    QCOMPARE(tmp.read(QStringLiteral("Contatti.pro")).left(f.backedUp[0].size()), f.backedUp[0]);
    QCOMPARE(tmp.size(QStringLiteral("Contatti.pro")), f.backedUp[0].size() + 2 * 3482);
    QCOMPARE(f.current().mid(1), f.backedUp.mid(1));
}

TALLIVO_TEST_GUILESS_MAIN(BackupCliTest)
#include "BackupCliTest.moc"
