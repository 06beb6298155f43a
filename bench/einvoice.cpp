// How the import of e-invoices compares with only parsing the same files, and how its memory grows from 100
// to 1,000 files.
#include "core/archive/Archive.h"
#include "core/einvoice/InvoiceImport.h"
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

void BM_ImportInvoices(benchmark::State& state) {
    const int files = int(state.range(0));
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
        const double t0 = now();
        // As tallivo-cli fatture imports: batches read ahead and committed.
        einvoice::InvoiceImporter importer(folder, {kOurVat, QString(), QString()});
        constexpr int kBatch = einvoice::kCommandLineBatch;
        for (qsizetype i = 0; i < paths.size(); i += kBatch) {
            const QStringList batch = paths.mid(i, kBatch);
            importer.readAhead(batch);
            for (const QString& p : batch)
                benchmark::DoNotOptimize(importer.importFile(p));
            importer.commit();
        }
        const double t1 = now();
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

BENCHMARK(BM_ImportInvoices)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

BENCHMARK_MAIN();
