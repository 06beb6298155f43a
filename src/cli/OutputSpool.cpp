/*
 * Passes bytes to standard output on a thread of its own: put() queues them in memory up to 4 MiB,
 * then appends every later byte to an unnamed temporary file. writeOut() drains the memory queue
 * first, then the file in 1 MiB pieces, so the bytes keep their order. One mutex and condition
 * variable guard the queue, the file offsets, the done flag and the first failure's errno.
 * Failures surface only through put() returning false and finish() throwing; the destructor just
 * stops and joins the thread.
 */
#include "cli/OutputSpool.h"

#include "cli/Cli.h"
#include "core/base/SystemFile.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace tallivo::cli {
namespace {

constexpr qint64 kMemoryBytes = 4 << 20;
constexpr qint64 kPieceBytes = 1 << 20;

// Counts spills across every spool in the process, so it is atomic rather than guarded by any one
// spool's mutex.
std::atomic<int> g_spills{0};

// A file of no name in the temporary folder: it goes when it is closed, and by the process's end in any case.
int unnamedFile() {
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Falls back to a named file only when the folder cannot take O_TMPFILE; any other failure
    // returns -1 with errno set.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != ENOENT))
        return fd;
    QByteArray name = folder + "/tallivo-cli-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    // Unlinked at once, so the open descriptor is the file's only reference.
    if (fd >= 0)
        ::unlink(name.constData());
    return fd;
}

} // namespace

OutputSpool::OutputSpool() {
    // What out() left in the standard library's buffer goes before what this spool writes.
    if (std::fflush(stdout) != 0)
        m_failure = errno ? errno : EIO;
    m_writer = std::thread([this] { writeOut(); });
}

OutputSpool::~OutputSpool() {
    stop();
    if (m_file >= 0)
        ::close(m_file);
}

int OutputSpool::spills() {
    return g_spills.load();
}

bool OutputSpool::put(QByteArray bytes) {
    std::unique_lock lock(m_mutex);
    if (m_failure)
        return false;
    // Memory is used only until a file exists, so nothing queued later can overtake what already
    // went to the file. For example, with 3 MiB queued a 2 MiB put makes 5 MiB, over the limit:
    // the file opens and takes those 2 MiB.
    if (m_file < 0 && m_memoryBytes + bytes.size() <= kMemoryBytes) {
        m_memoryBytes += bytes.size();
        m_memory.push_back(std::move(bytes));
        m_ready.notify_one();
        return true;
    }
    if (m_file < 0) {
        m_file = unnamedFile();
        if (m_file < 0) {
            // The waiting thread is woken so that it sees the failure and stops.
            m_failure = errno;
            m_ready.notify_one();
            return false;
        }
        ++g_spills;
    }
    const qint64 at = m_fileEnd;
    const int file = m_file;
    // Written beside the thread: it reads only what lies before m_fileEnd.
    lock.unlock();
    const bool written = ::pwrite(file, bytes.constData(), size_t(bytes.size()), off_t(at)) == bytes.size();
    // A short write with errno at 0 is counted as ENOSPC.
    const int cause = errno ? errno : ENOSPC;
    lock.lock();
    // Only the first failure's errno is kept.
    if (!written && !m_failure)
        m_failure = cause;
    if (written)
        m_fileEnd += bytes.size();
    m_ready.notify_one();
    return !m_failure;
}

void OutputSpool::writeOut() {
    QByteArray piece;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_ready.wait(lock, [&] { return m_failure || m_done || !m_memory.empty() || m_fileRead < m_fileEnd; });
        // On failure the thread quits, dropping whatever is still queued.
        if (m_failure)
            return;
        if (!m_memory.empty()) {
            piece = std::move(m_memory.front());
            m_memory.pop_front();
            m_memoryBytes -= piece.size();
        } else if (m_fileRead < m_fileEnd) {
            // For example, 2.5 MiB waiting in the file goes out as pieces of 1, 1 and 0.5 MiB.
            piece.resize(qsizetype(std::min(kPieceBytes, m_fileEnd - m_fileRead)));
            const qint64 at = m_fileRead;
            lock.unlock();
            const bool read = ::pread(m_file, piece.data(), size_t(piece.size()), off_t(at)) == piece.size();
            const int cause = errno ? errno : EIO;
            lock.lock();
            if (!read) {
                m_failure = cause;
                return;
            }
            m_fileRead += piece.size();
        } else {
            return; // done, and every byte out
        }
        lock.unlock();
        // Written with the lock released, so put() can keep queuing while standard output is slow.
        const bool written = systemfile::writeAll(STDOUT_FILENO, piece);
        const int cause = errno ? errno : EIO;
        lock.lock();
        if (!written) {
            m_failure = cause;
            return;
        }
    }
}

// Sets the done flag and joins; the thread still writes everything queued before it exits. A
// second call finds the thread already joined.
void OutputSpool::stop() {
    {
        const std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_ready.notify_one();
    if (m_writer.joinable())
        m_writer.join();
}

void OutputSpool::finish() {
    stop();
    if (m_failure)
        throw StandardOutputError(m_failure);
}

} // namespace tallivo::cli
