// The message box's layout of long texts (a megabyte on one line, thousands of lines) and
// the arithmetic of NC words on long and deeply bracketed texts: both run on the screen thread,
// so each must take a moment, not seconds.
#include <QApplication>
#include <QFont>

#include <benchmark/benchmark.h>

#include "qt_bench_main.h"

#include <cstdlib>
#include <string>

#include "screens/warning_form.h"
#include "system/arithmetic.h"

namespace {

using namespace cordalis;

QFont BoxFont()
{
    QFont font;
    font.setPointSize(12);
    font.setBold(true);
    return font;
}

void LayoutOneLongLine(benchmark::State& state)
{
    const std::string text = "\nController Communications Error\n\n" +
                             std::string(static_cast<size_t>(state.range(0)), 'X') + "\n\nShutdown The System Now ?";
    const QFont font = BoxFont();
    for (auto _ : state) benchmark::DoNotOptimize(screens::WarningLayoutText(text, font, 868, 30));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(LayoutOneLongLine)->Arg(100)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void LayoutManyLines(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "Line " + std::to_string(i) + " of a long controller reply\n";
    const QFont font = BoxFont();
    for (auto _ : state) benchmark::DoNotOptimize(screens::WarningLayoutText(text, font, 868, 30));
}
BENCHMARK(LayoutManyLines)->Unit(benchmark::kMillisecond);

// A megabyte of bracket pairs side by side, and brackets nested far past the bound.
void EvaluateLongExpression(benchmark::State& state)
{
    std::string text;
    while (text.size() < (1u << 20)) text += "+(1.5*2)";
    for (auto _ : state) benchmark::DoNotOptimize(sys::EvaluateArithmetic(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(EvaluateLongExpression)->Unit(benchmark::kMillisecond);

void EvaluateDeepNesting(benchmark::State& state)
{
    const std::string text = std::string(80000, '(') + "1" + std::string(80000, ')');
    for (auto _ : state) benchmark::DoNotOptimize(sys::EvaluateArithmetic(text));
}
BENCHMARK(EvaluateDeepNesting)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return cordalis::bench::RunQtBenchmarks<QApplication>(argc, argv);
}
