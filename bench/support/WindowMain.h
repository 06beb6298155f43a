#pragma once

#include "core/archive/MappedRegion.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace tallivo::bench {

// The main of a benchmark that drives windows: an application offscreen, then the benchmarks.
inline int runWindowBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    MappedRegion::installFaultHandler(); // as the desktop program does at its start

    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tallivo::bench
