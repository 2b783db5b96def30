// The message box's layout of long texts (a megabyte on one line, thousands of lines) and
// the arithmetic of NC words on long and deeply bracketed texts: both run on the screen thread,
// so each must take a moment, not seconds.
#include <QApplication>
#include <QFont>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include "checked_work.h"
#include "qt_bench_main.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "screens/warning_form.h"
#include "system/arithmetic.h"

namespace {

using namespace cordalis;

// The laid out text begins with a line holding `first` and ends with one holding `last`.
bool KeepsEnds(const QString& laidOut, const char* first, const char* last)
{
    const QStringList lines = laidOut.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return !lines.isEmpty() && lines.first().contains(QLatin1String(first)) &&
           lines.last().contains(QLatin1String(last));
}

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
    QString laidOut;
    for (auto _ : state) {
        laidOut = screens::WarningLayoutText(text, font, 868, 30);
        benchmark::DoNotOptimize(laidOut);
    }
    // The box's first line and its question stay, however long the line between.
    bench::Succeeded(state, KeepsEnds(laidOut, "Controller Communications Error", "Shutdown The System Now ?"),
                     "the laid out text lost its first line or its question");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(LayoutOneLongLine)->Arg(100)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void LayoutManyLines(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "Line " + std::to_string(i) + " of a long controller reply\n";
    const QFont font = BoxFont();
    QString laidOut;
    for (auto _ : state) {
        laidOut = screens::WarningLayoutText(text, font, 868, 30);
        benchmark::DoNotOptimize(laidOut);
    }
    // 30 lines at most: the first ones, "..." for the middle, the last one.
    bench::Succeeded(state,
                     laidOut.count(QLatin1Char('\n')) < 30 && laidOut.contains(QLatin1String("...")) &&
                         KeepsEnds(laidOut, "Line 0 of", "Line 19999 of"),
                     "the laid out text is not its first lines and its last within 30 lines");
}
BENCHMARK(LayoutManyLines)->Unit(benchmark::kMillisecond);

// A megabyte of bracket pairs side by side, and brackets nested far past the bound.
void EvaluateLongExpression(benchmark::State& state)
{
    std::string text;
    int pairs = 0;
    for (; text.size() < (1u << 20); ++pairs) text += "+(1.5*2)";
    for (auto _ : state) {
        const std::optional<double> value = sys::EvaluateArithmetic(text);
        // Each pair is 3, and the sum of whole numbers is exact.
        if (!bench::Succeeded(state, value && *value == 3.0 * pairs, "the sum of the pairs is not " + std::to_string(3 * pairs)))
            break;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(EvaluateLongExpression)->Unit(benchmark::kMillisecond);

void EvaluateDeepNesting(benchmark::State& state)
{
    const std::string text = std::string(80000, '(') + "1" + std::string(80000, ')');
    for (auto _ : state) {
        // Refused at the bound, without a value.
        const std::optional<double> value = sys::EvaluateArithmetic(text);
        if (!bench::Succeeded(state, !value && sys::EvaluateError(), "brackets nested past the bound gave a value"))
            break;
    }
    bench::Succeeded(state, sys::EvaluateArithmeticWithCause(text).Failure == sys::ArithmeticFailure::TooDeep,
                     "brackets nested past the bound were not refused as too deep");
}
BENCHMARK(EvaluateDeepNesting)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return cordalis::bench::RunQtBenchmarks<QApplication>(argc, argv);
}
