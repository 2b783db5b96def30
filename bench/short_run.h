#pragma once
// The short form of a benchmark program, asked for with CORDALIS_BENCH_SHORT=1 (any value but
// empty or 0): proof in seconds that each of its benchmarks still runs to its end, as
// scripts/bench-smoke.sh runs them all. Its figures stand for nothing: the sizes that take
// minutes shrink, a benchmark that asks for many long iterations makes one, and one that asks
// for seconds of its own takes the command line's minimum time instead.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string_view>

namespace cordalis::bench {

inline bool ShortRun()
{
    const char* value = std::getenv("CORDALIS_BENCH_SHORT");
    return value && *value && std::string_view(value) != "0";
}

// The full run's value, or the short run's.
template <class T>
T FullOrShort(T full, T brief)
{
    return ShortRun() ? brief : full;
}

// For a registration, ->Apply(bench::MinSeconds<2>): the time a benchmark needs for steady
// figures.
template <int Seconds>
void MinSeconds(benchmark::internal::Benchmark* b)
{
    if (!ShortRun()) b->MinTime(Seconds);
}

// ->Apply(bench::Iterations<15>): the count of a benchmark whose every iteration takes long.
template <int Count>
void Iterations(benchmark::internal::Benchmark* b)
{
    b->Iterations(ShortRun() ? 1 : Count);
}

} // namespace cordalis::bench
