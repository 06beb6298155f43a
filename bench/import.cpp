// How much memory and time `tallivo-cli import` takes as the CSV file grows: the file is streamed, so
// the peak should stay flat from 10,000 to 100,000 rows.
#include "core/archive/Archive.h"
#include "core/archive/Record.h"
#include "generator/ArchiveGenerator.h"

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
    const pid_t pid = ::fork();
    if (pid == 0) {
        const QByteArray dir = folder.toLocal8Bit(), file = csv.toLocal8Bit();
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        ::execl(TALLIVO_CLI, TALLIVO_CLI, "--dir", dir.constData(), "import", "clienti", file.constData(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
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
