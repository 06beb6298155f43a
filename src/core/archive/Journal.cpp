/*
 * Reads, writes and removes the rollback journal beside an archive: a text file of the magic line,
 * the archive's size, and optionally one line with a record's offset and its old bytes in base64.
 * inspect reads only a regular file of exactly that shape and leaves the size unset otherwise, so
 * a half-written journal is never taken for a sound one.
 */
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
// A size, and the old bytes of one record in base64.
constexpr qint64 kMaxJournalBytes = 16 << 10;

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
    // The size, then perhaps the rewritten record's offset and old bytes; anything else leaves the journal unsound.
    const QByteArray body = text->mid(qsizetype(sizeof kMagic) - 1);
    if (body.isEmpty())
        return found;
    // The final newline is dropped before splitting, so a body of "4096\n" gives one line.
    const QList<QByteArray> lines = body.chopped(1).split('\n');
    bool ok = false;
    const qint64 size = lines.value(0).trimmed().toLongLong(&ok);
    if (!ok || size < 0 || lines.size() > 2)
        return found;
    if (lines.size() == 2) {
        const QList<QByteArray> parts = lines[1].split(' ');
        const qint64 offset = parts.value(0).toLongLong(&ok);
        const auto old = QByteArray::fromBase64Encoding(parts.value(1), QByteArray::AbortOnBase64DecodingErrors);
        // Any malformed part returns with the size still unset.
        if (parts.size() != 2 || !ok || offset < 0 || !old || old.decoded.isEmpty())
            return found;
        found.rewrite = Rewrite{offset, old.decoded};
    }
    found.size = size;
    return found;
}

bool write(const QString& archivePath, qint64 size, const std::optional<Rewrite>& rewrite, Durability durability) {
    // A size of 4096 with a rewrite at 2373 gives the magic line, "4096", then "2373 " and the
    // base64 bytes.
    QByteArray text = QByteArray(kMagic) + QByteArray::number(size) + '\n';
    if (rewrite)
        text += QByteArray::number(rewrite->offset) + ' ' + rewrite->old.toBase64() + '\n';
    // The folder is synced unless the durability is Named.
    return systemfile::writeWhole(pathFor(archivePath), text,
                                  {.mode = 0666, .syncFolder = durability != Durability::Named});
}

bool remove(const QString& archivePath) {
    const QByteArray target = native(pathFor(archivePath));
    ::unlink((target + ".tmp").constData());
    // The temporary file's unlink above is ignored; here a journal already gone counts as removed,
    // and any other failure returns false with errno set.
    if (::unlink(target.constData()) != 0 && errno != ENOENT)
        return false;
    return syncFolderOf(archivePath);
}

} // namespace tallivo::journal
