// The import window importing 3,000 e-invoices beside it, against tallivo-cli fatture on the same files: how long
// each takes, and the longest the window goes without handling its events (a timer that should tick every 10 ms
// tells the gaps).
#include "core/incoming/Identity.h"
#include "core/incoming/InvoiceImport.h"
#include "generator/InvoiceGenerator.h"
#include "support/Measure.h"
#include "ui/base/Platform.h"
#include "ui/einvoice/ImportaFatture.h"

#include "support/WindowMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

using namespace tallivo;
using namespace tallivo::bench;

namespace {

const einvoice::Identity kUs{QStringLiteral("01234567897"), QString(), QString()};

void BM_ImportWindow(benchmark::State& state) {
    const int files = int(state.range(0));
    QTemporaryDir dir;
    const QString invoices = dir.filePath(QStringLiteral("fatture"));
    gen::writeInvoices(invoices, files, kUs.vat, 11);
    const QStringList paths = einvoice::invoiceFiles({invoices});
    ::sync(); // the invoices on the disk before the clock starts, as a user's downloaded files are
    RealPlatform platform;
    std::vector<double> windowTimes, cliTimes;
    double longestGap = 0;
    qsizetype imported = 0;
    int run = 0;
    for (auto _ : state) {
        ++run;
        const ProgramFolder folder(dir.filePath(QStringLiteral("finestra%1").arg(run)));
        QDir().mkpath(folder.dir());
        AppContext ctx{folder, platform};
        {
            TfrmImportaFatture window(ctx, nullptr, kUs, paths);
            QElapsedTimer clock, sinceTick;
            QTimer ticks;
            ticks.setInterval(10);
            QEventLoop loop;
            QObject::connect(&ticks, &QTimer::timeout, [&] {
                longestGap = std::max(longestGap, double(sinceTick.restart()));
                if (!window.running())
                    loop.quit();
            });
            clock.start();
            sinceTick.start();
            ticks.start();
            window.show(); // starts the import beside the window
            loop.exec();
            windowTimes.push_back(double(clock.elapsed()));
            imported = qsizetype(window.outcomes().size());
        }
        const QString cliFolder = dir.filePath(QStringLiteral("terminale%1").arg(run));
        QDir().mkpath(cliFolder);
        QProcess cli;
        QElapsedTimer clock;
        clock.start();
        cli.start(QStringLiteral(TALLIVO_CLI), {"--dir", cliFolder, "fatture", "--mia-piva", kUs.vat, invoices});
        cli.waitForFinished(600000);
        cliTimes.push_back(double(clock.elapsed()));
    }
    if (imported < files)
        state.SkipWithError("not every invoice imported");
    const double window = median(windowTimes), cli = median(cliTimes);
    state.counters["window_ms"] = window;
    state.counters["cli_ms"] = cli;
    state.counters["window_over_cli"] = cli > 0 ? window / cli : 0;
    state.counters["longest_gap_ms"] = longestGap;
}

} // namespace

BENCHMARK(BM_ImportWindow)->Arg(3000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    return tallivo::bench::runWindowBenchmarks(argc, argv);
}
