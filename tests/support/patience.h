#pragma once
// How long a test waits for the program to get somewhere. A wait is for progress, not a race
// with the clock: on a machine busy with other work the program gets there later, and a wait
// that gave up early would fail a sound test. Every wait for something that should come goes
// on for at least kPatienceMs, far above any time it takes on an idle machine; only a fault
// that never gets there uses it up.
#include <algorithm>

namespace cordalis::test {

inline constexpr int kPatienceMs = 60000;

// The time a wait asked for `ms` goes on for.
inline int Patience(int ms)
{
    return std::max(ms, kPatienceMs);
}

} // namespace cordalis::test
