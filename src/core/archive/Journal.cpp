#include "core/archive/Journal.h"

#include "core/base/SystemFile.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallivo::journal {
namespace {

constexpr char kMagic[] = "tallivo-journal 1\n";
constexpr qint64 kMaxJournalBytes = 256;

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

bool syncFolderOf(const QString& path) {
    return systemfile::syncFolder(QFileInfo(path).absolutePath());
}

} // namespace

QString pathFor(const QString& archivePath) {
    return archivePath + QStringLiteral(".import");
}

bool exists(const QString& archivePath) {
    struct stat st {};
    return ::lstat(native(pathFor(archivePath)).constData(), &st) == 0;
}

Found inspect(const QString& archivePath) {
    Found found;
    const QByteArray path = native(pathFor(archivePath));
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        found.regular = false;
        return found;
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return found;
    char buffer[kMaxJournalBytes + 1];
    ssize_t got = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (got <= 0 || got > kMaxJournalBytes)
        return found;
    const QByteArray text(buffer, got);
    if (!text.startsWith(kMagic) || !text.endsWith('\n'))
        return found;
    bool ok = false;
    const qint64 size = text.mid(qsizetype(sizeof kMagic) - 1).trimmed().toLongLong(&ok);
    if (ok && size >= 0)
        found.size = size;
    return found;
}

bool write(const QString& archivePath, qint64 size) {
    const QByteArray target = native(pathFor(archivePath));
    const QByteArray partial = target + ".tmp";
    ::unlink(partial.constData());
    const int fd = ::open(partial.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written =
        systemfile::writeAll(fd, QByteArray(kMagic) + QByteArray::number(size) + '\n') && ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    if (!written || ::rename(partial.constData(), target.constData()) != 0 || !syncFolderOf(archivePath)) {
        const int cause = written ? errno : saved;
        ::unlink(partial.constData());
        errno = cause;
        return false;
    }
    return true;
}

bool remove(const QString& archivePath) {
    const QByteArray target = native(pathFor(archivePath));
    ::unlink((target + ".tmp").constData());
    if (::unlink(target.constData()) != 0 && errno != ENOENT)
        return false;
    return syncFolderOf(archivePath);
}

} // namespace tallivo::journal
