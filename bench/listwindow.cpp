// The receipts search window listing every operation of a register of 100,000 and of 1,000,000 (2.4 GB):
// how long the whole search takes, when its progress bar shows, and the longest the window goes without
// handling its events (a timer that should tick every 10 ms tells the gaps).
#include "ui/lists/ListWindow.h"
#include "generator/ArchiveGenerator.h"
#include "ui/base/Platform.h"

#include "support/WindowMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace tallivo;

namespace {

void BM_SearchWindowFill(benchmark::State& state) {
    const qint64 operations = state.range(0);
    QTemporaryDir dir;
    const ProgramFolder folder(dir.path());
    gen::generateArchives(folder, {10'000, 0, operations, 0}, 9);
    RealPlatform platform;
    AppContext ctx{folder, platform};
    double longestGap = 0, progressAfter = -1, total = 0;
    qint64 listed = 0;
    for (auto _ : state) {
        ListWindow window(ctx, nullptr, *listProfile(QStringLiteral("TfrmTrovaRegistro")));
        window.show();
        QElapsedTimer clock, sinceTick;
        QTimer ticks;
        ticks.setInterval(10);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, double(sinceTick.restart()));
            if (progressAfter < 0)
                if (auto* p = window.findChild<QProgressDialog*>(QStringLiteral("dlgAvanzamento")); p && p->isVisible())
                    progressAfter = double(clock.elapsed());
        });
        QTimer::singleShot(0, [&] {
            clock.start();
            sinceTick.start();
            ticks.start();
            window.btnCerca->click(); // returns once the lines are in the list
            total += double(clock.elapsed());
            ticks.stop();
            QCoreApplication::quit();
        });
        QCoreApplication::exec();
        listed = qint64(window.entries().size());
    }
    if (listed != operations)
        state.SkipWithError("not every operation listed");
    state.counters["search_ms"] = total / double(state.iterations());
    state.counters["longest_gap_ms"] = longestGap;
    state.counters["progress_shown_after_ms"] = progressAfter;
}

} // namespace

BENCHMARK(BM_SearchWindowFill)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    return tallivo::bench::runWindowBenchmarks(argc, argv);
}
