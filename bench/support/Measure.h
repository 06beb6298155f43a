#pragma once

#include "core/archive/MappedRegion.h"
// What the benchmarks measure with: clocks, a child process's peak memory, the plain reading and writing
// the speed goals are set against.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tallivo::bench {

// As both programs do at their start: the reading passes over large registers go through views.
inline const bool kViewsReady = (MappedRegion::installFaultHandler(), true);

// The path of a temporary folder; without one there is nowhere safe to write.
inline QString pathOf(const QTemporaryDir& dir) {
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(dir.errorString()));
        std::exit(1);
    }
    return dir.path();
}

inline double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The middle of the figures, the higher of the two middle ones for an even count; 0 for none.
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// This thread's CPU time: a machine busy with other work slows the passes compared alike.
inline double threadSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The words of a command line as exec takes them: `words` keeps the bytes that `pointers`, ended by a null, point into.
struct CommandLine {
    std::vector<QByteArray> words;
    std::vector<char*> pointers;
    CommandLine(std::vector<QByteArray> programs, const QStringList& args) : words(std::move(programs)) {
        for (const QString& a : args)
            words.push_back(a.toLocal8Bit());
        for (QByteArray& w : words)
            pointers.push_back(w.data());
        pointers.push_back(nullptr);
    }
    char** argv() { return pointers.data(); }
};

// Runs `program` with `args` in a grandchild, its standard output thrown away: its peak resident memory in
// KiB, or -1 when it did not end with exit code 0. The grandchild comes from the small tallivo_peak, since
// Linux counts in a process's peak the memory of the one it was forked from, here a benchmark holding its
// archives.
inline long childPeakKiB(const char* program, const QStringList& args) {
    CommandLine command({QByteArray(TALLIVO_PEAK), QByteArray(program)}, args);
    int out[2];
    if (::pipe(out) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::execv(TALLIVO_PEAK, command.argv());
        ::_exit(127);
    }
    ::close(out[1]);
    QByteArray printed;
    char buf[64];
    for (ssize_t n; pid > 0 && (n = ::read(out[0], buf, sizeof buf)) > 0;)
        printed.append(buf, n);
    ::close(out[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    bool ok = false;
    const long kib = printed.trimmed().toLong(&ok);
    return ok ? kib : -1;
}

// A block of 1 MiB aligned to a page, for the plain reads and writes: the kernel copies into a misaligned
// buffer at about half the speed, which would flatter every ratio set against it.
class PlainBuffer {
public:
    PlainBuffer() : m_data(static_cast<char*>(std::aligned_alloc(4096, kBytes))) { std::fill_n(m_data, kBytes, '\0'); }
    ~PlainBuffer() { std::free(m_data); }
    PlainBuffer(const PlainBuffer&) = delete;
    PlainBuffer& operator=(const PlainBuffer&) = delete;
    char* data() { return m_data; }
    std::size_t size() const { return kBytes; }

private:
    static constexpr std::size_t kBytes = 1 << 20;
    char* m_data;
};

// The file read plainly in blocks of `buffer`'s size; the bytes read, or -1 when it cannot be opened.
inline qint64 readPlainly(const QString& path, PlainBuffer& buffer) {
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    qint64 bytes = 0;
    ssize_t n;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
        bytes += n;
    ::close(fd);
    return bytes;
}

// A file of `bytes` written plainly in blocks of `buffer`'s size and made durable, as every output of the
// program is; false when it could not be.
inline bool writePlainly(const QString& path, qint64 bytes, PlainBuffer& buffer) {
    const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    for (qint64 left = bytes; ok && left > 0; left -= qint64(buffer.size()))
        ok = ::write(fd, buffer.data(), size_t(std::min<qint64>(left, qint64(buffer.size())))) >= 0;
    ok = ok && ::fdatasync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace tallivo::bench
