// How fast a whole register is read and decoded, against the speed of reading the same file plainly;
// and how fast the generator fills a program folder.
#include "archive/Archive.h"
#include "archive/Record.h"
#include "generator/ArchiveGenerator.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tallivo;

namespace {

// The path of a temporary folder; without one there is nowhere safe to write.
QString pathOf(const QTemporaryDir& dir) {
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(dir.errorString()));
        std::exit(1);
    }
    return dir.path();
}

constexpr qint64 kClients = 10'000;
constexpr qint64 kOperations = 100'000;
constexpr ArchiveKind kRegister = ArchiveKind::Incassi;

// A receipts register of 100,000 operations naming 10,000 clients, generated once per run in a
// temporary folder and read once so that every measure below starts from a warm cache.
class SampleRegister {
public:
    SampleRegister() : m_folder(pathOf(m_dir)) {
        gen::generateArchives(m_folder, {kClients, 0, kOperations, 0}, 1);
        m_path = m_folder.file(archiveInfo(kRegister).fileName).toStdString();
        std::vector<char> buffer(1 << 20);
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        while (fd >= 0 && ::read(fd, buffer.data(), buffer.size()) > 0) {
        }
        if (fd >= 0)
            ::close(fd);
    }
    const ProgramFolder& folder() const { return m_folder; }
    const std::string& path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    ProgramFolder m_folder;
    std::string m_path;
};

const SampleRegister& sample() {
    static const SampleRegister instance;
    return instance;
}

void countRecords(benchmark::State& state, qint64 records) {
    const int size = archiveInfo(kRegister).layout.size();
    state.SetItemsProcessed(records);
    state.SetBytesProcessed(records * size);
}

// What every list, search and export does: one access cycle reading every record and decoding every field.
void BM_ReadAndDecode(benchmark::State& state) {
    const SampleRegister& reg = sample();
    const RecordLayout& layout = archiveInfo(kRegister).layout;
    qint64 records = 0;
    for (auto _ : state) {
        qint64 characters = 0;
        withArchive(reg.folder(), kRegister, Access::Read, [&](RecordFile& file) {
            Record record(layout);
            while (!file.atEnd()) {
                file.read(record);
                for (int f = 0; f < layout.fieldCount(); ++f)
                    characters += record.text(f).size();
                ++records;
            }
        });
        benchmark::DoNotOptimize(characters);
    }
    countRecords(state, records);
}
BENCHMARK(BM_ReadAndDecode)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly();

// The same cycle without decoding: what the record file itself costs.
void BM_ReadRecordsOnly(benchmark::State& state) {
    const SampleRegister& reg = sample();
    const RecordLayout& layout = archiveInfo(kRegister).layout;
    qint64 records = 0;
    for (auto _ : state) {
        withArchive(reg.folder(), kRegister, Access::Read, [&](RecordFile& file) {
            Record record(layout);
            while (!file.atEnd()) {
                file.read(record);
                benchmark::DoNotOptimize(record.bytes().constData());
                ++records;
            }
        });
    }
    countRecords(state, records);
}
BENCHMARK(BM_ReadRecordsOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly();

// The yardstick: the same file read plainly in blocks of 1 MiB.
void BM_SequentialRead(benchmark::State& state) {
    const SampleRegister& reg = sample();
    std::vector<char> buffer(1 << 20);
    const int size = archiveInfo(kRegister).layout.size();
    qint64 bytes = 0;
    for (auto _ : state) {
        const int fd = ::open(reg.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            state.SkipWithError("cannot open the register");
            break;
        }
        ssize_t n;
        while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
            benchmark::DoNotOptimize(buffer.data());
            bytes += n;
        }
        ::close(fd);
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(bytes / size);
}
BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly();

// 10,000 clients and 100,000 operations written into an empty folder.
void BM_GenerateArchives(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>();
        const ProgramFolder folder(pathOf(*dir));
        state.ResumeTiming();
        gen::generateArchives(folder, {kClients, 0, kOperations, 0}, 1);
        state.PauseTiming();
        dir.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (kClients + kOperations));
    state.SetBytesProcessed(state.iterations() *
                            (kClients * layouts::client().size() + kOperations * layouts::receipt().size()));
}
BENCHMARK(BM_GenerateArchives)->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints as usual, and keeps the CPU time per iteration of each benchmark for the closing ratios: the
// median of the repetitions when there are several, the best run otherwise. CPU time, because a machine
// busy with other work stretches the wall-clock time of every benchmark by a different amount.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.iterations <= 0 || run.cpu_accumulated_time <= 0)
                continue;
            const double seconds = run.cpu_accumulated_time / double(run.iterations);
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_median[name] = seconds;
            } else if (run.run_type == Run::RT_Iteration) {
                double& best = m_best[name];
                if (best == 0 || seconds < best)
                    best = seconds;
            }
        }
    }

    void printRatios() const {
        const double sequential = seconds("BM_SequentialRead");
        if (sequential <= 0)
            return;
        for (const char* name : {"BM_ReadAndDecode", "BM_ReadRecordsOnly"}) {
            const double measured = seconds(name);
            if (measured > 0)
                std::printf("%s / BM_SequentialRead: %.2f (%.0f vs %.0f records per second)\n", name,
                            measured / sequential, double(kOperations) / measured, double(kOperations) / sequential);
        }
    }

private:
    double seconds(const std::string& name) const {
        if (const auto m = m_median.find(name); m != m_median.end())
            return m->second;
        const auto b = m_best.find(name);
        return b == m_best.end() ? 0 : b->second;
    }

    std::map<std::string, double> m_median;
    std::map<std::string, double> m_best;
};

} // namespace

int main(int argc, char** argv) {
    // The closing ratios come with the console output; another format asked for is left as it is.
    bool console = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.starts_with("--benchmark_format=") && arg != "--benchmark_format=console")
            console = false;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (console) {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        std::fflush(stdout);
        reporter.printRatios();
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
