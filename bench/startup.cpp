// Start-up: the desktop program, from exec to the first paint of its login window and its exit
// (TALLIVO_EXIT_ON_SHOWN=1, offscreen), against an empty window of the same build and Qt doing the same.
// Starts alternate between the two, so that a machine busy with other work slows both alike; the
// figures are medians.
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
#include <vector>

extern char** environ;

namespace {

// Wall-clock milliseconds from spawning `program` to its exit, or -1 when it failed.
double startMs(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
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
    startMs(TALLIVO_DESKTOP, programArgs);
    startMs(TALLIVO_BARE_WINDOW, {});
    std::vector<double> program, bare;
    for (auto _ : state) {
        const double p = startMs(TALLIVO_DESKTOP, programArgs);
        const double b = startMs(TALLIVO_BARE_WINDOW, {});
        if (p < 0 || b < 0) {
            state.SkipWithError("a start failed");
            return;
        }
        program.push_back(p);
        bare.push_back(b);
    }
    state.counters["program_ms"] = median(program);
    state.counters["bare_ms"] = median(bare);
    state.counters["ratio"] = median(program) / median(bare);
}
BENCHMARK(BM_StartUp)->Iterations(21)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
