/*
 * Chooses and prepares the folder where the program keeps its data. chooseProgramFolder takes the
 * first usable place in order: the command-line option, TALLIVO_DIR, the executable's folder when
 * it is outside the system folders and writable, XDG_DATA_HOME, then HOME. A second overload reads
 * those values from the environment and tests writability with access(). prepareProgramFolder
 * creates the chosen folder and copies in the files it lacks from the shared data folder.
 */
#include "core/shell/Installation.h"

#include "core/shell/PasswordStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace tallivo {

bool isSystemFolder(const QString& dir) {
    // Cleaning the absolute path lets relative or "/usr/../usr" forms compare correctly. The
    // trailing slash in the prefix test keeps "/optional" from matching "/opt".
    const QString clean = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    for (const char* system : {"/usr", "/bin", "/sbin", "/lib", "/lib64", "/opt", "/etc", "/snap"})
        if (clean == QLatin1String(system) || clean.startsWith(QLatin1String(system) + QLatin1Char('/')))
            return true;
    return false;
}

std::optional<QString> chooseProgramFolder(const FolderInputs& in,
                                           const std::function<bool(const QString&)>& writable) {
    // The option and the variable are taken as given, with no system-folder or writability test.
    if (!in.dirOption.isEmpty())
        return in.dirOption;
    if (!in.envDir.isEmpty())
        return in.envDir;
    if (!isSystemFolder(in.exeDir) && writable(in.exeDir))
        return in.exeDir;
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules require.
    if (QDir::isAbsolutePath(in.xdgDataHome))
        return QDir(in.xdgDataHome).filePath(QStringLiteral("Tallivo"));
    if (!QDir::isAbsolutePath(in.home))
        return std::nullopt;
    return QDir(in.home).filePath(QStringLiteral(".local/share/Tallivo"));
}

std::optional<QString> chooseProgramFolder(const QString& dirOption, const QString& exeDir) {
    const FolderInputs in{dirOption, qEnvironmentVariable("TALLIVO_DIR"), exeDir, qEnvironmentVariable("XDG_DATA_HOME"),
                          qEnvironmentVariable("HOME")};
    return chooseProgramFolder(
        in, [](const QString& dir) { return ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0; });
}

QString sharedDataFolder(const QString& exeDir) {
    // With the executable in /usr/bin this gives /usr/share/tallivo.
    return QDir::cleanPath(exeDir + QStringLiteral("/../share/tallivo"));
}

bool prepareProgramFolder(const QString& dir, const QString& sharedDir) {
    // mkpath also creates any missing parent folders.
    if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir))
        return false;
    for (const QString& name : {kPasswordStoreName, QStringLiteral("Guida.pdf")}) {
        const QString target = QDir(dir).filePath(name);
        const QString source = QDir(sharedDir).filePath(name);
        // Never over a file the user has: a changed password survives every start.
        if (!QFileInfo::exists(target) && QFileInfo::exists(source))
            QFile::copy(source, target);
    }
    return true;
}

} // namespace tallivo
