// The day's backup against a plain copy of the same files made durable (each file read and written in blocks of
// 1 MiB, then synced, and its folder synced), over 100,000 and 1,000,000 receipts (2.4 GB). The goal: 2 times at most.
#include "core/backup/Backup.h"
#include "core/archive/Archive.h"
#include "generator/ArchiveGenerator.h"
#include "support/Measure.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tallivo;
using namespace tallivo::bench;

namespace {

double processSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Each archive copied plainly into `into` and made durable, as the backup makes its copies.
bool copyPlainly(const ProgramFolder& folder, const QString& into, PlainBuffer& buffer) {
    if (!QDir().mkpath(into))
        return false;
    for (ArchiveKind kind :
         {ArchiveKind::Clienti, ArchiveKind::Fornitori, ArchiveKind::Incassi, ArchiveKind::Pagamenti}) {
        const QString name = archiveInfo(kind).fileName;
        const int in = ::open(QFile::encodeName(folder.file(name)).constData(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            continue;
        const int out =
            ::open(QFile::encodeName(into + QLatin1Char('/') + name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        bool ok = out >= 0;
        for (ssize_t n; ok && (n = ::read(in, buffer.data(), buffer.size())) > 0;)
            ok = ::write(out, buffer.data(), size_t(n)) == n;
        ok = ok && ::fdatasync(out) == 0;
        ::close(in);
        if (out >= 0)
            ::close(out);
        if (!ok)
            return false;
    }
    const int dir = ::open(QFile::encodeName(into).constData(), O_RDONLY | O_DIRECTORY);
    const bool synced = dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0)
        ::close(dir);
    return synced;
}

void BM_DailyBackup(benchmark::State& state) {
    QTemporaryDir dir;
    const ProgramFolder folder(dir.path());
    gen::generateArchives(folder, {10'000, 1'000, state.range(0), state.range(0) / 10}, 7);
    PlainBuffer buffer;
    const QString plainCopy = dir.filePath(QStringLiteral("copia"));
    std::vector<double> backups, plains, ratios, cpuRatios;
    for (auto _ : state) {
        // Each made afresh into an empty place: neither finds the other's copy in the cache nor has it to remove.
        QDir(backup::backupFolder(folder)).removeRecursively();
        QDir(plainCopy).removeRecursively();
        const double c0 = processSeconds();
        const double t0 = now();
        if (!copyPlainly(folder, plainCopy, buffer)) {
            state.SkipWithError("plain copy failed");
            return;
        }
        const double t1 = now();
        const double c1 = processSeconds();
        QDir(plainCopy).removeRecursively();
        const double c2 = processSeconds();
        const double t2 = now();
        try {
            backup::makeBackup(folder, QDate(2026, 12, 13), false);
        } catch (const Failure& e) {
            state.SkipWithError(qPrintable(e.userText()));
            return;
        }
        const double t3 = now();
        const double c3 = processSeconds();
        plains.push_back(t1 - t0);
        backups.push_back(t3 - t2);
        ratios.push_back((t3 - t2) / (t1 - t0));
        cpuRatios.push_back((c3 - c2) / (c1 - c0));
    }
    // Medians: the disk of a shared machine slows one pass, not the figure.
    state.counters["backup_ms"] = 1000 * median(backups);
    state.counters["copy_sync_ms"] = 1000 * median(plains);
    state.counters["backup_ratio"] = median(ratios);
    // The processor's time of each, the user's and the system's: a machine shared with other work slows both alike.
    state.counters["backup_cpu_ratio"] = median(cpuRatios);
}

} // namespace

BENCHMARK(BM_DailyBackup)->Arg(100'000)->Arg(1'000'000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
