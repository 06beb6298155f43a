#include "core/archive/RecordFile.h"

#include "core/archive/Archive.h"
#include "core/archive/ArchiveError.h"
#include "core/archive/BatchJournal.h"
#include "core/archive/Journal.h"
#include "core/archive/RestoreJournal.h"
#include "core/base/Hold.h"
#include "core/base/Interrupts.h"
#include "core/base/Log.h"
#include "core/base/SystemFile.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tallivo {
namespace {

constexpr qint64 kBlockBytes = 1 << 20;
// A read that does not follow the last one (a card looked up by number) reads this much; each read that follows on
// reads twice as much, up to the block: one record costs no megabyte, and a pass over the archive few reads.
constexpr qint64 kFirstReadBytes = 64 << 10;
constexpr qint64 kPageBytes = 4096;
constexpr int kCacheLine = 64;
// How many records ahead the fields a pass looks at are asked for: enough to cover the memory's latency
// while the records before them are processed.
constexpr qint64 kRecordsAhead = 4;
// Below this a plain read costs less than making views; past it a view covers this much of the file.
constexpr qint64 kSmallestViewed = 8 << 20;
constexpr qint64 kViewBytes = 8 << 20;
// Views start on a boundary of 2 MB of the file, where the system maps its larger pages whole.
constexpr qint64 kViewAlignment = 2 << 20;
static_assert(kViewBytes % kViewAlignment == 0 && kViewAlignment % kPageBytes == 0);
static_assert(kBlockBytes % kPageBytes == 0);

} // namespace

void RecordFile::AlignedDelete::operator()(char* p) const {
    ::operator delete[](p, std::align_val_t(kPageBytes));
}

char* RecordFile::block() {
    if (!m_block)
        m_block.reset(static_cast<char*>(::operator new[](size_t(kBlockBytes), std::align_val_t(kPageBytes))));
    return m_block.get();
}

RecordFile::RecordFile(QString path, int recordSize) : m_path(std::move(path)), m_recordSize(recordSize) {}

RecordFile::~RecordFile() {
    if (m_fd < 0)
        return;
    // An action that failed half-way still undoes its append and releases its handle and its lock.
    if (m_appendFrom >= 0) {
        try {
            rollbackAppend();
        } catch (const ArchiveError&) {
            // The journal stays and the next access cuts the file back; the handle the signal handler
            // would use is about to close.
            interrupts::disarmAppend(m_armedSlot);
        }
    }
    if (m_fd >= 0)
        ::close(m_fd);
}

QString RecordFile::fileName() const {
    return m_path.mid(m_path.lastIndexOf(QLatin1Char('/')) + 1);
}

void RecordFile::fail(const char* step) const {
    const int cause = errno;
    throw ArchiveError(QStringLiteral("%1 %2: %3 (errno %4)")
                           .arg(QLatin1String(step), m_path, QString::fromLocal8Bit(std::strerror(cause)))
                           .arg(cause),
                       ArchiveError::causeOf(cause), fileName());
}

void RecordFile::failBusy() const {
    throw ArchiveError(QStringLiteral("lock %1: in uso da un'altra copia").arg(m_path), ArchiveError::Cause::Busy);
}

void RecordFile::failNotRegular(const QString& path) const {
    throw ArchiveError(QStringLiteral("%1: non è un file normale").arg(path), ArchiveError::Cause::NotRegular,
                       path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

namespace {

// Settles a journal left in the folder; false when what stands at its name is no journal (a link, a FIFO, a folder
// someone put there): a reading goes on past it, saying so in the log, and a write is refused naming it.
bool settledJournal(Access access, const std::function<void()>& settle) {
    try {
        settle();
        return true;
    } catch (const ArchiveError& e) {
        if (e.cause() != ArchiveError::Cause::NotRegular || access == Access::Write)
            throw;
        qCWarning(lcArchive).noquote() << e.userText();
        return false;
    }
}

} // namespace

void RecordFile::open(Access access, std::chrono::milliseconds lockWait) {
    const QString folder = m_path.left(m_path.lastIndexOf(QLatin1Char('/')) + 1);
    m_appendFrom = -1;
    m_access = access;
    m_count = m_position = 0;
    dropStretch();
    m_ahead.clear();
    for (int attempt = 1;; ++attempt) {
        openDescriptor(access);
        if (m_absent)
            return;
        hold::at("open");
        lock(access, lockWait);
        // A restore that died half-way is completed before anything is read or written: the folder then holds
        // every archive of the backup, never some of them.
        if (restorejournal::pending(folder) &&
            settledJournal(access, [&] { restorejournal::complete(folder, lockWait); })) {
            closeDescriptor();
            continue;
        }
        // A batch that died is undone, or finished when it got past its commit point, across all its archives.
        if (batchjournal::pending(folder) && settledJournal(access, [&] {
                QStringList archives;
                for (ArchiveKind kind :
                     {ArchiveKind::Clienti, ArchiveKind::Fornitori, ArchiveKind::Incassi, ArchiveKind::Pagamenti})
                    archives.append(folder + archiveInfo(kind).fileName);
                batchjournal::settle(folder, archives, lockWait);
            })) {
            closeDescriptor();
            continue;
        }
        // A restore renames its copies over the archives: the file we locked may no longer be the archive.
        if (atItsName())
            break;
        closeDescriptor();
        if (attempt == 10) {
            errno = ESTALE;
            fail("open");
        }
    }
    // The copies of a restore that died while making them.
    if (restorejournal::preparing(folder))
        restorejournal::sweepPreparation(folder);
    m_count = fileSize() / m_recordSize;
    if (journal::exists(m_path))
        settleJournal(access);
}

void RecordFile::openDescriptor(Access access) {
    const QByteArray native = m_path.toLocal8Bit();
    // Never through a link: in a shared folder anyone could plant one that points anywhere on the disk. Not
    // blocking, so that a FIFO planted at the name is refused rather than waited on.
    m_fd = systemfile::openRegular(native, O_RDWR | O_CREAT | O_NONBLOCK, 0666);
    m_absent = false;
    if (m_fd < 0 && access == Access::Read && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        // A folder or file that may only be read (a backup disk, a read-only share) is read as it is, and an
        // archive missing there holds no record.
        m_fd = systemfile::openRegular(native, O_RDONLY | O_NONBLOCK);
        if (m_fd < 0 && errno == ENOENT) {
            m_absent = true;
            return;
        }
    }
    if (m_fd < 0) {
        if (errno == ELOOP || errno == EISDIR)
            failNotRegular(m_path);
        fail("open");
    }
}

bool RecordFile::atItsName() const {
    struct stat opened {
    }, named{};
    return ::fstat(m_fd, &opened) == 0 && ::lstat(m_path.toLocal8Bit().constData(), &named) == 0 &&
           opened.st_ino == named.st_ino && opened.st_dev == named.st_dev;
}

void RecordFile::closeDescriptor() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

qint64 RecordFile::fileSize() const {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        fail("count");
    return qint64(st.st_size);
}

bool RecordFile::tryLock(short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    return ::fcntl(m_fd, F_OFD_SETLK, &fl) == 0;
}

void RecordFile::settleJournal(Access access) {
    const journal::Found found = journal::inspect(m_path);
    // A folder or a link at the journal's name is nobody's journal: nothing is cut, and the user is told what
    // stands in the way of every write.
    if (!found.regular)
        failNotRegular(journal::pathFor(m_path));
    // A size that is not a whole number of records was never written by an append: cutting there would leave a
    // fragment of a record, and neither was a rewritten record that is not one of the records the journal keeps.
    // Such a journal is unsound, and goes without changing anything.
    const auto recordKept = [&](const journal::Rewrite& r) {
        return r.offset % m_recordSize == 0 && r.old.size() == m_recordSize && r.offset + m_recordSize <= *found.size;
    };
    const bool sound = found.size && *found.size % m_recordSize == 0 && (!found.rewrite || recordKept(*found.rewrite));
    if (!sound)
        qCWarning(lcArchive).noquote() << QStringLiteral("%1: giornale non valido (%2), rimosso senza accorciare "
                                                         "l'archivio")
                                              .arg(journal::pathFor(m_path), found.size
                                                                                 ? QString::number(*found.size)
                                                                                 : QStringLiteral("illeggibile"));
    const qint64 recorded = sound ? *found.size : -1;
    // Whoever wrote the journal no longer holds the lock, or we would not hold ours; a reader that shares
    // the lock with others (or may only read the file) cannot cut the file and only leaves the appended records
    // unread.
    if (access == Access::Read && !tryLock(F_WRLCK)) {
        if (sound)
            m_count = std::min(m_count, recorded / m_recordSize);
        return;
    }
    if (sound && found.rewrite) {
        qCInfo(lcArchive).noquote() << QStringLiteral("%1: scheda %2 riportata com'era")
                                           .arg(m_path)
                                           .arg(found.rewrite->offset / m_recordSize + 1);
        if (!putBack(found.rewrite->offset, found.rewrite->old) || !systemfile::syncData(m_fd))
            fail("recover");
    }
    if (sound && recorded < fileSize()) {
        qCInfo(lcArchive).noquote() << QStringLiteral("%1: importazione interrotta annullata (da %2 a %3 byte)")
                                           .arg(m_path)
                                           .arg(fileSize())
                                           .arg(recorded);
        if (::ftruncate(m_fd, off_t(recorded)) != 0 || !systemfile::syncData(m_fd))
            fail("recover");
    }
    // A journal that cannot go would cut the next plain append away: the access fails instead.
    if (!journal::remove(m_path))
        fail("recover");
    if (access == Access::Read && !tryLock(F_RDLCK))
        fail("lock");
    m_count = fileSize() / m_recordSize;
}

void RecordFile::lock(Access access, std::chrono::milliseconds wait) {
    struct flock fl {};
    fl.l_type = access == Access::Write ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0; // the whole file, however it grows
    // Open-file-description locks: held by this handle alone, so two actions of one process
    // exclude each other as two processes do.
    // A holder usually lets go within milliseconds (one save); one that does not is waited for with a
    // growing pause, so a long wait does not spin.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::chrono::milliseconds pause{2};
    for (;;) {
        if (::fcntl(m_fd, F_OFD_SETLK, &fl) == 0)
            return;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
            fail("lock");
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            failBusy();
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(200));
    }
}

qint64 RecordFile::count() {
    if (m_absent)
        return 0;
    if (m_fd < 0) {
        errno = EBADF;
        fail("count");
    }
    return m_count;
}

void RecordFile::seek(qint64 index) {
    // Positions run from the first record to the append place. A card still showing a number the
    // archive no longer reaches (an older copy put back meanwhile) must not write past the end,
    // which would leave a gap of empty records.
    if ((m_fd < 0 && !m_absent) || index < 0 || index > count()) {
        errno = EINVAL;
        fail("seek");
    }
    m_position = index;
}

const char* RecordFile::current() {
    // Nothing past the counted records is read: a torn tail, or records a journal says to undo.
    if (m_position >= m_count) {
        errno = ENODATA;
        fail("read");
    }
    if (m_view && m_view->cut())
        closeView(); // fails: the file was cut short under the view
    if (m_position < m_stretchFirst || m_position >= m_stretchFirst + m_stretchCount)
        fillStretch();
    const char* at = m_stretch + (m_position * m_recordSize - m_stretchOffset);
    if (m_position + kRecordsAhead < m_stretchFirst + m_stretchCount)
        readAhead(at + kRecordsAhead * m_recordSize);
    return at;
}

void RecordFile::fillStretch() {
    closeView();
    const qint64 from = m_position * m_recordSize, end = m_count * m_recordSize;
    qint64 offset = from & ~(kViewAlignment - 1), available = std::min(kViewBytes, end - offset);
    if (m_viewing)
        m_view = MappedRegion::map(m_fd, offset, available);
    if (m_view) {
        m_stretch = m_view->data();
    } else {
        m_viewing = false; // no view to be had: the plain reads go on
        offset = from & ~(kPageBytes - 1);
        const bool following = m_stretchCount > 0 && m_position == m_stretchFirst + m_stretchCount;
        m_readBytes = following ? std::min(2 * m_readBytes, kBlockBytes) : kFirstReadBytes;
        const qint64 wanted =
            std::max(m_readBytes, ((from - offset + m_recordSize) + kPageBytes - 1) & ~(kPageBytes - 1));
        const ssize_t got = ::pread(m_fd, block(), size_t(std::min(wanted, end - offset)), off_t(offset));
        if (got < 0)
            fail("read");
        m_stretch = m_block.get();
        available = got;
    }
    m_stretchOffset = offset;
    m_stretchFirst = m_position;
    m_stretchCount =
        std::min<qint64>(std::max<qint64>(0, offset + available - from) / m_recordSize, m_count - m_position);
    if (m_stretchCount == 0) {
        errno = ENODATA;
        fail("read");
    }
}

void RecordFile::closeView() {
    const bool cut = m_view && m_view->cut();
    m_view.reset();
    m_stretchCount = 0;
    if (cut) {
        // A file cut short under the view (by a program that ignores the lock) read as zeros from there.
        m_viewing = false;
        errno = EIO;
        fail("read");
    }
}

void RecordFile::dropStretch() {
    m_viewing = false;
    m_view.reset();
    m_stretchCount = 0;
}

void RecordFile::readAhead(const char* record) const {
    for (const int offset : m_ahead)
        __builtin_prefetch(record + offset);
}

void RecordFile::lookAhead(const RecordLayout& layout, const std::vector<int>& fields) {
    std::vector<std::pair<int, int>> spans; // [from, to) of each field: its length byte and its room
    for (const int f : fields)
        if (f >= 0 && f < layout.fieldCount())
            spans.emplace_back(layout.offset(f), layout.offset(f) + 1 + layout.capacity(f));
    std::sort(spans.begin(), spans.end());
    m_ahead.clear();
    for (std::size_t i = 0; i < spans.size();) {
        auto [from, to] = spans[i];
        for (++i; i < spans.size() && spans[i].first <= to; ++i)
            to = std::max(to, spans[i].second);
        // A record starts anywhere within a cache line: a step of a line from the first byte, and the last.
        for (int at = from; at < to; at += kCacheLine)
            m_ahead.push_back(at);
        m_ahead.push_back(to - 1);
    }
    // Under the shared lock nobody of ours changes the length: the views cover every record to be read.
    m_viewing = m_access == Access::Read && m_count * m_recordSize >= kSmallestViewed && MappedRegion::suits(m_fd);
}

void RecordFile::read(Record& record) {
    if (m_fd < 0 || record.layout().size() != m_recordSize) {
        errno = EBADF;
        fail("read");
    }
    std::memcpy(record.bytes().data(), current(), size_t(m_recordSize));
    ++m_position;
}

void RecordFile::readTransient(Record& record) {
    if (m_fd < 0 || record.layout().size() != m_recordSize) {
        errno = EBADF;
        fail("read");
    }
    record.bytes() = QByteArray::fromRawData(current(), m_recordSize);
    ++m_position;
}

void RecordFile::write(const Record& record) {
    if (m_fd < 0 || record.layout().size() != m_recordSize) {
        errno = EBADF;
        fail("write");
    }
    dropStretch();
    // A short write is followed by another of the rest, which either lands or says why it cannot (a full
    // disk, a file-size limit).
    const char* bytes = record.bytes().constData();
    qint64 done = 0;
    while (done < m_recordSize) {
        const ssize_t n =
            ::pwrite(m_fd, bytes + done, size_t(m_recordSize - done), off_t(m_position * m_recordSize + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int cause = n == 0 ? ENOSPC : errno;
            // A short append must not leave part of a record at the end.
            if (done > 0 && m_position >= m_count)
                (void)::ftruncate(m_fd, off_t(m_count * m_recordSize));
            errno = cause;
            fail("write");
        }
        done += n;
    }
    ++m_position;
    m_count = std::max(m_count, m_position);
    if (m_appendFrom >= 0) {
        m_unsynced = true;
        hold::at("append");
    }
}

void RecordFile::truncate(qint64 count) {
    if (m_fd < 0 || count < 0 || count > m_count) {
        errno = EINVAL;
        fail("truncate");
    }
    dropStretch();
    if (::ftruncate(m_fd, off_t(count * m_recordSize)) != 0)
        fail("truncate");
    m_count = count;
    m_position = std::min(m_position, count);
}

void RecordFile::beginAppend(std::optional<qint64> rewriting, Durability durability) {
    if (m_fd < 0 || m_appendFrom >= 0) {
        errno = EINVAL;
        fail("journal");
    }
    std::optional<journal::Rewrite> rewrite;
    if (rewriting)
        rewrite = journal::Rewrite{*rewriting * m_recordSize, oldBytes(*rewriting)};
    // One journal, written once, for the append and the record it rewrites.
    if (!journal::write(m_path, m_count * m_recordSize, rewrite, durability))
        fail("journal");
    m_appendFrom = m_count;
    m_unsynced = false;
    m_armedSlot = interrupts::armAppend(m_fd, m_count * m_recordSize, QFile::encodeName(journal::pathFor(m_path)));
    if (rewrite)
        keepRewrite(*rewrite);
}

QByteArray RecordFile::oldBytes(qint64 index) {
    if (index < 0 || index >= m_count) {
        errno = EINVAL;
        fail("journal");
    }
    QByteArray old(m_recordSize, Qt::Uninitialized);
    for (qint64 got = 0; got < m_recordSize;) {
        const ssize_t n =
            ::pread(m_fd, old.data() + got, size_t(m_recordSize - got), off_t(index * m_recordSize + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENODATA;
            fail("journal");
        }
        got += n;
    }
    return old;
}

void RecordFile::keepRewrite(const journal::Rewrite& rewrite) {
    m_rewriteAt = rewrite.offset;
    m_rewriteOld = rewrite.old;
    interrupts::appendRewrite(m_armedSlot, rewrite.offset, rewrite.old);
}

void RecordFile::journalRewrite(qint64 index, Durability durability) {
    if (m_fd < 0 || m_appendFrom < 0 || m_rewriteAt >= 0 || index < 0 || index >= m_count) {
        errno = EINVAL;
        fail("journal");
    }
    if (index >= m_appendFrom)
        return; // cut away with the append
    const journal::Rewrite rewrite{index * m_recordSize, oldBytes(index)};
    if (!journal::write(m_path, m_appendFrom * m_recordSize, rewrite, durability))
        fail("journal");
    keepRewrite(rewrite);
}

bool RecordFile::putBack(qint64 offset, const QByteArray& old) {
    dropStretch();
    QByteArray scratch(old.size(), Qt::Uninitialized);
    return systemfile::putBack(m_fd, off_t(offset), old.constData(), std::size_t(old.size()), scratch.data());
}

void RecordFile::syncAppend() {
    if (m_appendFrom >= 0 && !systemfile::syncData(m_fd))
        fail("sync");
    m_unsynced = false;
}

void RecordFile::leaveAppendToJournal() {
    interrupts::disarmAppend(m_armedSlot);
    m_armedSlot = -1;
    m_appendFrom = -1;
    m_rewriteAt = -1;
}

void RecordFile::commitAppend() {
    if (m_appendFrom < 0)
        return;
    interrupts::appendCommitting(m_armedSlot);
    // The records reach the disk before the journal goes: a power cut in between undoes the whole append.
    if (m_unsynced && !systemfile::syncData(m_fd))
        fail("sync");
    if (!journal::remove(m_path))
        fail("journal");
    interrupts::disarmAppend(m_armedSlot);
    m_armedSlot = -1;
    m_appendFrom = -1;
    m_rewriteAt = -1;
}

void RecordFile::rollbackAppend() {
    if (m_appendFrom < 0)
        return;
    if (m_rewriteAt >= 0 && !putBack(m_rewriteAt, m_rewriteOld))
        fail("journal"); // the journal stays, for the next access to put the record back
    truncate(m_appendFrom);
    if (!systemfile::syncData(m_fd) || !journal::remove(m_path))
        fail("journal");
    interrupts::disarmAppend(m_armedSlot);
    m_armedSlot = -1;
    m_appendFrom = -1;
    m_rewriteAt = -1;
}

void RecordFile::copyRecords(const std::function<bool(const char*, qint64)>& sink) {
    if (m_fd < 0) {
        errno = EBADF;
        fail("copy");
    }
    char* buffer = block();
    m_stretchCount = 0; // the block no longer holds what the reads last read
    for (qint64 at = 0, end = m_count * m_recordSize; at < end;) {
        const ssize_t got = ::pread(m_fd, buffer, size_t(std::min(kBlockBytes, end - at)), off_t(at));
        if (got <= 0) {
            if (got == 0)
                errno = ENODATA;
            fail("copy");
        }
        if (!sink(buffer, got)) {
            errno = EIO;
            fail("copy");
        }
        at += got;
    }
}

void RecordFile::replaceRecords(QIODevice& source) {
    dropStretch();
    if (m_fd < 0 || ::ftruncate(m_fd, 0) != 0)
        fail("restore");
    qint64 at = 0;
    for (;;) {
        const QByteArray bytes = source.read(kBlockBytes);
        if (bytes.isEmpty())
            break;
        if (::pwrite(m_fd, bytes.constData(), size_t(bytes.size()), off_t(at)) != bytes.size()) {
            if (errno == 0)
                errno = ENOSPC;
            fail("restore");
        }
        at += bytes.size();
    }
    // Only whole records: a torn tail in the source is left behind.
    m_count = at / m_recordSize;
    if (::ftruncate(m_fd, off_t(m_count * m_recordSize)) != 0 || !systemfile::syncData(m_fd))
        fail("restore");
    m_position = 0;
}

void RecordFile::close() {
    m_absent = false;
    if (m_fd < 0)
        return;
    rollbackAppend(); // an append never committed is undone
    // Records read from a view the file was cut short under were zeros, not the archive.
    const bool cut = m_view && m_view->cut();
    m_view.reset();
    m_viewing = false;
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail("close");
    if (cut) {
        errno = EIO;
        fail("read");
    }
}

} // namespace tallivo
