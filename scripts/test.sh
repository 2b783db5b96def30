#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
source scripts/jobs.sh
# Many tests spend their time waiting on the simulated controller, so they run at least four
# at a time even on a small machine.
test_jobs=$(( jobs < 4 ? 4 : jobs ))

# build/ is this script's own (scripts/run.sh builds in build-run/), so running one after the
# other rebuilds nothing that has not changed.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$test_jobs"
# Every benchmark program once, in its short form: one that crashes, ends with an error,
# reports a benchmark in error or runs past its time limit (CORDALIS_BENCH_LIMIT seconds, 120
# unless set) fails the run.
bash scripts/bench-smoke.sh build

# The GUI-free code (platform, system and the processing passes), which reads outside input
# (settings and record files, part programs), once more under AddressSanitizer and
# UndefinedBehaviorSanitizer. The few tests that drive a pass to one of its size limits (a
# million lines read, 32767 records or rows) only prove the limit is met; they ran above, and
# under the sanitizers they would take most of the run.
heavy='CriticalErrorsStopAtTheLimitOfTheirCount|MoreRecordsThanABlockFileHoldsAreRefused|AnEndlessLoopEndsWithTheStateReached|MoreRowsThanATableNumbersAreRefused'
# The same build (clang) holds the fuzz targets of the processing passes, which then share a
# minute, seeded with the sample programs and the test fixtures; the target over the whole road
# runs only when FUZZ_ROAD_SECONDS asks for it.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCORDALIS_GUI=OFF -DCORDALIS_BENCH=OFF -DCORDALIS_SANITIZE=ON -DCORDALIS_FUZZ=ON
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$test_jobs" -E "$heavy"
FUZZ_BUILD=build-sanitize FUZZ_SECONDS=${FUZZ_SECONDS:-60} bash scripts/fuzz.sh
