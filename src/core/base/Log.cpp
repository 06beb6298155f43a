#include "core/base/Log.h"

#include "core/base/Hold.h"
#include "core/base/SystemFile.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcArchive, "tallivo.archive")
Q_LOGGING_CATEGORY(lcOutput, "tallivo.output")
Q_LOGGING_CATEGORY(lcBackup, "tallivo.backup")
Q_LOGGING_CATEGORY(lcEinvoice, "tallivo.einvoice")
Q_LOGGING_CATEGORY(lcReport, "tallivo.report")
Q_LOGGING_CATEGORY(lcProgram, "tallivo.program")

namespace tallivo::diagnostics {
namespace {

struct Sink {
    std::mutex lock;
    QByteArray folder; // "…/Log", or empty for no file
    QByteArray file;   // "…/Log/tallivo.log"
    bool toStandardError = false;
    bool keepToolkitMessages = true;
    QtMessageHandler before = nullptr;
};

Sink& sink() {
    static Sink s;
    return s;
}

const char* levelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "warning";
}

// Opens the log for appending, never through a link, and locked until closed; the full one becomes the one before.
// Several processes share one log: the rotation happens under the full log's lock, and a process that opened the log
// before another rotated it finds the name moved on and opens the new one, so that no rotation ever renames a log
// just begun over the full one.
int openLog(const Sink& s, qint64 adding) {
    struct stat st {};
    if (::lstat(s.folder.constData(), &st) != 0) {
        if (errno != ENOENT || ::mkdir(s.folder.constData(), 0755) != 0)
            return -1;
    } else if (!S_ISDIR(st.st_mode)) {
        return -1;
    }
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = systemfile::openRegular(s.file, flags, 0644);
        if (fd < 0)
            return -1;
        struct stat named {};
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &st) != 0) {
            ::close(fd);
            return -1;
        }
        // Rotated meanwhile: the name leads to a new log, or to none yet.
        const bool atName = ::lstat(s.file.constData(), &named) == 0;
        if (!atName && errno != ENOENT) {
            ::close(fd);
            return -1;
        }
        if (!atName || named.st_ino != st.st_ino || named.st_dev != st.st_dev) {
            ::close(fd);
            continue;
        }
        if (st.st_size == 0 || st.st_size + adding <= kMaxLogBytes)
            return fd;
        hold::at("log-rotate");
        const bool rotated = ::rename(s.file.constData(), (s.file + ".1").constData()) == 0;
        ::close(fd);
        if (!rotated)
            return -1;
    }
    return -1;
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    Sink& s = sink();
    const bool ours = context.category && qstrncmp(context.category, "tallivo.", 8) == 0;
    if (!ours) {
        if (s.keepToolkitMessages && s.before)
            s.before(type, context, message);
        return;
    }
    const QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' +
                            QByteArray::number(::getpid()) + ' ' + context.category + ' ' + levelName(type) + ": " +
                            message.toUtf8() + '\n';
    const std::lock_guard guard(s.lock);
    if (s.toStandardError)
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    if (s.file.isEmpty())
        return;
    const int fd = openLog(s, line.size());
    if (fd < 0)
        return;
    (void)systemfile::writeAll(fd, line);
    ::close(fd);
}

} // namespace

QString logPath(const QString& programFolder) {
    QString folder = programFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("Log/tallivo.log");
}

void install(const QString& programFolder, bool toStandardError, bool keepToolkitMessages) {
    Sink& s = sink();
    {
        const std::lock_guard guard(s.lock);
        s.file = programFolder.isEmpty() ? QByteArray() : QFile::encodeName(logPath(programFolder));
        s.folder = s.file.isEmpty() ? QByteArray() : s.file.left(s.file.lastIndexOf('/'));
        s.toStandardError = toStandardError;
        s.keepToolkitMessages = keepToolkitMessages;
    }
    const QtMessageHandler before = qInstallMessageHandler(handle);
    if (before != handle)
        s.before = before;
}

} // namespace tallivo::diagnostics
