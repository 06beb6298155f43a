// Start-up: the desktop program started with TALLIVO_EXIT_ON_SHOWN=1 (offscreen: it prints the instant its
// login window had painted for the first time and ends), against an empty window of the same build and Qt
// doing the same: from exec to the end of each process, and to the printed instant. Starts alternate between
// the two, so that a machine busy with other work slows both alike; the figures are medians.
#include "support/Measure.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using tallivo::bench::median;

namespace {

struct Start {
    double shownMs = -1; // from the spawn to the instant the program printed: its first paint done
    double endedMs = -1; // from the spawn to its exit
};

// One start of `program`; both figures stay -1 when it failed.
Start start(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string printed;
    char buf[64];
    for (ssize_t n; spawned == 0 && (n = read(out[0], buf, sizeof buf)) > 0;)
        printed.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    const auto t1 = std::chrono::steady_clock::now();
    const long long shownNs = std::atoll(printed.c_str());
    if (shownNs <= 0)
        return {};
    const std::chrono::steady_clock::time_point shown{std::chrono::nanoseconds(shownNs)};
    return {std::chrono::duration<double, std::milli>(shown - t0).count(),
            std::chrono::duration<double, std::milli>(t1 - t0).count()};
}

void BM_StartUp(benchmark::State& state) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("TALLIVO_EXIT_ON_SHOWN", "1", 1);
    // A program folder of its own with the initial password store, as a first start finds it.
    QTemporaryDir dir;
    if (!dir.isValid() || !QFile::copy(QStringLiteral(TALLIVO_PROGRAM_DIR "/unins000.dll"),
                                       dir.filePath(QStringLiteral("unins000.dll")))) {
        state.SkipWithError("no program folder");
        return;
    }
    const std::vector<std::string> programArgs{"--dir", dir.path().toStdString()};
    // One start of each first, so that both find their libraries in the cache.
    start(TALLIVO_DESKTOP, programArgs);
    start(TALLIVO_BARE_WINDOW, {});
    std::vector<double> program, bare, programEnded, bareEnded;
    for (auto _ : state) {
        const Start p = start(TALLIVO_DESKTOP, programArgs);
        const Start b = start(TALLIVO_BARE_WINDOW, {});
        if (p.shownMs < 0 || b.shownMs < 0) {
            state.SkipWithError("a start failed");
            return;
        }
        program.push_back(p.shownMs);
        bare.push_back(b.shownMs);
        programEnded.push_back(p.endedMs);
        bareEnded.push_back(b.endedMs);
    }
    // Both processes load the system's font configuration once: the program before its first paint, the empty
    // window, which draws no letter, on its way out. From start to end they do the same work.
    state.counters["program_ms"] = median(programEnded);
    state.counters["bare_ms"] = median(bareEnded);
    state.counters["ratio"] = median(programEnded) / median(bareEnded);
    state.counters["shown_program_ms"] = median(program);
    state.counters["shown_bare_ms"] = median(bare);
    state.counters["shown_ratio"] = median(program) / median(bare);
}
BENCHMARK(BM_StartUp)->Iterations(41)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
