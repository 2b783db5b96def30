#pragma once
// The main of a benchmark program whose code needs Qt: the link, its timers and the serial port
// need an application object and its event loop, drawing needs a GUI application (offscreen
// unless a platform is asked for).
//
// What all of a program's benchmarks work on (an installation with its program, a controller
// with the link open) is the program's fixture: made once the application object exists and
// the command line is read, and gone before the application object goes. A fixture that cannot
// be made throws; the program then says why and ends with 1 before any benchmark runs, so that
// no figure ever stands for work that was not done.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <type_traits>

namespace cordalis::bench {

// The fixture of a program whose benchmarks each make what they need.
struct NoFixture {};

template <class App, class Fixture = NoFixture>
int RunQtBenchmarks(int argc, char** argv)
{
    if constexpr (std::is_same_v<App, QApplication>) {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        [[maybe_unused]] Fixture fixture;
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace cordalis::bench
