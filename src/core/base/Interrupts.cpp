#include "core/base/Interrupts.h"

#include "core/base/SystemFile.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace tallivo::interrupts {
namespace {

// What the handler needs, set before it may run: no allocation happens inside a handler.
// Left: the append is left to its journal, for the next access to undo.
enum State : int { kIdle, kAppending, kCommitting, kLeft };
constexpr int kAppendSlots = 4;
constexpr std::size_t kRecordRoom = 4096;
struct Armed {
    std::atomic<int> state{kIdle};
    int fd = -1;
    off_t size = 0;
    char path[4096] = {};
    off_t rewriteAt = -1;
    std::size_t rewriteLength = 0;
    char old[kRecordRoom] = {};
};
char g_scratch[kRecordRoom];
Armed g_armed[kAppendSlots];
constexpr int kOutputSlots = 8;
char g_outputs[kOutputSlots][4096] = {};
std::atomic<bool> g_outputArmed[kOutputSlots] = {};
constexpr int kRegisterSlots = 4;
struct Register {
    int fd = -1;
    off_t size = 0;
    char path[4096] = {};
};
struct Batch {
    std::atomic<int> state{kIdle};
    int fd = -1;
    std::atomic<int> folderFd{-1};
    char journal[4096] = {};
    Register registers[kRegisterSlots];
    std::atomic<int> registerCount{0};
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

// Removes every file the batch's journal lists: its lines after the first, each a file of the batch's folder, never a
// path. Only calls a handler may make.
void removeBatchFiles() {
    static char buffer[1 << 16];
    static char line[4096];
    const int folder = g_batch.folderFd.load();
    if (folder < 0)
        return; // no file made yet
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
            if (!header && lineLength > 0 && std::strcmp(line, "committed") != 0 && !std::strchr(line, '/') &&
                std::strcmp(line, "..") != 0)
                ::unlinkat(folder, line, 0);
            header = false;
            lineLength = 0;
        }
    }
}

void onInterrupt(int signal) {
    // A batch past its commit point stands: its appends are its records, which the next access keeps.
    const bool batchStands = g_batch.state.load() == kCommitting;
    for (Armed& a : g_armed) {
        if (batchStands || a.state.load() != kAppending)
            continue;
        if (a.rewriteAt >= 0 && !systemfile::putBack(a.fd, a.rewriteAt, a.old, a.rewriteLength, g_scratch))
            continue;
        if (::ftruncate(a.fd, a.size) == 0)
            ::unlink(a.path);
    }
    if (g_batch.state.load() == kAppending) {
        removeBatchFiles();
        bool cut = true;
        // Newest first: a register appended to twice goes back to its size before the first.
        for (int i = g_batch.registerCount.load() - 1; i >= 0; --i) {
            const Register& r = g_batch.registers[i];
            cut = (r.size == 0 ? ::unlink(r.path) == 0 : ::ftruncate(r.fd, r.size) == 0) && cut;
        }
        // A register not cut back keeps the journal, for the next access to try again.
        if (cut)
            ::unlink(g_batch.journal);
    }
    for (int i = 0; i < kOutputSlots; ++i)
        if (g_outputArmed[i].load())
            ::unlink(g_outputs[i]);
    // The handler was reset to the default action on entry: the same signal now ends the process as it
    // would have without us.
    ::raise(signal);
}

} // namespace

int armAppend(int fd, qint64 size, const QByteArray& journalPath) {
    const QByteArray& path = journalPath;
    for (int slot = 0; slot < kAppendSlots; ++slot) {
        Armed& a = g_armed[slot];
        // Taken only by the thread that appends; the handler reads a slot once it says appending.
        if (a.state.load() != kIdle)
            continue;
        a.fd = fd;
        a.size = off_t(size);
        a.rewriteAt = -1;
        if (!put(a.path, sizeof a.path, path.constData(), std::size_t(path.size())))
            return -1;
        a.state.store(kAppending);
        return slot;
    }
    return -1;
}

bool appendRewrite(int slot, qint64 offset, const QByteArray& old) {
    if (slot < 0 || slot >= kAppendSlots)
        return false;
    Armed& a = g_armed[slot];
    if (std::size_t(old.size()) > sizeof a.old) {
        a.state.store(kLeft);
        return false;
    }
    // Out of the handler's sight while the bytes change.
    a.state.store(kLeft);
    std::memcpy(a.old, old.constData(), std::size_t(old.size()));
    a.rewriteLength = std::size_t(old.size());
    a.rewriteAt = off_t(offset);
    a.state.store(kAppending);
    return true;
}

void appendCommitting(int slot) {
    if (slot >= 0 && slot < kAppendSlots)
        g_armed[slot].state.store(kCommitting);
}

void disarmAppend(int slot) {
    if (slot >= 0 && slot < kAppendSlots)
        g_armed[slot].state.store(kIdle);
}

void armBatch(int journalFd, const QByteArray& journalPath) {
    g_batch.state.store(kIdle);
    g_batch.fd = journalFd;
    g_batch.folderFd.store(-1);
    g_batch.registerCount.store(0);
    if (put(g_batch.journal, sizeof g_batch.journal, journalPath.constData(), std::size_t(journalPath.size())))
        g_batch.state.store(kAppending);
}

void batchFolder(int folderFd) {
    g_batch.folderFd.store(folderFd);
}

void batchRegister(int fd, qint64 size, const QByteArray& path) {
    const int i = g_batch.registerCount.load();
    if (i == kRegisterSlots)
        return; // not cut by a signal: the next access does it
    Register& r = g_batch.registers[i];
    r.fd = fd;
    r.size = off_t(size);
    if (put(r.path, sizeof r.path, path.constData(), std::size_t(path.size())))
        g_batch.registerCount.store(i + 1);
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

void install() {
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

} // namespace tallivo::interrupts
