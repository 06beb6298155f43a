// How fast a whole register is read and decoded, against the speed of reading the same file plainly;
// and how fast the generator fills a program folder.
#include "core/archive/Archive.h"
#include "core/archive/Record.h"
#include "core/lists/Lists.h"
#include "core/statements/Statement.h"
#include "generator/ArchiveGenerator.h"
#include "support/Measure.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tallivo;
using namespace tallivo::bench;

namespace {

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
        PlainBuffer buffer;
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
qint64 readAndDecode(const ProgramFolder& folder) {
    const RecordLayout& layout = archiveInfo(kRegister).layout;
    qint64 records = 0;
    qint64 characters = 0;
    withArchive(folder, kRegister, Access::Read, [&](RecordFile& file) {
        Record record(layout);
        while (!file.atEnd()) {
            file.read(record);
            for (int f = 0; f < layout.fieldCount(); ++f)
                characters += record.text(f).size();
            ++records;
        }
    });
    benchmark::DoNotOptimize(characters);
    return records;
}

// The same cycle without decoding: what the record file itself costs.
qint64 readRecordsOnly(const ProgramFolder& folder) {
    qint64 records = 0;
    withArchive(folder, kRegister, Access::Read, [&](RecordFile& file) {
        Record record(archiveInfo(kRegister).layout);
        while (!file.atEnd()) {
            file.read(record);
            benchmark::DoNotOptimize(record.bytes().constData());
            ++records;
        }
    });
    return records;
}

// The yardstick: the same file read plainly in blocks of 1 MiB. Returns the records' worth of bytes read,
// or -1 when the file cannot be opened.
qint64 sequentialRead(const std::string& path, PlainBuffer& buffer) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    qint64 bytes = 0;
    ssize_t n;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
        benchmark::DoNotOptimize(buffer.data());
        bytes += n;
    }
    ::close(fd);
    return bytes / archiveInfo(kRegister).layout.size();
}

void BM_ReadAndDecode(benchmark::State& state) {
    const SampleRegister& reg = sample();
    qint64 records = 0;
    for (auto _ : state)
        records += readAndDecode(reg.folder());
    countRecords(state, records);
}
BENCHMARK(BM_ReadAndDecode)->Unit(benchmark::kMillisecond);

void BM_ReadRecordsOnly(benchmark::State& state) {
    const SampleRegister& reg = sample();
    qint64 records = 0;
    for (auto _ : state)
        records += readRecordsOnly(reg.folder());
    countRecords(state, records);
}
BENCHMARK(BM_ReadRecordsOnly)->Unit(benchmark::kMillisecond);

void BM_SequentialRead(benchmark::State& state) {
    const SampleRegister& reg = sample();
    PlainBuffer buffer;
    qint64 records = 0;
    for (auto _ : state) {
        const qint64 read = sequentialRead(reg.path(), buffer);
        if (read < 0) {
            state.SkipWithError("cannot open the register");
            break;
        }
        records += read;
    }
    countRecords(state, records);
}
BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond);

// The speed goals as multiples of the plain read. The passes take turns within every iteration and are
// timed on this thread's CPU clock, so that a machine busy with other work slows all of them alike and the
// ratios hold still while the times above wander.
void ratiosToSequentialRead(
    benchmark::State& state,
    const std::vector<std::pair<const char*, std::function<void(const ProgramFolder&)>>>& passes) {
    const SampleRegister& reg = sample();
    PlainBuffer buffer;
    double plain = 0;
    std::vector<double> times(passes.size(), 0.0);
    for (auto _ : state) {
        const double t0 = threadSeconds();
        if (sequentialRead(reg.path(), buffer) < 0) {
            state.SkipWithError("cannot open the register");
            break;
        }
        double t = threadSeconds();
        plain += t - t0;
        for (std::size_t i = 0; i < passes.size(); ++i) {
            passes[i].second(reg.folder());
            const double next = threadSeconds();
            times[i] += next - t;
            t = next;
        }
    }
    if (plain > 0)
        for (std::size_t i = 0; i < passes.size(); ++i)
            state.counters[passes[i].first] = times[i] / plain;
}

// Reading and decoding, and reading alone.
void BM_RatioToSequentialRead(benchmark::State& state) {
    ratiosToSequentialRead(state, {{"decode_ratio", [](const ProgramFolder& f) { readAndDecode(f); }},
                                   {"records_only_ratio", [](const ProgramFolder& f) { readRecordsOnly(f); }}});
}
BENCHMARK(BM_RatioToSequentialRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What the operation search lists with no criterion: every one of the 100,000 operations, file order.
qint64 fillOperationList(const ProgramFolder& folder) {
    const lists::FillResult r = lists::fill(folder, kRegister, lists::Selection::search(layouts::receipt(), {}),
                                            lists::LineComposer(kRegister), false);
    return qint64(r.entries.size());
}

void BM_FillOperationList(benchmark::State& state) {
    const SampleRegister& reg = sample();
    qint64 records = 0;
    for (auto _ : state)
        records += fillOperationList(reg.folder());
    countRecords(state, records);
}
BENCHMARK(BM_FillOperationList)->Unit(benchmark::kMillisecond);

// The client search with no criterion: the 10,000 cards, sorted.
void BM_FillClientSearch(benchmark::State& state) {
    const SampleRegister& reg = sample();
    qint64 lines = 0;
    for (auto _ : state)
        lines += qint64(lists::fill(reg.folder(), ArchiveKind::Clienti, lists::Selection::search(layouts::client(), {}),
                                    lists::LineComposer(ArchiveKind::Clienti, QStringLiteral("Note")), true)
                            .entries.size());
    state.SetItemsProcessed(lines);
}
BENCHMARK(BM_FillClientSearch)->Unit(benchmark::kMillisecond);

// The lists' speed goal: filling the operation list, at most three times the plain read.
void BM_FillRatioToSequentialRead(benchmark::State& state) {
    ratiosToSequentialRead(state, {{"fill_ratio", [](const ProgramFolder& f) { fillOperationList(f); }}});
}
BENCHMARK(BM_FillRatioToSequentialRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The statement query over the whole register: every operation is in the period.
qint64 wholeStatement(const ProgramFolder& folder) {
    return qint64(statements::runQuery(folder, {kRegister, QStringLiteral("01/01/2000"), QStringLiteral("31/12/2099"),
                                                QString(), QString()})
                      .lines.size());
}

void BM_StatementQuery(benchmark::State& state) {
    const SampleRegister& reg = sample();
    qint64 lines = 0;
    for (auto _ : state)
        lines += wholeStatement(reg.folder());
    countRecords(state, lines);
}
BENCHMARK(BM_StatementQuery)->Unit(benchmark::kMillisecond);

// The statements' speed goal: the query at most twice the plain read.
void BM_StatementRatioToSequentialRead(benchmark::State& state) {
    ratiosToSequentialRead(state, {{"statement_ratio", [](const ProgramFolder& f) { wholeStatement(f); }}});
}
BENCHMARK(BM_StatementRatioToSequentialRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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

} // namespace

BENCHMARK_MAIN();
