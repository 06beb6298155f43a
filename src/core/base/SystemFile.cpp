/*
 * Wraps POSIX calls to open files without following links, read small files that start with a
 * header, write every byte, put old bytes back, sync, and replace a file whole. Failures come back
 * as -1, false or nullopt with errno set, and closeKeepingErrno keeps that errno through the
 * cleanup. writeWhole chains openNoLink, writeAll, syncFile, rename and syncFolder in that order.
 */
#include "core/base/SystemFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallivo::systemfile {
namespace {

// Closes a descriptor without losing the errno of what failed before.
void closeKeepingErrno(int fd) {
    const int cause = errno;
    ::close(fd);
    errno = cause;
}

} // namespace

int openNoLink(const QByteArray& path, int flags, mode_t mode, Links links) {
    // O_CLOEXEC is always added, so the descriptor is not inherited by a program started through
    // exec.
    return ::open(path.constData(), flags | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0), mode);
}

int openRegular(const QByteArray& path, int flags, mode_t mode, Links links) {
    // O_NOCTTY keeps a terminal opened by name from becoming the controlling terminal.
    const int fd = openNoLink(path, flags | O_NONBLOCK | O_NOCTTY, mode, links);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Every kind that is not a regular file is reported as ELOOP, the same cause as a refused
        // link.
        errno = ELOOP;
        return -1;
    }
    // Blocking mode is restored once the open is done, unless the caller asked for O_NONBLOCK.
    if (!(flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int openRegular(const QString& path, int flags, mode_t mode, Links links) {
    return openRegular(QFile::encodeName(path), flags, mode, links);
}

int openFolder(const QByteArray& path, Links links) {
    return openNoLink(path, O_RDONLY | O_DIRECTORY, 0, links);
}

std::optional<QByteArray> readHeaded(int fd, QByteArrayView header, qint64 maxBytes) {
    // As much as the file holds and one byte more, so that a file longer than the cap (or one that grew) is
    // caught rather than cut; never a buffer of the cap's size for a file that is much smaller.
    struct stat st {};
    const qint64 size = ::fstat(fd, &st) == 0 ? qint64(st.st_size) : 0;
    // Example: a 100-byte file with maxBytes 4096 gets a 101-byte buffer, and a read that returns
    // 0 ends the loop at got 100. A file of 4096 bytes or more fills maxBytes + 1 and is refused.
    // When fstat fails, the buffer starts at 1 byte and grows.
    QByteArray text(qsizetype(std::min(size, maxBytes) + 1), Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == text.size()) {
            if (got > maxBytes)
                break;
            // The buffer doubles but never past maxBytes + 1, which is just enough to tell that
            // the cap was exceeded.
            text.resize(qsizetype(std::min<qint64>(maxBytes + 1, 2 * qint64(got))));
        }
        // pread reads at an explicit offset and leaves the descriptor's position untouched.
        const ssize_t n = ::pread(fd, text.data() + got, size_t(text.size() - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += n;
    }
    text.truncate(got);
    if (got > maxBytes || !text.startsWith(header)) {
        errno = EBADMSG;
        return std::nullopt;
    }
    return text;
}

std::optional<QByteArray> readHeaded(const QString& path, QByteArrayView header, qint64 maxBytes) {
    const int fd = openRegular(path, O_RDONLY);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> text = readHeaded(fd, header, maxBytes);
    closeKeepingErrno(fd);
    return text;
}

bool writeAll(int fd, QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

bool putBack(int fd, off_t at, const char* old, std::size_t length, char* scratch) {
    std::size_t got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd, scratch + got, length - got, at + off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // past the end: the rest differs
        got += std::size_t(n);
    }
    std::size_t first = 0;
    // Example: old "ABCDEFGH" over a file holding "ABxyEFGH" gives first 2 and end 4, so only two
    // bytes are written.
    while (first < got && scratch[first] == old[first])
        ++first;
    if (first == length)
        return true;
    std::size_t end = length;
    // The tail is trimmed only when the whole stretch was read; bytes past the end of the file
    // count as different.
    if (got == length)
        while (end > first && scratch[end - 1] == old[end - 1])
            --end;
    for (std::size_t done = first; done < end;) {
        const ssize_t n = ::pwrite(fd, old + done, end - done, at + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

bool syncFile(int fd) {
    return ::fsync(fd) == 0;
}

bool syncData(int fd) {
    return ::fdatasync(fd) == 0;
}

bool syncFolder(const QString& folder) {
    const int dir = openFolder(QFile::encodeName(folder), Links::Follow);
    if (dir < 0)
        return false;
    const bool ok = syncFile(dir);
    closeKeepingErrno(dir);
    return ok;
}

bool rename(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool writeWhole(const QString& path, QByteArrayView bytes, const Whole& how) {
    const QByteArray target = QFile::encodeName(path);
    // The fixed name is unlinked first so that O_EXCL can create it anew.
    const QByteArray partial = target + ".tmp";
    ::unlink(partial.constData());
    const int fd = openNoLink(partial, O_WRONLY | O_CREAT | O_EXCL, how.mode);
    if (fd < 0)
        return false;
    if (how.lockedFd)
        (void)::flock(fd, LOCK_EX | LOCK_NB);
    bool named = false;
    // The && chain stops at the first failing step, and named records whether the rename had
    // already happened.
    const bool done = writeAll(fd, bytes) && syncFile(fd) &&
                      (named = ::rename(partial.constData(), target.constData()) == 0) &&
                      (!how.syncFolder || syncFolder(QFileInfo(path).absolutePath()));
    if (!done) {
        const int cause = errno;
        ::unlink(named && how.unnameWhenUnsynced ? target.constData() : partial.constData());
        ::close(fd);
        errno = cause;
        return false;
    }
    // On success, the still-locked descriptor passes to the caller, who must close it.
    if (how.lockedFd)
        *how.lockedFd = fd;
    else
        ::close(fd);
    return true;
}

} // namespace tallivo::systemfile
