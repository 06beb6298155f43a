#include "core/archive/Journal.h"

#include "core/base/SystemFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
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
    const std::optional<QByteArray> text = systemfile::readHeaded(pathFor(archivePath), kMagic, kMaxJournalBytes);
    if (!text || !text->endsWith('\n'))
        return found;
    bool ok = false;
    const qint64 size = text->mid(qsizetype(sizeof kMagic) - 1).trimmed().toLongLong(&ok);
    if (ok && size >= 0)
        found.size = size;
    return found;
}

bool write(const QString& archivePath, qint64 size) {
    return systemfile::writeWhole(pathFor(archivePath), QByteArray(kMagic) + QByteArray::number(size) + '\n',
                                  {.mode = 0666});
}

bool remove(const QString& archivePath) {
    const QByteArray target = native(pathFor(archivePath));
    ::unlink((target + ".tmp").constData());
    if (::unlink(target.constData()) != 0 && errno != ENOENT)
        return false;
    return syncFolderOf(archivePath);
}

} // namespace tallivo::journal
