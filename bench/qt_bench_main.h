#pragma once
// The main of a benchmark program whose code needs Qt: the link, its timers and the serial port
// need an application object and its event loop, drawing needs a GUI application (offscreen
// unless a platform is asked for).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>

#include <cstdlib>
#include <type_traits>

namespace cordalis::bench {

template <class App>
int RunQtBenchmarks(int argc, char** argv)
{
    if constexpr (std::is_same_v<App, QApplication>) {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace cordalis::bench
