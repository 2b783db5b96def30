#pragma once
// A figure stands only for work that was done. Every benchmark checks the result of what it
// timed; when the work failed (a command refused, a query unanswered, a picture left empty) it
// marks itself in error with the reason, so that the run reports no figure and
// scripts/bench-smoke.sh fails.
#include <benchmark/benchmark.h>

#include <string>

namespace cordalis::bench {

// True when the work succeeded; otherwise the run is marked in error with `why` (the first
// reason stands) and the caller leaves its loop.
inline bool Succeeded(benchmark::State& state, bool ok, const std::string& why)
{
    if (!ok && !state.error_occurred()) state.SkipWithError(why.c_str());
    return ok;
}

} // namespace cordalis::bench
