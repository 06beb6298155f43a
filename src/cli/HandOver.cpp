#include "cli/HandOver.h"

#include "cli/Cli.h"
#include "core/base/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tallivo::cli {

QStringList pagesProgramPlaces(const QString& folder) {
    return {QDir(folder).filePath(kPagesProgram),
            QDir::cleanPath(folder + QStringLiteral("/../libexec/tallivo/")) + QLatin1Char('/') + kPagesProgram};
}

int handOver(int argc, char** argv) {
    // The executable itself, not the name it was started by (a link, a name found on the PATH).
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self);
    // A path that fills the buffer may have been cut.
    if (length <= 0 || length >= ssize_t(sizeof self)) {
        qCWarning(lcProgram) << "/proc/self/exe:" << (length < 0 ? std::strerror(errno) : "path too long");
        err(QStringLiteral("Attenzione: impossibile trovare %1, il programma che scrive le pagine: la posizione di "
                           "tallivo-cli non si legge.\n")
                .arg(kPagesProgram));
        return kFileError;
    }
    self[length] = '\0';
    const QStringList places = pagesProgramPlaces(QFileInfo(QFile::decodeName(self)).absolutePath());
    for (const QString& place : places) {
        const QByteArray path = QFile::encodeName(place);
        struct stat st;
        if (::stat(path.constData(), &st) != 0)
            continue;
        // Its first argument names tallivo-cli by its full path: the folders are chosen from where that stands.
        std::vector<char*> args(argv, argv + argc);
        args.front() = self;
        args.push_back(nullptr);
        ::execv(path.constData(), args.data());
        qCWarning(lcProgram) << "execv" << place << std::strerror(errno);
        err(QStringLiteral("Attenzione: impossibile avviare \"%1\", il programma che scrive le pagine.\n")
                .arg(QDir::toNativeSeparators(place)));
        return kFileError;
    }
    err(QStringLiteral("Attenzione: manca %1, il programma che scrive le pagine: non è né in \"%2\" né in \"%3\".\n")
            .arg(kPagesProgram, QDir::toNativeSeparators(QFileInfo(places.at(0)).absolutePath()),
                 QDir::toNativeSeparators(QFileInfo(places.at(1)).absolutePath())));
    return kFileError;
}

} // namespace tallivo::cli
