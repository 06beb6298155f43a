#pragma once

#include "core/archive/Archive.h"
#include "core/archive/Record.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class QProcess;

#include <chrono>
#include <sys/resource.h>
#include <vector>

namespace tallivo::test {

// A program folder of its own for one test, with a lock wait short enough for tests.
class TempFolder {
public:
    // Long enough for the concurrency tests; a test of lock failures passes a few milliseconds.
    static constexpr std::chrono::milliseconds kLockWait{300};

    explicit TempFolder(std::chrono::milliseconds lockWait = kLockWait);
    const ProgramFolder& folder() const { return m_folder; }
    QString path(const QString& name) const { return m_folder.file(name); }
    QString dir() const { return m_dir.path(); }

    QByteArray read(const QString& name) const;
    void write(const QString& name, const QByteArray& bytes) const;
    qint64 size(const QString& name) const;
    // The password store an installation starts with ("primaccessouno"), from the sources: the build's
    // program folder holds a user's data, never read by tests.
    void layInitialPasswordStore() const;

private:
    QTemporaryDir m_dir;
    ProgramFolder m_folder;
};

// While it lives, no file this process writes grows past `bytes`: a write past it fails with EFBIG, as on a full
// disk, rather than raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_before{};
};

// Every whole record of an archive, in order.
std::vector<Record> readRecords(const ProgramFolder& folder, ArchiveKind kind);

// A file of tests/fixtures, by its path there ("fatture/IT01234567897_00015.xml"); empty when missing.
QByteArray readFixture(const QString& relative);

// Runs a program as an unprivileged user (root ignores file permissions); returns false when the
// machine cannot drop privileges, so that the test can report itself skipped.
bool canRunUnprivileged();
struct ProcessResult {
    int exitCode = -1;
    QString out;
    QString err;
};
ProcessResult runProcess(const QString& program, const QStringList& args, bool unprivileged = false,
                         const QByteArray& input = {});
// Starts a program that holds at `step` (TALLIVO_HOLD, STEP or STEP:N) and waits until it stands there: true,
// or false when it ended (or a minute went by) first. Whatever it wrote on standard error before is in `err`.
bool startHeld(QProcess& process, const QString& program, const QStringList& args, const QString& step,
               QString* err = nullptr);

// Makes a folder and its files reachable and writable by the unprivileged user.
void openToEveryone(const QString& dir);

} // namespace tallivo::test
