// How much memory and time `tallivo-cli import` takes as the CSV file grows: the file is streamed, so
// the peak should stay flat from 10,000 to 100,000 rows.
#include "core/archive/Archive.h"
#include "core/archive/Record.h"
#include "generator/ArchiveGenerator.h"
#include "support/Measure.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tallivo;
using namespace tallivo::bench;

namespace {

QString quoted(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// A CSV of `rows` generated client cards, every field of the record in a column.
QString writeCsv(const QTemporaryDir& dir, qint64 rows) {
    const ProgramFolder source(dir.filePath(QStringLiteral("source")));
    QDir().mkpath(source.dir());
    gen::generateArchives(source, {rows, 0, 0, 0}, 7);
    const RecordLayout& layout = layouts::client();
    const QString path = dir.filePath(QStringLiteral("clienti-%1.csv").arg(rows));
    QFile csv(path);
    if (!csv.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    csv.write(layout.fieldNames().join(u',').toUtf8() + '\n');
    withArchive(source, ArchiveKind::Clienti, Access::Read, [&](RecordFile& file) {
        Record record(layout);
        while (!file.atEnd()) {
            file.read(record);
            QStringList cells;
            for (int f = 0; f < layout.fieldCount(); ++f)
                cells.append(quoted(record.text(f)));
            csv.write(cells.join(u',').toUtf8() + '\n');
        }
    });
    return path;
}

// Runs the import in a child process and returns its peak resident memory in KiB, or -1.
long importPeakKiB(const QString& folder, const QString& csv) {
    return childPeakKiB(TALLIVO_CLI, {"--dir", folder, "import", "clienti", csv});
}

void BM_ImportCsv(benchmark::State& state) {
    const qint64 rows = state.range(0);
    QTemporaryDir dir;
    const QString csv = writeCsv(dir, rows);
    long peak = 0;
    int run = 0;
    for (auto _ : state) {
        const QString target = dir.filePath(QStringLiteral("target-%1").arg(++run));
        QDir().mkpath(target);
        peak = std::max(peak, importPeakKiB(target, csv));
        if (peak < 0)
            state.SkipWithError("import failed");
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetBytesProcessed(state.iterations() * QFile(csv).size());
    state.counters["peak_MiB"] = double(peak) / 1024.0;
}

} // namespace

BENCHMARK(BM_ImportCsv)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

BENCHMARK_MAIN();
