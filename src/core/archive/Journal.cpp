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

// What the handler needs, set before it may run: no allocation happens inside a handler.
struct Armed {
    int fd = -1;
    off_t size = 0;
    char path[4096] = {};
};
Armed g_armed;
enum State : int { kIdle, kAppending, kCommitting };
std::atomic<int> g_state{kIdle};
constexpr int kOutputSlots = 8;
char g_outputs[kOutputSlots][4096] = {};
std::atomic<bool> g_outputArmed[kOutputSlots] = {};

void onInterrupt(int signal) {
    if (g_state.load() == kAppending && ::ftruncate(g_armed.fd, g_armed.size) == 0)
        ::unlink(g_armed.path);
    for (int i = 0; i < kOutputSlots; ++i)
        if (g_outputArmed[i].load())
            ::unlink(g_outputs[i]);
    // The handler was reset to the default action on entry: the same signal now ends the process as it
    // would have without us.
    ::raise(signal);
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

void arm(int fd, qint64 size, const QString& archivePath) {
    const QByteArray path = native(pathFor(archivePath));
    g_state.store(kIdle);
    g_armed.fd = fd;
    g_armed.size = off_t(size);
    const std::size_t n = std::min(sizeof g_armed.path - 1, std::size_t(path.size()));
    std::memcpy(g_armed.path, path.constData(), n);
    g_armed.path[n] = '\0';
    g_state.store(kAppending);
}

void committing() {
    g_state.store(kCommitting);
}

void disarm() {
    g_state.store(kIdle);
}

int armOutput(const QByteArray& temporaryPath) {
    // Slots are taken and given back by the thread that writes outputs; the handler only reads them.
    for (int i = 0; i < kOutputSlots; ++i) {
        if (g_outputArmed[i].load())
            continue;
        const std::size_t n = std::min(sizeof g_outputs[i] - 1, std::size_t(temporaryPath.size()));
        std::memcpy(g_outputs[i], temporaryPath.constData(), n);
        g_outputs[i][n] = '\0';
        g_outputArmed[i].store(true);
        return i;
    }
    return -1;
}

void disarmOutput(int slot) {
    if (slot >= 0 && slot < kOutputSlots)
        g_outputArmed[slot].store(false);
}

void installInterruptGuard() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue; // started under nohup or the like: the user asked for it to be ignored
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace tallivo::journal
