/*
 * Checks how the command-line program reports failures of its outputs, each expected as exit code
 * 3 with an Italian message. The failures covered are a full device and a closed pipe on standard
 * output, a symbolic link at an output name, a file size limit, a missing folder and a held
 * archive lock. The same file also checks PDF drawing without a usable display and where `--help`
 * is honoured. `runWithStdout` starts the program with `posix_spawn`, so that descriptor 1 can be
 * any descriptor the test opened, and it sends standard error to a file. `cli` uses the shared
 * `runProcess` helper for ordinary runs. `fill` gives each folder a client, a receipt and a CSV
 * file.
 */
#include "core/archive/Archive.h"
#include "core/archive/ArchiveError.h"
#include "core/archive/Record.h"
#include "core/archive/RecordActions.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to `posix_spawn`, so the child gets the test's own environment.
extern char** environ;

using namespace tallivo;
using test::runProcess;

namespace {

// Every row of `fullDiskIsAFailure` must produce exactly this text on standard error.
const QString kFullDisk =
    QStringLiteral("Attenzione: impossibile scrivere sull'uscita standard: spazio su disco esaurito.\n");

// `exitCode` stays -1 when the spawn fails or the child does not exit normally.
struct Outcome {
    int exitCode = -1;
    QString err;
};

// Runs tallivo-cli with its standard output on `stdoutFd` (a full device, a pipe nobody reads).
Outcome runWithStdout(const QStringList& args, int stdoutFd, const test::TempFolder& tmp) {
    const QString errPath = tmp.path(QStringLiteral("stderr.txt"));
    // `storage` owns the UTF-8 bytes and `argv` points into them. `argv` is built only after
    // `storage` is complete, and both stay alive until the spawn has been made.
    std::vector<QByteArray> storage{QByteArray(TALLIVO_CLI)};
    for (const QString& a : args)
        storage.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& a : storage)
        argv.push_back(a.data());
    // `posix_spawn` needs the argument array to end with a null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The callers open the descriptor with `O_CLOEXEC`, so only this duplicate at descriptor 1,
    // which does not keep that flag, survives into the child.
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    const QByteArray errFile = QFile::encodeName(errPath);
    // Standard error is opened afresh in the child and truncated, so each run's file holds only
    // that run's text.
    posix_spawn_file_actions_addopen(&actions, 2, errFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    Outcome outcome;
    if (posix_spawn(&pid, TALLIVO_CLI, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal, for instance on writing to a closed pipe, yields -1, not the
        // 3 the tests expect.
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read only after `waitpid`, so the child has finished writing.
    outcome.err = QString::fromUtf8(tmp.read(QStringLiteral("stderr.txt")));
    return outcome;
}

// Unlike the helper in the option tests, this one leaves folder paths in the output as they are.
test::ProcessResult cli(const test::TempFolder& tmp, const QStringList& args) {
    return runProcess(QStringLiteral(TALLIVO_CLI), QStringList{QStringLiteral("--dir"), tmp.dir()} + args);
}

// A folder with one client and one receipt, so that every command has something to print.
void fill(const test::TempFolder& tmp) {
    Record c(layouts::client());
    c.setText(u"Cliente", QStringLiteral("Rossi Mario"));
    c.setText(u"Ricontatta", QStringLiteral("Sì"));
    appendRecords(tmp.folder(), ArchiveKind::Clienti, std::vector<Record>{c});
    Record o(layouts::receipt());
    o.setText(u"Cliente", QStringLiteral("Rossi Mario"));
    // The date falls inside the 01/01/2026–31/12/2026 range that the statement runs use, so the
    // statement has a line to print.
    o.setText(u"Data", QStringLiteral("05/03/2026"));
    o.setText(u"Dovuto", QStringLiteral("10,00"));
    o.setText(u"DaSaldare", QStringLiteral("Sì"));
    appendRecords(tmp.folder(), ArchiveKind::Incassi, std::vector<Record>{o});
    // A one-row CSV with a Cliente header, which the import row reads.
    tmp.write(QStringLiteral("in.csv"), "Cliente\nBianchi\n");
}

} // namespace

class OutputCliTest : public QObject {
    Q_OBJECT
private slots:
    void fullDiskIsAFailure_data();
    void fullDiskIsAFailure();
    void closedPipeIsAFailure();
    void pdfWithoutDisplay();
    void linkAtOutputNameRefused_data();
    void linkAtOutputNameRefused();
    void pdfPastAFileSizeLimit();
    void folderArgument();
    void helpOnlyWhereAnOptionIsExpected();
    void statementUnderHeldLock();
};

void OutputCliTest::fullDiskIsAFailure_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("count") << QStringList{"count", "clienti"};
    QTest::newRow("show") << QStringList{"show", "clienti", "1"};
    QTest::newRow("search") << QStringList{"search", "clienti"};
    QTest::newRow("ricontatta") << QStringList{"ricontatta", "clienti"};
    QTest::newRow("sospese") << QStringList{"sospese", "incassi"};
    QTest::newRow("statement") << QStringList{"statement", "incassi", "--from", "01/01/2026", "--to", "31/12/2026"};
    QTest::newRow("export") << QStringList{"export", "clienti"};
    QTest::newRow("pdf") << QStringList{"pdf", "clienti", "1"};
    QTest::newRow("check") << QStringList{"check", "piva", "01234567890"};
    QTest::newRow("import") << QStringList{"import", "clienti", "in.csv"};
    // Help needs no archive, yet its output must also fail on a full device.
    QTest::newRow("help") << QStringList{"--help"};
}

void OutputCliTest::fullDiskIsAFailure() {
    QFETCH(QStringList, args);
    test::TempFolder tmp;
    fill(tmp);
    // The child does not run inside `tmp`, so the import row's relative name is turned into a full
    // path.
    if (args.last() == QLatin1String("in.csv"))
        args.last() = tmp.path(QStringLiteral("in.csv"));
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0)
        TALLIVO_SKIP("/dev/full is not there");
    const Outcome r = runWithStdout(QStringList{QStringLiteral("--dir"), tmp.dir()} + args, full, tmp);
    ::close(full);
    QCOMPARE(r.err, kFullDisk);
    QCOMPARE(r.exitCode, 3);
}

void OutputCliTest::closedPipeIsAFailure() {
    test::TempFolder tmp;
    fill(tmp);
    int ends[2];
    // The read end is closed before the spawn, so the child's first write to standard output finds
    // no reader.
    QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]); // nobody will ever read
    const Outcome r = runWithStdout(
        {QStringLiteral("--dir"), tmp.dir(), QStringLiteral("count"), QStringLiteral("clienti")}, ends[1], tmp);
    ::close(ends[1]);
    QCOMPARE(r.err, QStringLiteral("Attenzione: impossibile scrivere sull'uscita standard: la destinazione è stata "
                                   "chiusa.\n"));
    QCOMPARE(r.exitCode, 3);
}

// An SSH session names a display platform that cannot start: the terminal companion draws offscreen anyway.
void OutputCliTest::pdfWithoutDisplay() {
    test::TempFolder tmp;
    fill(tmp);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Asks for the xcb platform with neither display variable set, so that platform has nothing to
    // connect to. The run is still expected to succeed.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TALLIVO_CLI), {QStringLiteral("--dir"), tmp.dir(), QStringLiteral("pdf"),
                                          QStringLiteral("clienti"), QStringLiteral("1")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    // With no output file given, the PDF goes to Contatto.pdf in the folder, and its full path is
    // printed.
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), tmp.path(QStringLiteral("Contatto.pdf")) + "\n");
    QVERIFY(tmp.read(QStringLiteral("Contatto.pdf")).startsWith("%PDF"));
}

void OutputCliTest::linkAtOutputNameRefused_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("output");
    // The default output names of these commands, which the test replaces with a link.
    QTest::newRow("export") << QStringList{"export", "clienti"} << "Clienti.xls";
    QTest::newRow("pdf") << QStringList{"pdf", "clienti", "1"} << "Contatto.pdf";
}

// In a shared folder anyone can plant a link at an output name: its target is never touched.
void OutputCliTest::linkAtOutputNameRefused() {
    QFETCH(QStringList, args);
    QFETCH(QString, output);
    test::TempFolder tmp, elsewhere;
    fill(tmp);
    elsewhere.write(QStringLiteral("bashrc"), "da non toccare");
    // The link sits at the very name the command would write.
    QVERIFY(QFile::link(elsewhere.path(QStringLiteral("bashrc")), tmp.path(output)));
    const auto r = cli(tmp, args);
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.contains(QStringLiteral("collegamento simbolico")), qPrintable(r.err));
    QCOMPARE(r.out, QString());
    // The link's target is unchanged, and the link itself is still in place rather than replaced
    // by a file.
    QCOMPARE(elsewhere.read(QStringLiteral("bashrc")), QByteArray("da non toccare"));
    QVERIFY(QFileInfo(tmp.path(output)).isSymLink());
}

// The system's reason in Italian, not its English text; the previous file and the folder as they were.
void OutputCliTest::pdfPastAFileSizeLimit() {
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        TALLIVO_SKIP("prlimit is not installed here");
    test::TempFolder tmp;
    fill(tmp);
    tmp.write(QStringLiteral("Contatto.pdf"), "precedente");
    // `prlimit --fsize=3000` limits the child to files of 3000 bytes, so writing the PDF fails
    // partway through.
    const auto r = runProcess(QStringLiteral("prlimit"),
                              {QStringLiteral("--fsize=3000"), QStringLiteral(TALLIVO_CLI), QStringLiteral("--dir"),
                               tmp.dir(), QStringLiteral("pdf"), QStringLiteral("clienti"), QStringLiteral("1")});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err, QStringLiteral("Attenzione: impossibile scrivere il file \"Contatto.pdf\": file troppo grande.\n"));
    // The earlier "precedente" content survives, and no hidden ".tmp" file is left behind in the
    // folder.
    QCOMPARE(tmp.read(QStringLiteral("Contatto.pdf")), QByteArray("precedente"));
    QCOMPARE(QDir(tmp.dir()).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden), QStringList());
}

void OutputCliTest::folderArgument() {
    test::TempFolder tmp;
    QVERIFY(QDir().mkdir(tmp.path(QStringLiteral("dati"))));
    QProcess p;
    p.setWorkingDirectory(tmp.dir());
    p.start(QStringLiteral(TALLIVO_CLI),
            {QStringLiteral("--dir"), QStringLiteral("dati"), QStringLiteral("export"), QStringLiteral("clienti")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    // The full path, though the folder was given relative to where the command ran.
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), tmp.path(QStringLiteral("dati/Clienti.xls")) + "\n");

    const auto missing = runProcess(QStringLiteral(TALLIVO_CLI), {QStringLiteral("--dir"), tmp.path("manca"),
                                                                  QStringLiteral("count"), QStringLiteral("clienti")});
    QCOMPARE(missing.exitCode, 3);
    QCOMPARE(missing.err, QStringLiteral("Attenzione: la cartella \"%1\" non esiste.\n").arg(tmp.path("manca")));
    // The program reports the missing folder and does not create it.
    QVERIFY(!QFileInfo::exists(tmp.path("manca")));
}

void OutputCliTest::helpOnlyWhereAnOptionIsExpected() {
    test::TempFolder tmp;
    fill(tmp);
    // Right after `--Cliente`, "--help" is read as that criterion's value, so the search runs and
    // no synopsis is printed.
    auto r = cli(tmp, {"search", "clienti", "--Cliente", "--help"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(!r.out.startsWith(QStringLiteral("Uso:")), qPrintable(r.out));
    // Once the criterion has its value, "--help" stands where an option is expected and prints the
    // help.
    r = cli(tmp, {"search", "clienti", "--Cliente", "rossi", "--help"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.startsWith(QStringLiteral("Uso: tallivo-cli [--dir CARTELLA] search")));
}

void OutputCliTest::statementUnderHeldLock() {
    test::TempFolder tmp;
    fill(tmp);
    // `withArchive` holds a write lock on incassi while the lambda runs, so the child starts while
    // the archive is busy. It must exit with 3 and print nothing on standard output.
    withArchive(tmp.folder(), ArchiveKind::Incassi, Access::Write, [&](RecordFile&) {
        const auto r = cli(tmp, {"statement", "incassi", "--from", "01/01/2026", "--to", "31/12/2026"});
        QCOMPARE(r.exitCode, 3);
        QCOMPARE(r.err, kArchiveBusyText + QLatin1Char('\n'));
        QCOMPARE(r.out, QString());
    });
}

TALLIVO_TEST_GUILESS_MAIN(OutputCliTest)
#include "OutputCliTest.moc"
