#include "core/archive/JournalLock.h"

#include "core/archive/ArchiveError.h"
#include "core/base/SystemFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tallivo {

JournalLock::JournalLock(const QString& path, std::chrono::milliseconds wait) {
    const QByteArray native = QFile::encodeName(path);
    const auto notRegular = [&] {
        return ArchiveError(QStringLiteral("%1: non è un file normale").arg(path), ArchiveError::Cause::NotRegular,
                            QFileInfo(path).fileName());
    };
    const int fd = systemfile::openRegular(native, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return; // settled meanwhile
        if (errno == ELOOP)
            throw notRegular();
        const int cause = errno;
        throw ArchiveError(QStringLiteral("open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(cause))),
                           ArchiveError::causeOf(cause));
    }
    struct stat st {};
    (void)::fstat(fd, &st); // what was locked, to be found again at the name
    // The work that wrote it holds its lock while it lives: it is waited for, as an archive's lock is.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            throw ArchiveError(QStringLiteral("%1: lavoro in corso in un'altra copia").arg(path),
                               ArchiveError::Cause::Busy);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Someone else may have settled it while we waited: the name no longer leads to what we locked.
    struct stat now {};
    if (::lstat(native.constData(), &now) != 0 || now.st_ino != st.st_ino || now.st_dev != st.st_dev) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

JournalLock::~JournalLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace tallivo
