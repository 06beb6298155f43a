// At scale: registers of 100,000 and 1,000,000 operations (2.4 GB). The statement and the search lists
// against a plain sequential read of the register; the export (the compatible file and the workbook) against
// reading the register and writing a file of the export's size (made durable, as the export makes its file); and the
// peak memory of the import, the export, the statement and the e-invoice import at both sizes, each in a process of its
// own. Slow by nature (the larger folder alone is generated in about ten seconds): run it on its own.
#include "core/archive/Archive.h"
#include "core/archive/Record.h"
#include "core/charts/YearFigures.h"
#include "core/lists/Lists.h"
#include "core/statements/Statement.h"
#include "generator/ArchiveGenerator.h"
#include "generator/InvoiceGenerator.h"
#include "support/Measure.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <unistd.h>

using namespace tallivo;
using namespace tallivo::bench;

namespace {

constexpr ArchiveKind kRegister = ArchiveKind::Incassi;

// A program folder of `operations` receipts naming 10,000 clients, made once per run and size, and read
// once so that every measure starts from a warm cache.
class Sample {
public:
    explicit Sample(qint64 operations) : m_folder(m_dir.path()) {
        if (!m_dir.isValid()) {
            std::fprintf(stderr, "no temporary folder\n");
            std::exit(1);
        }
        gen::generateArchives(m_folder, {10'000, 0, operations, 0}, 5);
        // Cached as a user's register is after a restart: read back from the disk once, not as the generator's
        // writing left it in the cache.
        const int fd = ::open(QFile::encodeName(registerPath()).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fdatasync(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
        PlainBuffer buffer;
        readPlainly(registerPath(), buffer);
    }
    const ProgramFolder& folder() const { return m_folder; }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString registerPath() const { return m_folder.file(archiveInfo(kRegister).fileName); }

private:
    QTemporaryDir m_dir;
    ProgramFolder m_folder;
};

// Each size made once per run: the larger takes 2.4 GB of disk.
const Sample& sample(qint64 operations) {
    static std::map<qint64, std::unique_ptr<Sample>> made;
    std::unique_ptr<Sample>& s = made[operations];
    if (!s)
        s = std::make_unique<Sample>(operations);
    return *s;
}

qint64 statementLines(const ProgramFolder& folder) {
    return qint64(statements::runQuery(folder, {kRegister, QStringLiteral("01/01/2000"), QStringLiteral("31/12/2099"),
                                                QString(), QString()})
                      .lines.size());
}

// The year's chart over the same register (the generated dates run from 2019 to 2026).
qint64 yearFigures(const ProgramFolder& folder) {
    charts::YearQuery query;
    query.year = 2025;
    return qint64(charts::runYearQuery(folder, query).receipts.year.total);
}

qint64 searchLines(const ProgramFolder& folder, const lists::Criteria& criteria) {
    return qint64(lists::fill(folder, kRegister, lists::Selection::search(archiveInfo(kRegister).layout, criteria),
                              lists::LineComposer(kRegister), false)
                      .entries.size());
}

// The reading passes, taking turns within every iteration on this thread's CPU clock, each against the plain
// read just before it.
void BM_ReadingAtScale(benchmark::State& state) {
    const Sample& s = sample(state.range(0));
    PlainBuffer buffer;
    const std::vector<std::pair<const char*, std::function<qint64()>>> passes = {
        {"statement_ratio", [&] { return statementLines(s.folder()); }},
        {"year_ratio", [&] { return yearFigures(s.folder()); }},
        {"search_all_ratio", [&] { return searchLines(s.folder(), {}); }},
        {"search_party_ratio",
         [&] {
             return searchLines(s.folder(), {{QStringLiteral("Cliente"), "ross"}});
         }},
    };
    std::vector<double> plain;
    std::vector<std::vector<double>> ratios(passes.size());
    for (auto _ : state) {
        double t = threadSeconds();
        if (readPlainly(s.registerPath(), buffer) < 0) {
            state.SkipWithError("cannot read the register");
            return;
        }
        double next = threadSeconds();
        const double read = next - t;
        plain.push_back(read);
        for (std::size_t i = 0; i < passes.size(); ++i) {
            t = next;
            benchmark::DoNotOptimize(passes[i].second());
            next = threadSeconds();
            ratios[i].push_back((next - t) / read);
        }
    }
    // Medians: a moment the machine slows down slows one pass, not the figure.
    state.counters["read_ms"] = 1000 * median(plain);
    for (std::size_t i = 0; i < passes.size(); ++i)
        state.counters[passes[i].first] = median(ratios[i]);
    // The year's query against the statement's, each iteration's pair taken together.
    std::vector<double> yearToStatement;
    for (std::size_t k = 0; k < ratios[0].size(); ++k)
        yearToStatement.push_back(ratios[1][k] / ratios[0][k]);
    state.counters["year_to_statement"] = median(yearToStatement);
}

// The processor's time of the processes this one has waited for, their own children's included.
double childrenSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// `tallivo-cli export incassi` against reading the register and writing a file of the export's size: the
// compatible file (second argument 0) or the workbook (1).
void BM_ExportAtScale(benchmark::State& state) {
    const Sample& s = sample(state.range(0));
    const bool workbook = state.range(1) == 1;
    PlainBuffer buffer;
    const QString exported =
        s.folder().file(workbook ? QStringLiteral("Registro_Incassi.xlsx") : QStringLiteral("Registro_Incassi.xls"));
    double exporting = 0, plain = 0, processor = 0;
    long peak = 0;
    for (auto _ : state) {
        const double c0 = childrenSeconds();
        const double t0 = now();
        const long kib = childPeakKiB(
            TALLIVO_CLI, {"--dir", s.folder().dir(), "export", "--formato", workbook ? "xlsx" : "xls", "incassi"});
        const double t1 = now();
        processor += childrenSeconds() - c0;
        if (kib < 0 || readPlainly(s.registerPath(), buffer) < 0 ||
            !writePlainly(s.path(QStringLiteral("plain.out")), QFileInfo(exported).size(), buffer)) {
            state.SkipWithError("export failed");
            return;
        }
        const double t2 = now();
        QFile::remove(s.path(QStringLiteral("plain.out")));
        peak = std::max(peak, kib);
        exporting += t1 - t0;
        plain += t2 - t1;
    }
    state.counters["export_ms"] = 1000 * exporting / double(state.iterations());
    // The export's processor time, every thread's: against export_ms, how much the machine let it run at once.
    state.counters["export_cpu_ms"] = 1000 * processor / double(state.iterations());
    state.counters["read_write_ms"] = 1000 * plain / double(state.iterations());
    state.counters["export_ratio"] = exporting / plain;
    state.counters["export_peak_MiB"] = double(peak) / 1024.0;
}

// A CSV of the register's receipts, every field of the record in a column.
void writeCsv(const ProgramFolder& folder, const QString& path) {
    const RecordLayout& layout = archiveInfo(kRegister).layout;
    QFile csv(path);
    if (!csv.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    csv.write(layout.fieldNames().join(u',').toUtf8() + '\n');
    withArchive(folder, kRegister, Access::Read, [&](RecordFile& file) {
        Record record(layout);
        QByteArray line;
        while (!file.atEnd()) {
            file.read(record);
            line.clear();
            for (int f = 0; f < layout.fieldCount(); ++f) {
                if (f > 0)
                    line += ',';
                line += '"' + record.text(f).replace(QLatin1Char('"'), QStringLiteral("\"\"")).toUtf8() + '"';
            }
            csv.write(line + '\n');
        }
    });
}

// The peak memory of each command over the sample, in a process of its own.
void BM_MemoryAtScale(benchmark::State& state) {
    const Sample& s = sample(state.range(0));
    const QString csv = s.path(QStringLiteral("incassi.csv"));
    writeCsv(s.folder(), csv);
    const QString invoices = s.path(QStringLiteral("fatture"));
    gen::writeInvoices(invoices, 1000, QStringLiteral("01234567897"), 13);
    const QString target = s.path(QStringLiteral("importati"));
    long peaks[4] = {0, 0, 0, 0};
    for (auto _ : state) {
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        const QString dir = s.folder().dir();
        const long kib[4] = {
            childPeakKiB(TALLIVO_CLI, {"--dir", target, "import", "incassi", csv}),
            childPeakKiB(TALLIVO_CLI, {"--dir", dir, "export", "incassi"}),
            childPeakKiB(TALLIVO_CLI,
                         {"--dir", dir, "statement", "incassi", "--from", "01/01/2000", "--to", "31/12/2099"}),
            // Last: it adds to the register (once; later runs find the invoices there).
            childPeakKiB(TALLIVO_CLI, {"--dir", dir, "fatture", "--mia-piva", "01234567897", invoices}),
        };
        for (int i = 0; i < 4; ++i) {
            if (kib[i] < 0) {
                state.SkipWithError("a command failed");
                return;
            }
            peaks[i] = std::max(peaks[i], kib[i]);
        }
    }
    state.counters["import_peak_MiB"] = double(peaks[0]) / 1024.0;
    state.counters["export_peak_MiB"] = double(peaks[1]) / 1024.0;
    state.counters["statement_peak_MiB"] = double(peaks[2]) / 1024.0;
    state.counters["invoices_peak_MiB"] = double(peaks[3]) / 1024.0;
    QDir(target).removeRecursively();
    QFile::remove(csv);
}

} // namespace

BENCHMARK(BM_ReadingAtScale)->Arg(100'000)->Arg(1'000'000)->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportAtScale)
    ->Args({100'000, 0})
    ->Args({1'000'000, 0})
    ->Args({100'000, 1})
    ->Args({1'000'000, 1})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MemoryAtScale)->Arg(100'000)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
