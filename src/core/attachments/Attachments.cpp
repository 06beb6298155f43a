#include "core/attachments/Attachments.h"

#include "core/archive/InputFile.h"
#include "core/archive/OutputFile.h"
#include "core/archive/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace tallivo::attachments {

QString folderPath(const ProgramFolder& folder) {
    return folder.file(QStringLiteral("Documenti_Allegati/"));
}

QString bareName(const QString& stored) {
    QString name = trimmed(stored);
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = trimmed(name.mid(cut + 1));
    // "." and ".." name folders, not files.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

QString filePath(const ProgramFolder& folder, const QString& name) {
    return folderPath(folder) + bareName(name);
}

bool isStored(const ProgramFolder& folder, const QString& name) {
    const QString bare = bareName(name);
    return !bare.isEmpty() && QFileInfo::exists(filePath(folder, bare));
}

bool store(const ProgramFolder& folder, const QString& source, Durability durability) {
    const QString name = bareName(QFileInfo(source).fileName());
    if (name.isEmpty())
        return false;
    OpenedInput input = openInput(source);
    if (input.status != InputStatus::Ok)
        return false;
    if (!QFileInfo(folderPath(folder)).isDir() && !QDir().mkpath(folderPath(folder)))
        return false;
    const QString target = filePath(folder, name);
    if (QFileInfo::exists(target) && QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return true; // already the stored file
    folder.beforeWrite();
    // Copied beside the stored file, then renamed over it: the stored file is replaced in one step, or
    // stays as it was; a symbolic link at its name is refused, never written through.
    try {
        OutputFile copy(target, durability);
        QIODevice& out = copy.open();
        QByteArray chunk;
        while (!(chunk = input.file->read(1 << 16)).isEmpty())
            if (out.write(chunk) != chunk.size())
                copy.abandon();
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
    if (bare.isEmpty() || (!QFileInfo(folderPath(folder)).isDir() && !QDir().mkpath(folderPath(folder))))
        return false;
    folder.beforeWrite();
    try {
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

QString cardFolderPath(const ProgramFolder& folder, ArchiveKind kind, const QString& number) {
    return folder.file((kind == ArchiveKind::Clienti ? QStringLiteral("Cliente_") : QStringLiteral("Fornitore_")) +
                       trimmed(number));
}

void ensureCardFolder(const QString& path) {
    if (QFileInfo(path).isDir())
        return;
    errno = 0;
    if (!QDir().mkpath(path)) {
        const OutputCause cause = outputCause(errno ? errno : EACCES);
        throw OutputError(path, cause,
                          QStringLiteral("Attenzione: impossibile creare la cartella \"%1\": %2.")
                              .arg(QFileInfo(path).fileName(), causeText(cause)));
    }
}

} // namespace tallivo::attachments
