#include "core/archive/BatchJournal.h"

#include "core/archive/ArchiveError.h"
#include "core/archive/Journal.h"
#include "core/archive/JournalLock.h"
#include "core/base/Interrupts.h"
#include "core/base/Log.h"
#include "core/base/SystemFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

// A name a journal may list: below the folder, never out of it.
bool sound(const QString& relative) {
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')))
        return false;
    for (const QString& part : relative.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    for (QChar c : relative)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

struct Content {
    bool ours = false;
    bool committed = false;
    QStringList files;
};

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
        if (line == kCommitted)
            c.committed = true;
        else if (const QString name = QString::fromUtf8(line); sound(name))
            c.files.append(name);
    }
    return c;
}

void removeFiles(const QString& folder, const QStringList& files) {
    QSet<QString> seen;
    for (const QString& file : files) {
        if (seen.contains(file))
            continue;
        seen.insert(file);
        struct stat st {};
        const QByteArray path = native(folder + file);
        // Only what the batch made: a regular file, never a link or a folder put there since.
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(path.constData());
    }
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
        removeFiles(folder, c.files);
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
    interrupts::armBatch(m_fd, native(m_folder), native(pathIn(m_folder)));
}

Writer::~Writer() {
    if (m_fd >= 0)
        rollback();
}

bool Writer::add(const QString& relative) {
    if (m_fd < 0 || !sound(relative)) {
        errno = EINVAL;
        return false;
    }
    // Written before the file is made, not synced: a kill keeps what was written, and a power cut loses the
    // file's name and its unsynced bytes alike.
    if (!systemfile::writeAll(m_fd, relative.toUtf8() + '\n'))
        return false;
    m_added.append(relative);
    return true;
}

void Writer::forget(const QString& relative) {
    m_added.removeAll(relative);
}

void Writer::sync() {
    // The file system commits its journal once for all the syncs that wait on it together: the originals synced
    // from a few threads at once cost a handful of journal commits rather than one each.
    const qsizetype count = m_added.size();
    std::vector<QByteArray> paths;
    paths.reserve(std::size_t(count));
    QSet<QString> folders;
    for (const QString& relative : std::as_const(m_added)) {
        paths.push_back(native(m_folder + relative));
        folders.insert(QFileInfo(m_folder + relative).absolutePath());
    }
    std::atomic<std::size_t> next{0};
    std::mutex failureMutex;
    int failedErrno = 0;
    std::size_t failedAt = 0;
    const auto syncSome = [&] {
        for (std::size_t i = next++; i < paths.size(); i = next++) {
            const int fd = systemfile::openNoLink(paths[i], O_RDONLY);
            if (fd >= 0 && systemfile::syncData(fd)) {
                ::close(fd);
                continue;
            }
            const int cause = errno;
            if (fd >= 0)
                ::close(fd);
            const std::lock_guard lock(failureMutex);
            if (failedErrno == 0) {
                failedErrno = cause;
                failedAt = i;
            }
        }
    };
    std::vector<std::thread> helpers;
    for (qsizetype h = 1; h < std::min<qsizetype>(kSyncThreads, count); ++h)
        helpers.emplace_back(syncSome);
    syncSome();
    for (std::thread& t : helpers)
        t.join();
    if (failedErrno != 0) {
        errno = failedErrno;
        fail("sync", m_folder + m_added.at(qsizetype(failedAt)));
    }
    for (const QString& folder : std::as_const(folders))
        if (!systemfile::syncFolder(folder))
            fail("sync", folder);
    if (!systemfile::syncData(m_fd))
        fail("sync", pathIn(m_folder));
}

void Writer::markCommitted() {
    interrupts::batchCommitting();
    if (!systemfile::writeAll(m_fd, QByteArray(kCommitted) + '\n') || !systemfile::syncData(m_fd))
        fail("batch journal", pathIn(m_folder));
}

void Writer::finish() {
    interrupts::disarmBatch();
    const bool removed = ::unlink(native(pathIn(m_folder)).constData()) == 0;
    const int cause = errno;
    ::close(m_fd);
    m_fd = -1;
    m_added.clear();
    errno = cause;
    if (!removed || !systemfile::syncFolder(m_folder))
        fail("batch journal", pathIn(m_folder));
}

void Writer::abandon() {
    interrupts::disarmBatch();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_added.clear();
}

void Writer::rollback() {
    interrupts::disarmBatch();
    if (m_fd < 0)
        return;
    removeFiles(m_folder, m_added);
    ::unlink(native(pathIn(m_folder)).constData());
    ::close(m_fd);
    m_fd = -1;
    m_added.clear();
    (void)systemfile::syncFolder(m_folder);
}

} // namespace tallivo::batchjournal
