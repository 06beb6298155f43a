#include "core/attachments/Attachments.h"

#include "core/archive/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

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

bool store(const ProgramFolder& folder, const QString& source) {
    const QString name = bareName(QFileInfo(source).fileName());
    if (name.isEmpty() || !QFileInfo(source).isFile())
        return false;
    if (!QDir().mkpath(folderPath(folder)))
        return false;
    const QString target = filePath(folder, name);
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return true; // already the stored file
    // Copied beside the stored file first, then put in its place: a failed copy leaves the stored one whole.
    const QString partial = target + QStringLiteral(".tallivo-copia");
    QFile::remove(partial);
    if (!QFile::copy(source, partial))
        return false;
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(partial);
        return false;
    }
    return QFile::rename(partial, target);
}

QString cardFolderPath(const ProgramFolder& folder, ArchiveKind kind, const QString& number) {
    return folder.file((kind == ArchiveKind::Clienti ? QStringLiteral("Cliente_") : QStringLiteral("Fornitore_")) +
                       trimmed(number));
}

void ensureCardFolder(const QString& path) {
    if (QFileInfo(path).isDir())
        return;
    if (!QDir().mkpath(path))
        throw std::runtime_error(QStringLiteral("Impossibile creare la cartella \"%1\".").arg(path).toStdString());
}

} // namespace tallivo::attachments
