/*
 * Maps stored attachment names to files in the program's attachment folder and writes them there.
 * Every path goes through bareName, which keeps only what follows the last slash or backslash.
 * store and storeBytes replace a file in one step through OutputFile. storeOriginal never
 * replaces: it picks the first numbered name that is free or already holds the same bytes, and
 * names it in the batch journal before creating it. Card folders of clients and suppliers are made
 * on demand with their parents.
 */
#include "core/attachments/Attachments.h"

#include "core/base/InputFile.h"
#include "core/base/OutputFile.h"
#include "core/base/SystemFile.h"
#include "core/base/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallivo::attachments {

QString folderPath(const ProgramFolder& folder) {
    return folder.file(QLatin1String(batchjournal::kFilesFolder) + QLatin1Char('/'));
}

QString bareName(const QString& stored) {
    QString name = trimmed(stored);
    // Both separators are searched because a record may hold either. With neither, cut is -1 and
    // the whole name is kept. Example: "..\..\x.exe" gives "x.exe".
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = trimmed(name.mid(cut + 1));
    // "." and ".." name folders, not files.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

QString ensureFolder(const ProgramFolder& folder) {
    const QString path = folderPath(folder);
    struct stat st {};
    // Checked with lstat without the trailing separator, so a link at the name is seen as a link
    // rather than followed.
    if (::lstat(QFile::encodeName(path.chopped(1)).constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return path;
        throw OutputError(path.chopped(1), OutputCause::SymbolicLink,
                          QStringLiteral("Attenzione: %1 nella cartella del programma non è una cartella (un "
                                         "collegamento o un file): per sicurezza i documenti allegati non vi vengono "
                                         "scritti. Rimuoverlo e riprovare.")
                              .arg(QLatin1String(batchjournal::kFilesFolder)));
    }
    // With errno at zero, EACCES is given as the cause.
    if (!QDir().mkpath(path))
        throw OutputError(path, outputCause(errno ? errno : EACCES));
    return path;
}

QString filePath(const ProgramFolder& folder, const QString& name) {
    return folderPath(folder) + bareName(name);
}

bool isStored(const ProgramFolder& folder, const QString& name) {
    const QString bare = bareName(name);
    // An empty bare name is never looked up, so the folder itself is not taken for a stored file.
    return !bare.isEmpty() && QFileInfo::exists(filePath(folder, bare));
}

bool store(const ProgramFolder& folder, const QString& source, Durability durability) {
    // Only the source's file name is kept; an empty one means no copy at all.
    const QString name = bareName(QFileInfo(source).fileName());
    if (name.isEmpty())
        return false;
    OpenedInput input = openInput(source);
    if (input.status != InputStatus::Ok)
        return false;
    try {
        ensureFolder(folder);
    } catch (const OutputError&) {
        return false;
    }
    const QString target = filePath(folder, name);
    // When source and target resolve to the same path, the file counts as stored and is not copied
    // onto itself.
    if (QFileInfo::exists(target) && QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return true; // already the stored file
    folder.beforeWrite();
    // Copied beside the stored file, then renamed over it: the stored file is replaced in one step, or
    // stays as it was; a symbolic link at its name is refused, never written through.
    try {
        OutputFile copy(target, durability);
        QIODevice& out = copy.open();
        QByteArray chunk;
        // Read in 64 KiB chunks until read gives an empty one; a write that takes fewer bytes than
        // the chunk calls abandon.
        while (!(chunk = input.file->read(1 << 16)).isEmpty())
            if (out.write(chunk) != chunk.size())
                copy.abandon();
        // A read error also ends the loop with an empty chunk; it is told apart here, and the copy
        // is left uncommitted.
        if (input.file->error() != QFileDevice::NoError)
            return false;
        copy.commit();
        return true;
    } catch (const OutputError&) {
        return false;
    }
}

bool storeBytes(const ProgramFolder& folder, const QString& name, const QByteArray& bytes, Durability durability,
                bool* replaced) {
    const QString bare = bareName(name);
    if (bare.isEmpty())
        return false;
    folder.beforeWrite();
    try {
        ensureFolder(folder);
        OutputFile copy(filePath(folder, bare), durability);
        if (copy.open().write(bytes) != bytes.size())
            copy.abandon();
        if (replaced)
            *replaced = copy.replacing();
        copy.commit();
        return true;
    } catch (const OutputError&) {
        return false;
    }
}

QString numberedName(const QString& name, int n) {
    if (n <= 1)
        return name;
    // ".xml" is searched first, case-insensitively, so the number goes before it even with a
    // further extension.
    qsizetype at = name.lastIndexOf(QLatin1String(".xml"), -1, Qt::CaseInsensitive);
    // A match at 0 means the name starts there, so the last dot is tried, then the end. Example:
    // "README" with 3 gives "README_3".
    if (at <= 0)
        at = name.lastIndexOf(QLatin1Char('.'));
    if (at <= 0)
        at = name.size();
    return name.left(at) + QStringLiteral("_%1").arg(n) + name.mid(at);
}

namespace {

// Whether the file at `path` is a regular file holding exactly `bytes`; never through a link.
bool holds(const QByteArray& path, const QByteArray& bytes) {
    const int fd = systemfile::openRegular(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    // The size is compared first, so only a file of the same length is read; a short pread counts
    // as different.
    bool same = ::fstat(fd, &st) == 0 && st.st_size == bytes.size();
    if (same) {
        QByteArray stored(bytes.size(), Qt::Uninitialized);
        same = ::pread(fd, stored.data(), size_t(stored.size()), 0) == stored.size() && stored == bytes;
    }
    ::close(fd);
    return same;
}

} // namespace

std::optional<StoredOriginal> storeOriginal(const ProgramFolder& folder, const QString& name, const QByteArray& bytes,
                                            batchjournal::Writer& journal) {
    const QString bare = bareName(name);
    if (bare.isEmpty()) {
        errno = EINVAL;
        return std::nullopt;
    }
    QString dir;
    try {
        dir = ensureFolder(folder);
    } catch (const OutputError& e) {
        errno = e.cause() == OutputCause::SymbolicLink ? ELOOP : EACCES;
        return std::nullopt;
    }
    // With every name up to the thousandth taken, EEXIST is given.
    constexpr int kMostNames = 1000;
    for (int n = 1; n <= kMostNames; ++n) {
        const QString candidate = numberedName(bare, n);
        const QByteArray path = QFile::encodeName(dir + candidate);
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0) {
            // Anything standing at the name goes through holds, which accepts only a regular file
            // with the same bytes; anything else is skipped.
            if (holds(path, bytes))
                return StoredOriginal{candidate, false};
            continue; // someone else's: never touched
        }
        // Named in the journal before the file exists, so a batch that dies after creating it can
        // find it. forget drops the entry on each failure below.
        if (!journal.add(candidate))
            return std::nullopt;
        // O_EXCL fails when the name was taken after the lstat, so no one else's file is written
        // into.
        const int fd = systemfile::openNoLink(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            journal.forget(candidate);
            if (errno == EEXIST)
                continue; // made by someone else since we looked
            return std::nullopt;
        }
        const bool written = systemfile::writeAll(fd, bytes);
        // errno is saved before close and unlink can change it, and given back to the caller.
        const int cause = errno;
        // Its writing starts now, a little at a time beside the import: the batch's sync before its commit point
        // then finds it on disk, where a sync of each file alone would wait for the disk once a file.
        if (written)
            (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        ::close(fd);
        // A partial file is unlinked so that no torn original stays under the name.
        if (!written) {
            ::unlink(path.constData());
            journal.forget(candidate);
            errno = cause;
            return std::nullopt;
        }
        return StoredOriginal{candidate, true};
    }
    errno = EEXIST;
    return std::nullopt;
}

QString cardFolderPath(const ProgramFolder& folder, ArchiveKind kind, const QString& number) {
    // Only Clienti gets "Cliente_"; every other kind gets "Fornitore_".
    return folder.file((kind == ArchiveKind::Clienti ? QStringLiteral("Cliente_") : QStringLiteral("Fornitore_")) +
                       trimmed(number));
}

void ensureCardFolder(const QString& path) {
    if (QFileInfo(path).isDir())
        return;
    // Cleared so that a failure that sets no errno is reported as EACCES rather than a stale
    // cause.
    errno = 0;
    if (!QDir().mkpath(path)) {
        const OutputCause cause = outputCause(errno ? errno : EACCES);
        throw OutputError(path, cause,
                          QStringLiteral("Attenzione: impossibile creare la cartella \"%1\": %2.")
                              .arg(QFileInfo(path).fileName(), causeText(cause)));
    }
}

} // namespace tallivo::attachments
