/*
 * Holds the test helpers around a temporary program folder. TempFolder ties a temporary directory
 * to a ProgramFolder and reads and writes files in it. Free functions read fixtures and register
 * records, cap the size of written files, run child processes with or without root, start a
 * program held at a named step, and open folders to every user.
 */
#include "support/TempFolder.h"

#include "core/archive/MappedRegion.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <csignal>
#include <unistd.h>

namespace tallivo::test {
namespace {

// As both programs do at their start: the reading passes over large registers go through views.
const bool kViewsReady = (MappedRegion::installFaultHandler(), true);

} // namespace

// m_folder is built from m_dir's path, so m_dir must be declared first in the class, since members
// initialise in declaration order.
TempFolder::TempFolder(std::chrono::milliseconds lockWait) : m_folder(m_dir.path(), lockWait) {}

// A missing or unreadable file reads the same as an empty one.
QByteArray TempFolder::read(const QString& name) const {
    QFile f(path(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Replaces the whole file. If it cannot be opened, nothing is written and no error is reported.
void TempFolder::write(const QString& name, const QByteArray& bytes) const {
    QFile f(path(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// A missing file measures 0.
qint64 TempFolder::size(const QString& name) const {
    return QFileInfo(path(name)).size();
}

// `path` is relative to the fixtures folder set at build time.
QByteArray readFixture(const QString& path) {
    QFile f(QStringLiteral(TALLIVO_FIXTURES "/") + path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Copies the initial store into the folder as unins000.dll. If the source cannot be opened,
// nothing is written.
void TempFolder::layInitialPasswordStore() const {
    QFile source(QStringLiteral(TALLIVO_INITIAL_STORE));
    if (source.open(QIODevice::ReadOnly))
        write(QStringLiteral("unins000.dll"), source.readAll());
}

std::vector<Record> readRecords(const ProgramFolder& folder, ArchiveKind kind) {
    return withArchive(folder, kind, Access::Read, [&](RecordFile& f) {
        std::vector<Record> all;
        // Reads under read access until the end, each record into a fresh Record of the register's
        // layout.
        while (!f.atEnd()) {
            Record r(archiveInfo(kind).layout);
            f.read(r);
            all.push_back(r);
        }
        return all;
    });
}

FileSizeLimit::FileSizeLimit(qint64 bytes) {
    getrlimit(RLIMIT_FSIZE, &m_before);
    rlimit small = m_before;
    // Only the soft limit is lowered; the hard limit is kept, so the destructor can raise it back.
    small.rlim_cur = rlim_t(bytes);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_before);
}

// Under root, it needs setpriv and a trial run of `true` through it that exits with 0.
bool canRunUnprivileged() {
    if (::geteuid() != 0)
        return true; // already unprivileged
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        return false;
    const ProcessResult r = runProcess(QStringLiteral("true"), {}, true);
    return r.exitCode == 0;
}

ProcessResult runProcess(const QString& program, const QStringList& args, bool unprivileged, const QByteArray& input) {
    QProcess p;
    // Only as root is the program wrapped in setpriv, with the given ids and no supplementary
    // groups. Otherwise it runs as the current user.
    if (unprivileged && ::geteuid() == 0) {
        QStringList full = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                            QStringLiteral("--clear-groups"), QStringLiteral("--"), program};
        full += args;
        p.start(QStringLiteral("setpriv"), full);
    } else {
        p.start(program, args);
    }
    ProcessResult r;
    if (!p.waitForStarted(10000))
        return r;
    if (!input.isEmpty())
        p.write(input);
    // Closing standard input lets a program that reads it until the end finish.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    // A crash or kill reports -1 instead of an exit code.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The program gets TALLIVO_HOLD set to `step`. Its standard error is read until "tallivo-hold "
// appears, the process ends, or 60 seconds pass, and the result is whether the marker was seen.
// `err` receives everything read.
bool startHeld(QProcess& process, const QString& program, const QStringList& args, const QString& step, QString* err) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TALLIVO_HOLD"), step);
    process.setProcessEnvironment(env);
    process.setReadChannel(QProcess::StandardError);
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return false;
    QByteArray said;
    QElapsedTimer clock;
    clock.start();
    while (!said.contains("tallivo-hold ") && clock.elapsed() < 60000) {
        if (process.state() == QProcess::NotRunning)
            break;
        process.waitForReadyRead(1000);
        said += process.readAllStandardError();
    }
    said += process.readAllStandardError();
    if (err)
        *err = QString::fromUtf8(said);
    return said.contains("tallivo-hold ");
}

void openToEveryone(const QString& dir) {
    // 0x7777 sets all of Qt's read, write and execute flags for owner, user, group and others, on
    // `dir` and then on everything beneath it.
    QFile::setPermissions(dir, QFileDevice::Permissions(0x7777));
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::setPermissions(it.next(), QFileDevice::Permissions(0x7777));
}

} // namespace tallivo::test
