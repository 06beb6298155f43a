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
enum State : int { kIdle, kAppending, kCommitting };
constexpr int kAppendSlots = 4;
struct Armed {
    std::atomic<int> state{kIdle};
    int fd = -1;
    off_t size = 0;
    char path[4096] = {};
};
Armed g_armed[kAppendSlots];
constexpr int kOutputSlots = 8;
char g_outputs[kOutputSlots][4096] = {};
std::atomic<bool> g_outputArmed[kOutputSlots] = {};
struct Batch {
    std::atomic<int> state{kIdle};
    int fd = -1;
    char folder[4096] = {};
};
Batch g_batch;

// Copies a path into a handler's buffer; false when it does not fit.
bool put(char* into, std::size_t room, const char* from, std::size_t length) {
    if (length + 1 > room)
        return false;
    std::memcpy(into, from, length);
    into[length] = '\0';
    return true;
}

// Removes every file the batch's journal lists: its lines after the first, each a name relative to the folder;
// a line "committed" means the batch got past its commit point. Only calls a handler may make.
void removeBatchFiles() {
    static char buffer[1 << 16];
    static char path[8192];
    static char line[4096];
    const std::size_t folderLength = std::strlen(g_batch.folder);
    std::size_t lineLength = 0;
    bool header = true;
    off_t at = 0;
    for (;;) {
        const ssize_t got = ::pread(g_batch.fd, buffer, sizeof buffer, at);
        if (got <= 0)
            break;
        at += got;
        for (ssize_t i = 0; i < got; ++i) {
            if (buffer[i] != '\n') {
                if (lineLength < sizeof line - 1)
                    line[lineLength++] = buffer[i];
                continue;
            }
            line[lineLength] = '\0';
            if (!header && lineLength > 0 && std::strcmp(line, "committed") != 0 &&
                put(path, sizeof path, g_batch.folder, folderLength) &&
                put(path + folderLength, sizeof path - folderLength, line, lineLength))
                ::unlink(path);
            header = false;
            lineLength = 0;
        }
    }
}

void onInterrupt(int signal) {
    for (Armed& a : g_armed)
        if (a.state.load() == kAppending && ::ftruncate(a.fd, a.size) == 0)
            ::unlink(a.path);
    if (g_batch.state.load() == kAppending) {
        removeBatchFiles();
        static char journal[8192];
        const std::size_t n = std::strlen(g_batch.folder);
        if (put(journal, sizeof journal, g_batch.folder, n) &&
            put(journal + n, sizeof journal - n, kBatchJournalName, std::strlen(kBatchJournalName)))
            ::unlink(journal);
    }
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

int arm(int fd, qint64 size, const QString& archivePath) {
    const QByteArray path = native(pathFor(archivePath));
    for (int slot = 0; slot < kAppendSlots; ++slot) {
        Armed& a = g_armed[slot];
        // Taken only by the thread that appends; the handler reads a slot once it says appending.
        if (a.state.load() != kIdle)
            continue;
        a.fd = fd;
        a.size = off_t(size);
        if (!put(a.path, sizeof a.path, path.constData(), std::size_t(path.size())))
            return -1;
        a.state.store(kAppending);
        return slot;
    }
    return -1;
}

void committing(int slot) {
    if (slot >= 0 && slot < kAppendSlots)
        g_armed[slot].state.store(kCommitting);
}

void disarm(int slot) {
    if (slot >= 0 && slot < kAppendSlots)
        g_armed[slot].state.store(kIdle);
}

void armBatch(int journalFd, const QByteArray& folder) {
    g_batch.state.store(kIdle);
    g_batch.fd = journalFd;
    if (put(g_batch.folder, sizeof g_batch.folder, folder.constData(), std::size_t(folder.size())))
        g_batch.state.store(kAppending);
}

void batchCommitting() {
    g_batch.state.store(kCommitting);
}

void disarmBatch() {
    g_batch.state.store(kIdle);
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
