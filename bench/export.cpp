// How `tallivo-cli export` of a register compares with reading the register and writing a file of the
// export's size, how the workbook compares with the compatible file, and how memory grows from 10,000 to
// 100,000 operations.
#include "core/archive/Archive.h"
#include "generator/ArchiveGenerator.h"
#include "support/Measure.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace tallivo;
using namespace tallivo::bench;

namespace {

// Runs the export in a child process: its peak resident memory in KiB, or -1.
long exportPeakKiB(const QString& folder, const char* format = "xls") {
    return childPeakKiB(TALLIVO_CLI, {"--dir", folder, "export", "--formato", format, "incassi"});
}

// The yardstick: the register read in blocks of 1 MiB and a file of `bytes` written in blocks of 1 MiB and made
// durable, as the export makes its file.
void readAndWrite(const QString& registerPath, const QString& outPath, qint64 bytes, PlainBuffer& buffer) {
    readPlainly(registerPath, buffer);
    writePlainly(outPath, bytes, buffer);
}

void BM_ExportRegister(benchmark::State& state) {
    const qint64 operations = state.range(0);
    QTemporaryDir dir;
    const ProgramFolder folder(dir.path());
    gen::generateArchives(folder, {1000, 0, operations, 0}, 3);
    const QString registerPath = folder.file(archiveInfo(ArchiveKind::Incassi).fileName);
    const QString exported = folder.file(QStringLiteral("Registro_Incassi.xls"));
    PlainBuffer buffer;
    long peak = 0;
    double exporting = 0, plain = 0;
    for (auto _ : state) {
        const double t0 = now();
        const long kib = exportPeakKiB(dir.path());
        const double t1 = now();
        if (kib < 0) {
            state.SkipWithError("export failed");
            break;
        }
        peak = std::max(peak, kib);
        readAndWrite(registerPath, dir.filePath(QStringLiteral("plain.out")), QFile(exported).size(), buffer);
        const double t2 = now();
        exporting += t1 - t0;
        plain += t2 - t1;
    }
    state.counters["peak_MiB"] = double(peak) / 1024.0;
    if (plain > 0)
        state.counters["export_ratio"] = exporting / plain;
    state.counters["export_ms"] = 1000 * exporting / double(state.iterations());
    state.counters["plain_ms"] = 1000 * plain / double(state.iterations());
}

// The workbook against the compatible file of the same register, each exported in a process of its own.
void BM_ExportWorkbook(benchmark::State& state) {
    const qint64 operations = state.range(0);
    QTemporaryDir dir;
    const ProgramFolder folder(dir.path());
    gen::generateArchives(folder, {1000, 0, operations, 0}, 3);
    long peak = 0;
    double workbook = 0, compatible = 0;
    for (auto _ : state) {
        const double t0 = now();
        const long kib = exportPeakKiB(dir.path(), "xlsx");
        const double t1 = now();
        if (kib < 0 || exportPeakKiB(dir.path(), "xls") < 0) {
            state.SkipWithError("export failed");
            break;
        }
        const double t2 = now();
        peak = std::max(peak, kib);
        workbook += t1 - t0;
        compatible += t2 - t1;
    }
    state.counters["peak_MiB"] = double(peak) / 1024.0;
    if (compatible > 0)
        state.counters["xlsx_over_xls"] = workbook / compatible;
    state.counters["xlsx_ms"] = 1000 * workbook / double(state.iterations());
    state.counters["xls_ms"] = 1000 * compatible / double(state.iterations());
}

} // namespace

BENCHMARK(BM_ExportWorkbook)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ExportRegister)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
