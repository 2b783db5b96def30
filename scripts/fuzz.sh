#!/usr/bin/env bash
# Builds the fuzz target of the processing road with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it for about a minute, seeded with the sample programs
# and the programs of the processing tests. FUZZ_SECONDS sets another running time; findings
# are written into the build folder (build-fuzz/crash-*, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD:-build-fuzz}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCORDALIS_GUI=OFF -DCORDALIS_BENCH=OFF -DCORDALIS_SANITIZE=ON -DCORDALIS_FUZZ=ON
cmake --build "$build" --target road_fuzz -j "$(nproc)"

corpus="$build/road_fuzz_corpus"
mkdir -p "$corpus"
while IFS= read -r -d '' seed; do
  cp "$seed" "$corpus/seed_$(echo "${seed#./}" | tr '/' '_')"
done < <(find ./examples/programs ./tests/processing/bad_programs ./tests/processing/golden \
  -type f \( -iname '*.prg' -o -iname '*.cnv' \) -print0)

# The fuzzer's progress goes to a log; only its end is shown, all of it when it found something.
log="$build/road_fuzz.log"
echo "Fuzzing the processing road for $seconds s (log: $log)"
if "$build/tests/processing/road_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=60 \
  -rss_limit_mb=4096 -artifact_prefix="$build/" "$corpus" > "$log" 2>&1; then
  tail -n 3 "$log"
else
  status=$?
  tail -n 80 "$log"
  exit "$status"
fi
