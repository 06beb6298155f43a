#include "core/archive/BatchJournal.h"

#include "core/archive/ArchiveError.h"
#include "core/archive/Journal.h"
#include "core/archive/JournalLock.h"
#include "core/base/Hold.h"
#include "core/base/Interrupts.h"
#include "core/base/Log.h"
#include "core/base/SystemFile.h"

#include <QFile>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tallivo::batchjournal {
namespace {

constexpr char kMagic[] = "tallivo-batch 1\n";
constexpr char kCommitted[] = "committed";
constexpr qint64 kMaxJournalBytes = 4 << 20;

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Threads that sync a batch's originals together; they wait on the disk, not on a processor.
constexpr qsizetype kSyncThreads = 8;

[[noreturn]] void fail(const char* step, const QString& path) {
    throwFromErrno(step, path);
}

// A name a journal may list: a file of the files' folder, never a path.
bool sound(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (c == u'/' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

// Journals of earlier versions named their files with the folder in front.
QString bareOf(const QString& line) {
    const QString older = QLatin1String(kFilesFolder) + QLatin1Char('/');
    return line.startsWith(older) ? line.mid(older.size()) : line;
}

constexpr char kRegisterLine[] = "/registro ";

bool isRegister(const QString& name) {
    return std::any_of(std::begin(kRegisters), std::end(kRegisters),
                       [&](const char* r) { return name == QLatin1String(r); });
}

struct Content {
    bool ours = false;
    bool committed = false;
    QStringList files;
    std::vector<std::pair<QString, qint64>> registers; // each with its size before the batch
    QString unsound; // a line that names anything but a file of the files' folder: nothing is removed then
};

// The files' folder, never through a link; -1 with errno set.
int openFilesFolder(const QString& folder) {
    return ::open(native(folder + QLatin1String(kFilesFolder)).constData(),
                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

Content read(int fd) {
    Content c;
    const std::optional<QByteArray> text = systemfile::readHeaded(fd, kMagic, kMaxJournalBytes);
    if (!text)
        return c;
    c.ours = true;
    QList<QByteArray> lines = text->mid(qsizetype(sizeof kMagic) - 1).split('\n');
    // What follows the last line end is empty, or a line a kill cut short, which never named a made file.
    lines.removeLast();
    for (const QByteArray& line : std::as_const(lines)) {
        if (line == kCommitted) {
            c.committed = true;
        } else if (line.startsWith(kRegisterLine)) {
            // "/registro SIZE NAME": a slash no file name holds.
            const QByteArray rest = line.mid(qsizetype(sizeof kRegisterLine) - 1);
            const qsizetype space = rest.indexOf(' ');
            bool ok = false;
            const qint64 size = rest.left(space).toLongLong(&ok);
            const QString name = QString::fromUtf8(rest.mid(space + 1));
            if (space > 0 && ok && size >= 0 && isRegister(name))
                c.registers.emplace_back(name, size);
            else if (c.unsound.isEmpty())
                c.unsound = QString::fromUtf8(line);
        } else if (const QString name = bareOf(QString::fromUtf8(line)); sound(name)) {
            c.files.append(name);
        } else if (c.unsound.isEmpty()) {
            c.unsound = QString::fromUtf8(line);
        }
    }
    return c;
}

// Removes the files through the folder's descriptor: a name is looked up in that folder only.
void removeFiles(int filesFd, const QStringList& files) {
    QSet<QString> seen;
    for (const QString& file : files) {
        if (seen.contains(file))
            continue;
        seen.insert(file);
        struct stat st {};
        const QByteArray name = native(file);
        // Only what the batch made: a regular file, never a link or a folder put there since.
        if (::fstatat(filesFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(filesFd, name.constData(), 0);
    }
}

// Cuts a register back to its size before the batch; an empty one was made by the batch, and goes.
bool cutBack(int fd, int folderFd, const QByteArray& name, qint64 size) {
    if (size == 0 && folderFd >= 0)
        return ::unlinkat(folderFd, name.constData(), 0) == 0 || errno == ENOENT;
    return ::ftruncate(fd, off_t(size)) == 0 && systemfile::syncData(fd);
}

// Cuts each register back, through the program folder, never through a link at the register's name; one that is
// now shorter than the journal says was changed by someone else since, and is left as it is.
void cutRegisters(const QString& folder, const Content& c, const QString& journalPath) {
    if (c.registers.empty())
        return;
    const int folderFd = systemfile::openFolder(native(folder), Links::Follow);
    // Reverse iterators, not a reversed view: the fuzzing build's compiler cannot take the standard library's views.
    for (auto it = c.registers.rbegin(); it != c.registers.rend(); ++it) {
        const auto& [name, size] = *it;
        const QByteArray bare = native(name);
        const int fd = folderFd < 0 ? -1
                                    : ::openat(folderFd, bare.constData(),
                                               O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < size ||
            (st.st_size > size && !cutBack(fd, folderFd, bare, size)))
            qCWarning(lcArchive).noquote()
                << QStringLiteral("%1: %2 non riportato a %3 byte").arg(journalPath, name).arg(size);
        if (fd >= 0)
            ::close(fd);
    }
    if (folderFd >= 0) {
        (void)::fsync(folderFd);
        ::close(folderFd);
    }
}

// Removes the files a journal lists from the files' folder of `folder`; nothing when it names anything else, or
// when the folder is a link: the log says why.
void removeListed(const QString& folder, const Content& c, const QString& journalPath) {
    if (!c.unsound.isEmpty()) {
        qCWarning(lcArchive).noquote() << QStringLiteral("%1: il giornale nomina \"%2\", che non è un file di %3: "
                                                         "nessun file rimosso")
                                              .arg(journalPath, c.unsound, QLatin1String(kFilesFolder));
        return;
    }
    cutRegisters(folder, c, journalPath);
    if (c.files.isEmpty())
        return;
    const int fd = openFilesFolder(folder);
    if (fd < 0) {
        qCWarning(lcArchive).noquote() << QStringLiteral("%1: la cartella %2 non si apre (%3): nessun file rimosso")
                                              .arg(journalPath, QLatin1String(kFilesFolder),
                                                   QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    removeFiles(fd, c.files);
    ::close(fd);
}

} // namespace

QString pathIn(const QString& folder) {
    return folder + QLatin1String(journal::kBatchJournalName);
}

bool pending(const QString& folder) {
    struct stat st {};
    return ::lstat(native(pathIn(folder)).constData(), &st) == 0;
}

void settle(const QString& folder, const QStringList& archives, std::chrono::milliseconds wait) {
    const QString path = pathIn(folder);
    const JournalLock lock(path, wait);
    if (!lock.held())
        return;
    const Content c = read(lock.fd());
    if (c.committed) {
        // Past its commit point: every record stands, and the archives' journals go without cutting.
        for (const QString& archive : archives)
            if (!journal::remove(archive))
                qCWarning(lcArchive).noquote() << QStringLiteral("%1: giornale non rimosso").arg(archive);
        qCInfo(lcArchive).noquote()
            << QStringLiteral("%1: importazione interrotta dopo il salvataggio, completata").arg(path);
    } else {
        removeListed(folder, c, path);
        qCWarning(lcArchive).noquote() << QStringLiteral(
                                              "%1: importazione interrotta, annullata (%2 file aggiunti rimossi)")
                                              .arg(path)
                                              .arg(c.files.size());
    }
    const bool removed = ::unlink(native(path).constData()) == 0 || errno == ENOENT;
    if (!removed || !systemfile::syncFolder(folder))
        fail("batch journal", path);
}

Writer::Writer(QString folder) : m_folder(std::move(folder)) {
    const QByteArray path = native(pathIn(m_folder));
    m_fd = systemfile::openNoLink(path, O_RDWR | O_CREAT | O_EXCL, 0644);
    if (m_fd < 0)
        fail("batch journal", pathIn(m_folder));
    (void)::flock(m_fd, LOCK_EX | LOCK_NB);
    if (!systemfile::writeAll(m_fd, QByteArrayView(kMagic, qsizetype(sizeof kMagic) - 1)) ||
        !systemfile::syncFolder(m_folder)) {
        const int cause = errno;
        ::unlink(path.constData());
        ::close(m_fd);
        m_fd = -1;
        errno = cause;
        fail("batch journal", pathIn(m_folder));
    }
    interrupts::armBatch(m_fd, native(pathIn(m_folder)));
}

Writer::~Writer() {
    if (m_fd >= 0)
        rollback();
    if (m_filesFd >= 0)
        ::close(m_filesFd);
}

bool Writer::add(const QString& name) {
    if (m_fd < 0 || !sound(name)) {
        errno = EINVAL;
        return false;
    }
    if (m_filesFd < 0) {
        // A link at the folder's name is refused here, before any file is made through it.
        m_filesFd = openFilesFolder(m_folder);
        if (m_filesFd < 0)
            return false;
        interrupts::batchFolder(m_filesFd);
    }
    // Written before the file is made, not synced: a kill keeps what was written, and a power cut loses the
    // file's name and its unsynced bytes alike.
    if (!systemfile::writeAll(m_fd, name.toUtf8() + '\n'))
        return false;
    m_added.append(name);
    return true;
}

bool Writer::write(const QString& name, const QByteArray& bytes) {
    if (m_filesFd < 0 || !m_added.contains(name)) {
        errno = EINVAL;
        return false;
    }
    const QByteArray native = QFile::encodeName(name);
    const int fd = ::openat(m_filesFd, native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool whole = systemfile::writeAll(fd, bytes);
    const int cause = errno;
    // Its writing starts now; sync() before the commit point waits for it, with the batch's other files.
    if (whole)
        (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
    if (!whole) {
        ::unlinkat(m_filesFd, native.constData(), 0);
        errno = cause;
        return false;
    }
    m_synced = false;
    hold::at("batch-file");
    return true;
}

bool Writer::appendTo(const QString& registerName, const QByteArray& bytes) {
    return appendTo(std::vector<Append>{{registerName, bytes}});
}

bool Writer::appendTo(const std::vector<Append>& appends, QString* failed) {
    const auto fault = [&](const Append& a) {
        if (failed)
            *failed = a.registerName;
        return false;
    };
    if (appends.empty())
        return true;
    for (const Append& a : appends)
        if (m_fd < 0 || !isRegister(a.registerName)) {
            errno = EINVAL;
            return fault(a);
        }
    const std::size_t first = m_registers.size();
    QByteArray sizes;
    for (const Append& a : appends) {
        const QString path = m_folder + a.registerName;
        const int fd = systemfile::openRegular(native(path), O_WRONLY | O_CREAT | O_APPEND, 0666);
        if (fd < 0)
            return fault(a);
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            const int cause = errno;
            ::close(fd);
            errno = cause;
            return fault(a);
        }
        m_registers.push_back({fd, qint64(st.st_size), path});
        sizes +=
            QByteArray(kRegisterLine) + QByteArray::number(qint64(st.st_size)) + ' ' + a.registerName.toUtf8() + '\n';
    }
    // The sizes before reach the disk before any line does: a power cut in between leaves the registers as they were.
    if (!systemfile::writeAll(m_fd, sizes) || !systemfile::syncData(m_fd))
        return fault(appends.front());
    for (std::size_t i = first; i < m_registers.size(); ++i)
        interrupts::batchRegister(m_registers[i].fd, m_registers[i].size, native(m_registers[i].path));
    m_synced = false;
    for (std::size_t i = 0; i < appends.size(); ++i) {
        if (!systemfile::writeAll(m_registers[first + i].fd, appends[i].bytes))
            return fault(appends[i]);
        hold::at("batch-register");
    }
    return true;
}

void Writer::closeRegisters() {
    for (const Register& r : m_registers)
        ::close(r.fd);
    m_registers.clear();
}

void Writer::forget(const QString& name) {
    m_added.removeAll(name);
}

void Writer::sync(const std::function<void()>& alongside, Names names) {
    // The file system commits its journal once for all the syncs that wait on it together: the files, the files'
    // folder, the registers and the journal synced from a few threads at once cost a handful of journal commits
    // rather than one each. Every one of them is a change the commit mark relies on, and none relies on another:
    // what undoes them (the files' names, the registers' sizes) reached the disk before they were made.
    const QString files = m_folder + QLatin1String(kFilesFolder);
    struct Job {
        QByteArray name; // a file of the files' folder, opened by name; empty for `fd`
        int fd = -1;
        bool folder = false; // a folder's entries: fsync, not fdatasync
        QString path;
    };
    std::vector<Job> jobs;
    jobs.reserve(std::size_t(m_added.size() + qsizetype(m_registers.size())) + 2);
    for (const QString& name : std::as_const(m_added))
        jobs.push_back({native(name), -1, false, files + QLatin1Char('/') + name});
    if (m_filesFd >= 0)
        jobs.push_back({{}, m_filesFd, true, files});
    if (!m_synced)
        for (const Register& r : m_registers)
            jobs.push_back({{}, r.fd, false, r.path});
    jobs.push_back({{}, m_fd, false, pathIn(m_folder)});
    const int programFd =
        names == Names::AndProgramFolder ? systemfile::openFolder(native(m_folder), Links::Follow) : -1;
    if (names == Names::AndProgramFolder && programFd < 0)
        fail("sync", m_folder);
    const auto closeProgram = qScopeGuard([&] {
        if (programFd >= 0)
            ::close(programFd);
    });
    if (programFd >= 0)
        jobs.push_back({{}, programFd, true, m_folder});
    std::atomic<std::size_t> next{0};
    std::mutex failureMutex;
    int failedErrno = 0;
    std::size_t failedAt = 0;
    const auto syncSome = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            const Job& job = jobs[i];
            const int fd =
                job.fd >= 0 ? job.fd : ::openat(m_filesFd, job.name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            const bool synced = fd >= 0 && (job.folder ? systemfile::syncFile(fd) : systemfile::syncData(fd));
            const int cause = errno;
            if (fd >= 0 && job.fd < 0)
                ::close(fd);
            if (synced)
                continue;
            const std::lock_guard lock(failureMutex);
            if (failedErrno == 0) {
                failedErrno = cause;
                failedAt = i;
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        // A helper a job, at most kSyncThreads in all: this thread is one of them unless it runs the caller's sync.
        // No helper without a job, which on a busy machine could wait long to be scheduled only to end.
        const std::size_t threads = std::min<std::size_t>(kSyncThreads, jobs.size());
        for (std::size_t h = alongside ? 0 : 1; h < threads; ++h)
            helpers.emplace_back(syncSome);
        if (alongside)
            alongside(); // may throw: the helpers are joined all the same
        else
            syncSome();
    }
    if (failedErrno != 0) {
        errno = failedErrno;
        fail("sync", jobs[failedAt].path);
    }
    m_synced = true;
}

void Writer::markCommitted() {
    // Whatever the mark stands for is on disk first, should a caller not have synced it.
    if (!m_synced)
        sync();
    interrupts::batchCommitting();
    if (!systemfile::writeAll(m_fd, QByteArray(kCommitted) + '\n') || !systemfile::syncData(m_fd))
        fail("batch journal", pathIn(m_folder));
    hold::at("batch-committed");
}

void Writer::finish() {
    interrupts::disarmBatch();
    const bool removed = ::unlink(native(pathIn(m_folder)).constData()) == 0;
    const int cause = errno;
    ::close(m_fd);
    m_fd = -1;
    m_added.clear();
    closeRegisters();
    errno = cause;
    // The removal need not reach the disk now: the journal says "committed", so that found again after a power
    // cut it is only removed. Nothing can find it beside a later batch's journals, whose making syncs this same
    // folder, and that removal with it.
    if (!removed)
        fail("batch journal", pathIn(m_folder));
}

void Writer::abandon() {
    interrupts::disarmBatch();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_added.clear();
    closeRegisters();
}

void Writer::rollback() {
    interrupts::disarmBatch();
    if (m_fd < 0)
        return;
    if (m_filesFd >= 0)
        removeFiles(m_filesFd, m_added);
    // The journal stays where a register cannot be cut back: the next access tries again.
    // Newest first: a register appended to twice goes back to the size before its first append, never forward.
    bool cut = true;
    for (auto r = m_registers.rbegin(); r != m_registers.rend(); ++r)
        cut = (r->size == 0 ? ::unlink(native(r->path).constData()) == 0 || errno == ENOENT
                            : ::ftruncate(r->fd, off_t(r->size)) == 0 && systemfile::syncData(r->fd)) &&
              cut;
    closeRegisters();
    if (cut)
        ::unlink(native(pathIn(m_folder)).constData());
    ::close(m_fd);
    m_fd = -1;
    m_added.clear();
    (void)systemfile::syncFolder(m_folder);
}

} // namespace tallivo::batchjournal
