// Issuing from the terminal: `tallivo-cli emetti` for 1,000 receipts entries of a generated program folder, each
// timed against a bare `tallivo-cli count` started just before it, so that a machine busy with other work slows both
// alike. The goal: an invoice at most 1.5 times a bare count. The figures are medians over the 1,000. And the peak
// memory of the page of an invoice of 1, 2.5 and 5 MB written as a PDF.
#include "core/archive/Archive.h"
#include "generator/ArchiveGenerator.h"
#include "generator/InvoiceGenerator.h"
#include "support/Measure.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <spawn.h>

extern char** environ;

using namespace tallivo;
using namespace tallivo::bench;

namespace {

struct Run {
    double ms = -1;    // from the spawn to the exit
    double cpuMs = -1; // the processor time it used, its own and the system's for it
    int exit = -1;
};

// The command-line program with `args`, its output thrown away; both figures -1 when it did not end by itself.
Run run(const QStringList& args) {
    CommandLine command({QByteArray(TALLIVO_CLI)}, args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const double t0 = now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, TALLIVO_CLI, &actions, nullptr, command.argv(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (spawned != 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status))
        return {};
    const auto ms = [](timeval t) { return 1000.0 * double(t.tv_sec) + double(t.tv_usec) / 1000.0; };
    return {1000 * (now() - t0), ms(usage.ru_utime) + ms(usage.ru_stime), WEXITSTATUS(status)};
}

void BM_IssueInvoices(benchmark::State& state) {
    const int invoices = int(state.range(0));
    std::vector<double> issuing, counting, issuingCpu, countingCpu;
    for (auto _ : state) {
        QTemporaryDir dir;
        const ProgramFolder folder(dir.path());
        // More entries than invoices: a generated entry dated after today is refused, as it should be.
        const int entries = invoices + invoices / 2;
        gen::generateArchives(folder, {200, 0, entries, 0}, 7);
        einvoice::writeBusiness(folder, gen::issuingBusiness());
        const QString path = folder.dir();
        for (int entry = 1; entry <= entries && int(issuing.size()) < invoices; ++entry) {
            const Run counted = run({"--dir", path, "count", "incassi"});
            const Run issued = run({"--dir", path, "emetti", QString::number(entry), "--destinatario", "0000000",
                                    // the generated entries repeat a few document numbers
                                    "--di-nuovo"});
            if (counted.exit != 0 || issued.exit < 0 || issued.exit > 1) {
                state.SkipWithError("a command failed");
                return;
            }
            if (issued.exit == 1)
                continue;
            counting.push_back(counted.ms);
            issuing.push_back(issued.ms);
            countingCpu.push_back(counted.cpuMs);
            issuingCpu.push_back(issued.cpuMs);
        }
    }
    const double issued = median(issuing), counted = median(counting);
    state.counters["issue_ms"] = issued;
    state.counters["count_ms"] = counted;
    state.counters["issue_over_count"] = counted > 0 ? issued / counted : 0;
    // Processor time, which other work on the machine disturbs less than the clock: what waiting for the disk and
    // the schema compiled beside the reading leave out.
    state.counters["issue_cpu_ms"] = median(issuingCpu);
    state.counters["count_cpu_ms"] = median(countingCpu);
}

// An issued invoice grown to about `bytes` by repeating its line, each with a long description of its own.
QByteArray grownInvoice(const QByteArray& issued, qint64 bytes) {
    const qsizetype begin = issued.indexOf("<DettaglioLinee>");
    const qsizetype end = issued.indexOf("</DettaglioLinee>") + qsizetype(qstrlen("</DettaglioLinee>"));
    if (begin < 0 || end < begin)
        return {};
    const QByteArray line = issued.mid(begin, end - begin);
    QByteArray lines;
    for (int n = 1; issued.size() + lines.size() < bytes; ++n) {
        QByteArray copy = line;
        copy.replace("<NumeroLinea>1</NumeroLinea>", "<NumeroLinea>" + QByteArray::number(n) + "</NumeroLinea>");
        copy.replace("<Descrizione>", "<Descrizione>Riga " + QByteArray::number(n) +
                                          ": una descrizione lunga il doppio del solito, che va a capo nella pagina "
                                          "della fattura e la allunga. ");
        lines += copy;
    }
    return issued.left(begin) + lines + issued.mid(end);
}

// The page of an invoice of 1, 2.5 and 5 MB (the argument in KiB), the most the exchange system takes, written as a
// PDF by tallivo-cli pdf fattura: its peak memory, which should not grow with the file.
void BM_InvoicePagePeak(benchmark::State& state) {
    QTemporaryDir dir;
    const ProgramFolder folder(dir.path());
    gen::generateArchives(folder, {1, 0, 1, 0}, 5);
    einvoice::writeBusiness(folder, gen::issuingBusiness());
    if (run({"--dir", folder.dir(), "emetti", "1", "--destinatario", "0000000"}).exit != 0) {
        state.SkipWithError("the invoice was not issued");
        return;
    }
    QFile issued(dir.filePath(QStringLiteral("Documenti_Allegati/IT01234567897_00001.xml")));
    const QByteArray xml = issued.open(QIODevice::ReadOnly) ? issued.readAll() : QByteArray();
    long peak = -1;
    for (auto _ : state) {
        const QString path = dir.filePath(QStringLiteral("grande.xml"));
        QFile grown(path);
        if (!grown.open(QIODevice::WriteOnly) || grown.write(grownInvoice(xml, state.range(0) << 10)) <= 0) {
            state.SkipWithError("the invoice was not written");
            return;
        }
        grown.close();
        peak = childPeakKiB(TALLIVO_CLI, {"--dir", folder.dir(), "pdf", "fattura", path, "--out",
                                          dir.filePath(QStringLiteral("grande.pdf"))});
    }
    state.counters["peak_MiB"] = double(peak) / 1024.0;
}

} // namespace

BENCHMARK(BM_InvoicePagePeak)->Arg(1024)->Arg(2560)->Arg(5120)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_IssueInvoices)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
