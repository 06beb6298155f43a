/*
 * Helpers behind making, checking and restoring backups: writing a new file while computing its
 * size and SHA-256, the manifest that records those digests, reading a backup file back against
 * its digest, and the temporary work folders a backup is built in. writeNewFile passes each block
 * to a HashBeside thread while the same bytes go to disk, and hands the block back to the caller
 * only when both are done. A WorkFolder is a hidden ".in-corso-" folder held under an exclusive
 * flock, and sweepStaleWork removes only those whose lock it can take. Failures are thrown as
 * BackupError; refuseDamaged marks them as a refusal of a damaged backup.
 */
#include "core/backup/BackupFiles.h"

#include "core/archive/Archive.h"
#include "core/archive/ArchiveError.h"
#include "core/archive/RestoreJournal.h"
#include "core/backup/Backup.h"
#include "core/base/InputFile.h"
#include "core/base/OutputFile.h"
#include "core/base/Sha256.h"
#include "core/base/SystemFile.h"
#include "core/shell/PasswordStore.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace tallivo::backup::detail {
namespace {

// First line of every manifest; readManifest skips its length without the terminating NUL before
// parsing lines.
constexpr char kManifestMagic[] = "tallivo-manifest 1\n";
constexpr qint64 kMaxManifestBytes = 16 * 1024;
// Read buffer of readChecked, 1 MiB.
constexpr qint64 kChunk = 1 << 20;
// Upper bound passed to readWholeInput when copying the password store.
constexpr qint64 kMaxStoreBytes = 64 * 1024;

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Counts blocks hashed on a HashBeside thread; blocks hashed in place are not counted.
std::atomic<quint64> g_hashedBeside{0};

// Each block hashed on a thread of its own while the copying thread writes the same bytes: a copy then takes about
// the longer of the two rather than both. Hashed in place when no thread can be had.
class HashBeside {
public:
    // If the thread cannot be started, m_thread stays unjoinable and start() hashes each block
    // itself.
    HashBeside() {
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
        }
    }
    // Stop is set under the lock before waking run(); a block still pending is hashed first,
    // because run() returns only when nothing is pending.
    ~HashBeside() {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    HashBeside(const HashBeside&) = delete;
    HashBeside& operator=(const HashBeside&) = delete;

    // Keeps only a view: the bytes must stay alive and unchanged until wait() returns, and one
    // block at a time may be pending.
    void start(QByteArrayView bytes) {
        if (!m_thread.joinable()) {
            m_hash.add(bytes);
            return;
        }
        const std::lock_guard lock(m_mutex);
        m_bytes = bytes;
        m_pending = true;
        m_changed.notify_all();
    }
    void wait() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_pending; });
    }
    QByteArray hex() {
        wait();
        return m_hash.hex();
    }

private:
    // The lock is released while hashing so start() and wait() can take it; m_hash is touched only
    // here while a block is pending.
    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] { return m_pending || m_stop; });
            if (!m_pending)
                return;
            lock.unlock();
            m_hash.add(m_bytes);
            ++g_hashedBeside;
            lock.lock();
            m_pending = false;
            m_changed.notify_all();
        }
    }

    Sha256 m_hash;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QByteArrayView m_bytes;
    bool m_pending = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace

quint64 hashedBeside() {
    return g_hashedBeside.load();
}

// lstat, so a dangling link or any other entry at the path counts as taken.
bool taken(const QString& path) {
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0;
}

void failWith(const Say& say, const QString& cause) {
    throw BackupError(say(cause));
}

void refuseDamaged(const Say& damaged, const QString& problem) {
    throw BackupError(damaged(problem), FailureKind::Refused);
}

void failWithErrno(const Say& say, int errnum) {
    failWith(say, causeText(outputCause(errnum)));
}

void syncFolder(const Say& say, const QString& path) {
    if (!systemfile::syncFolder(path))
        failWithErrno(say, errno);
}

// Takes all mode bits, including special ones, of the entry itself, not of a link's target;
// `otherwise` when lstat fails.
mode_t modeOf(const QString& path, mode_t otherwise) {
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0 ? (st.st_mode & 07777) : otherwise;
}

// Example: a folder of 0550 gives 0550 | 0700 = 0750.
mode_t backupFolderMode(const ProgramFolder& folder) {
    // Always ours to enter and write, whatever the folder's own bits say.
    return modeOf(folder.dir(), 0755) | S_IRWXU;
}

// Example: a backup folder mode of 0775 gives 0664, one of 0750 gives 0640 | 0600 = 0640.
mode_t backupFileMode(const ProgramFolder& folder) {
    return (backupFolderMode(folder) & 0666) | S_IRUSR | S_IWUSR;
}

Digest writeNewFile(const Say& say, const QString& path, mode_t mode, const std::function<void(const Sink&)>& fill) {
    // O_EXCL with openNoLink: an existing file or link at the path is an error, never overwritten.
    const int fd = systemfile::openNoLink(native(path), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        failWithErrno(say, errno);
    // The mask of whoever makes the backup does not narrow it: the next user of a shared folder reads it as they
    // read the archives.
    (void)::fchmod(fd, mode & 0666);
    // errno of a failed write, kept so the sink can return false to stop the copy and the cause is
    // reported after fill returns.
    int failure = 0;
    Digest digest;
    // Hashed once, as the bytes go to the copy: reading the copy back after its sync would read the cache, not the
    // disk, and so prove nothing more than these bytes' own hash does.
    HashBeside hash;
    const Sink sink = [&](const char* data, qint64 length) {
        hash.start(QByteArrayView(data, length));
        const bool written = systemfile::writeAll(fd, QByteArrayView(data, length));
        // Saved before hash.wait(), whose locking may change errno.
        const int cause = errno;
        hash.wait(); // the bytes are the caller's again
        if (!written) {
            failure = cause;
            return false;
        }
        digest.size += length;
        return true;
    };
    // An ArchiveError thrown after a failed write is reported as that write failure; otherwise the
    // archive's error goes on to the caller.
    try {
        fill(sink);
    } catch (const ArchiveError&) {
        ::close(fd);
        if (failure) // the archive was read; the copy could not be written
            failWithErrno(say, failure);
        throw;
    }
    // Synced before close so a copy counted in the manifest is on disk before the work folder is
    // renamed.
    if (failure || !systemfile::syncFile(fd)) {
        const int cause = failure ? failure : errno;
        ::close(fd);
        failWithErrno(say, cause);
    }
    if (::close(fd) != 0)
        failWithErrno(say, errno);
    digest.sha256 = hash.hex();
    return digest;
}

WorkFolder::WorkFolder(const Say& say, const QString& root, mode_t mode) {
    // mkdtemp fills in XXXXXX; the leading dot keeps the name out of what entries() matches.
    QByteArray name = native(root + QStringLiteral(".in-corso-XXXXXX"));
    if (!::mkdtemp(name.data()))
        failWithErrno(say, errno);
    (void)::chmod(name.constData(), mode);
    m_path = QFile::decodeName(name) + QLatin1Char('/');
    // Held while the folder is being made: a sweep leaves a live one alone.
    m_lock = systemfile::openFolder(name, Links::Follow);
    if (m_lock >= 0)
        ::flock(m_lock, LOCK_EX | LOCK_NB);
}

WorkFolder::~WorkFolder() {
    // Cleared by a successful renameTo, so a finished backup is not removed here.
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
    if (m_lock >= 0)
        ::close(m_lock);
}

bool WorkFolder::renameTo(const Say& say, const QString& target) {
    // Errors meaning the target is occupied return false and leave m_path set, so the destructor
    // removes the work folder; others throw.
    if (!systemfile::rename(m_path.chopped(1), target)) {
        if (errno == EEXIST || errno == ENOTEMPTY || errno == ENOTDIR || errno == EISDIR)
            return false;
        failWithErrno(say, errno);
    }
    m_path.clear();
    return true;
}

// Links are refused; a folder whose flock succeeds has no live WorkFolder holding it and is
// removed.
void sweepStaleWork(const QString& root) {
    const QDir dir(root);
    for (const QString& name : dir.entryList({QStringLiteral(".in-corso-*")}, QDir::Dirs | QDir::Hidden)) {
        const int fd = systemfile::openFolder(native(dir.filePath(name)), Links::Refuse);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            QDir(dir.filePath(name)).removeRecursively();
        ::close(fd);
    }
}

std::optional<QString> notReadable(const QString& backupPath) {
    // Only EACCES counts; a missing folder or file passes here and is reported by the later
    // checks.
    if (::access(native(backupPath).constData(), R_OK | X_OK) != 0 && errno == EACCES)
        return QStringLiteral("la cartella");
    QStringList names{kManifestName, kPasswordStoreName};
    for (ArchiveKind kind : kArchives)
        names.append(archiveInfo(kind).fileName);
    for (const QString& name : std::as_const(names))
        if (::access(native(backupPath + name).constData(), R_OK) != 0 && errno == EACCES)
            return name;
    return std::nullopt;
}

void writeManifest(const Say& say, const QString& folder, const Manifest& lines, mode_t mode) {
    QByteArray text(kManifestMagic);
    for (const ManifestLine& line : lines)
        text += line.name.toUtf8() + '\t' + QByteArray::number(line.digest.size) + '\t' + line.digest.sha256 + '\n';
    writeNewFile(say, folder + kManifestName, mode, [&](const Sink& sink) { sink(text.constData(), text.size()); });
}

std::optional<Manifest> readManifest(const Say& damaged, const QString& folder) {
    const auto unreadable = [&] { refuseDamaged(damaged, kManifestName + QStringLiteral(" non è leggibile")); };
    const std::optional<QByteArray> text =
        systemfile::readHeaded(folder + kManifestName, kManifestMagic, kMaxManifestBytes);
    // No manifest (ENOENT) means a backup from before manifests and gives nullopt; any other read
    // failure is damage.
    if (!text) {
        if (errno != ENOENT)
            unreadable();
        return std::nullopt;
    }
    // A manifest cut off mid-line lacks the final newline and is refused.
    if (!text->endsWith('\n'))
        unreadable();
    Manifest lines;
    for (const QByteArray& line : text->mid(qsizetype(sizeof kManifestMagic) - 1).split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.split('\t');
        bool ok = false;
        // Three fields, a 64-character digest, a non-negative size and a name among
        // restorableNames with no slash or leading dot, so no line can name a file outside the
        // backup.
        if (parts.size() != 3 || parts[2].size() != 64)
            unreadable();
        const qint64 size = parts[1].toLongLong(&ok);
        const QString name = QString::fromUtf8(parts[0]);
        if (!ok || size < 0 || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')) ||
            !restorejournal::restorableNames().contains(name))
            unreadable();
        lines.push_back({name, {size, parts[2]}});
    }
    return lines;
}

std::optional<Digest> digestOf(const std::optional<Manifest>& manifest, const QString& name) {
    if (manifest)
        for (const ManifestLine& line : *manifest)
            if (line.name == name)
                return line.digest;
    return std::nullopt;
}

// recordSize 0 skips the whole-records test, as for the password store.
void readChecked(const Say& say, const Say& damaged, const QString& path, const std::optional<Digest>& expected,
                 int recordSize, const Sink& sink) {
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const auto refuse = [&](const QString& what) { refuseDamaged(damaged, name + what); };
    // Not blocking: a FIFO planted in a backup must not hang the restore.
    const int fd = systemfile::openRegular(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        refuse(errno == ENOENT  ? QStringLiteral(" manca")
               : errno == ELOOP ? QStringLiteral(" non è un file normale")
                                : QStringLiteral(" non si può leggere"));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } const closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        refuse(QStringLiteral(" non è un file normale"));
    if (expected && st.st_size != expected->size)
        refuse(QStringLiteral(" non corrisponde"));
    // Example: records of 128 bytes and a file of 1000 bytes leave 104, so it is refused.
    if (recordSize > 0 && st.st_size % recordSize != 0)
        refuse(expected ? QStringLiteral(" non corrisponde") : QStringLiteral(" termina con una scheda incompleta"));
    // With neither a digest to compare nor a sink to fill, the size tests above are all the check.
    if (!expected && !sink)
        return;
    // Never more than the size it should have: a file growing under us (or a device) is read no further.
    const qint64 limit = expected ? expected->size : st.st_size;
    Sha256 hash;
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    qint64 read = 0;
    for (;;) {
        // Asks for one byte past the limit so a longer file is caught: with limit 100 and 100
        // read, want is 1, and any byte makes read 101.
        const qint64 want = std::min<qint64>(kChunk, limit + 1 - read);
        const ssize_t got = ::read(fd, buffer.get(), size_t(want));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            refuse(QStringLiteral(" non si può leggere"));
        if (got == 0)
            break;
        read += got;
        if (read > limit)
            refuse(QStringLiteral(" non corrisponde"));
        hash.add(QByteArrayView(buffer.get(), got));
        // The sink returns false only when its write failed, so errno holds that write's cause.
        if (sink && !sink(buffer.get(), got))
            failWithErrno(say, errno);
    }
    // Also catches a file that shrank between fstat and the read.
    if (read != limit || (expected && hash.hex() != expected->sha256))
        refuse(QStringLiteral(" non corrisponde"));
}

void sweepRestoreCopies(const ProgramFolder& folder) {
    // A pending journal still needs these copies to complete its restore.
    if (restorejournal::pending(folder.dir()))
        return; // they are the journal's, to be renamed
    restorejournal::removeDeadCopies(folder.dir(), restorejournal::restorableNames());
}

void copyPasswordStore(const Say& say, const ProgramFolder& folder, const QString& into, Manifest& manifest) {
    // A missing store adds no manifest line; check() then looks for it only if a file is there.
    const WholeInput store = readWholeInput(folder.file(kPasswordStoreName), kMaxStoreBytes, Links::Refuse);
    if (store.status == InputStatus::Missing)
        return;
    if (store.status != InputStatus::Ok)
        failWith(say, QStringLiteral("la password non si può leggere"));
    const mode_t mode = modeOf(folder.file(kPasswordStoreName), 0600);
    manifest.push_back({kPasswordStoreName, writeNewFile(say, into + kPasswordStoreName, mode, [&](const Sink& sink) {
                            sink(store.bytes.constData(), store.bytes.size());
                        })});
}

} // namespace tallivo::backup::detail
