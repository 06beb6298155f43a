// How the import of e-invoices compares with only parsing the same files, how its memory grows from 100 to 1,000
// files, and that another program's unwritten data on the disk does not slow it (it syncs only its own files).
#include "core/archive/Archive.h"
#include "core/incoming/ImportRun.h"
#include "generator/InvoiceGenerator.h"
#include "support/Measure.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <chrono>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tallivo;
using namespace tallivo::bench;

namespace {

const QString kOurVat = QStringLiteral("01234567897");

// The yardstick: every file read and run through QXmlStreamReader, token by token.
void parseOnly(const QStringList& files) {
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader reader(f.readAll());
        while (!reader.atEnd())
            reader.readNext();
        benchmark::DoNotOptimize(reader.hasError());
    }
}

// `tallivo-cli fatture` over a folder in a child process: its peak resident memory in KiB, or -1.
long importPeakKiB(const QString& programFolder, const QString& invoices) {
    return childPeakKiB(TALLIVO_CLI, {"--dir", programFolder, "fatture", "--mia-piva", kOurVat, invoices});
}

// Another program's writing on the same disk, not yet on it: `bytes` written to a file and left in the cache, as a
// download or a copy in progress leaves them. An import that synced the whole disk would wait for all of it.
void leaveUnwritten(const QString& path, qint64 bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    const QByteArray block(1 << 20, 'v');
    for (qint64 written = 0; written < bytes; written += block.size())
        f.write(block);
}

void BM_ImportInvoices(benchmark::State& state) {
    const int files = int(state.range(0));
    const bool neighbour = state.range(1) != 0;
    QTemporaryDir dir;
    const QString invoices = dir.filePath(QStringLiteral("fatture"));
    gen::writeInvoices(invoices, files, kOurVat, 11);
    const QStringList paths = einvoice::invoiceFiles({invoices});
    // The invoices on the disk before the clock starts, as a user's downloaded files are: the import's syncs
    // then write out only what the import wrote.
    ::sync();
    std::vector<double> importing, parsing;
    long peak = 0;
    int run = 0;
    for (auto _ : state) {
        const ProgramFolder folder(dir.filePath(QStringLiteral("programma%1").arg(++run)));
        QDir().mkpath(folder.dir());
        if (neighbour)
            leaveUnwritten(dir.filePath(QStringLiteral("vicino.bin")), qint64(1) << 30);
        const double t0 = now();
        // As tallivo-cli fatture imports: batches read ahead and committed.
        einvoice::ImportRun importRun(folder, {kOurVat, QString(), QString()}, paths, einvoice::kCommandLineBatch);
        benchmark::DoNotOptimize(importRun.run([](const std::vector<einvoice::InvoiceOutcome>&) {}));
        const double t1 = now();
        QFile::remove(dir.filePath(QStringLiteral("vicino.bin")));
        parseOnly(paths);
        const double t2 = now();
        importing.push_back(t1 - t0);
        parsing.push_back(t2 - t1);
        const QString child = dir.filePath(QStringLiteral("figlio%1").arg(run));
        QDir().mkpath(child);
        peak = std::max(peak, importPeakKiB(child, invoices));
    }
    // Medians: a machine that slows for a moment slows one pass, not the figure.
    const double imported = median(importing), parsed = median(parsing);
    state.counters["import_ms"] = 1000 * imported;
    state.counters["parse_ms"] = 1000 * parsed;
    if (parsed > 0)
        state.counters["import_over_parse"] = imported / parsed;
    state.counters["peak_MiB"] = double(peak) / 1024.0;
}

} // namespace

// The second argument: a neighbour's gigabyte waiting to be written to the same disk.
BENCHMARK(BM_ImportInvoices)
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({200, 0})
    ->Args({200, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

BENCHMARK_MAIN();
