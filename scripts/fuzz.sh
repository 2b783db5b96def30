#!/usr/bin/env bash
# Builds the fuzz targets of the processing passes with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each quick target for its share of FUZZ_SECONDS (60 by
# default): the word readers and the evaluator, the interpreter, the kerf pass and the table
# builder. The target over the whole road, which goes through every file of the road, runs
# only when FUZZ_ROAD_SECONDS is set (longer runs). Each target's inputs per second are shown;
# findings are written into the build folder (<build>/<target>-crash-*, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
road_seconds=${FUZZ_ROAD_SECONDS:-0}
build=${FUZZ_BUILD:-build-fuzz}
quick=(words_fuzz interpreter_fuzz kerf_fuzz table_fuzz)
# Every input allocates the passes' record windows afresh; a small quarantine lets freed
# memory be used again instead of faulting in new pages each time.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCORDALIS_GUI=OFF -DCORDALIS_BENCH=OFF -DCORDALIS_SANITIZE=ON -DCORDALIS_FUZZ=ON
source scripts/jobs.sh
cmake --build "$build" --target "${quick[@]}" road_fuzz -j "$jobs"

# The seeds: the sample programs and the programs of the processing tests. A program that
# loops runs to the bound on lines read; it stays out of the quick corpus.
seed() { # corpus, then whether loop programs are wanted
  local corpus=$1 loops=$2
  mkdir -p "$corpus"
  while IFS= read -r -d '' file; do
    if [[ $loops == no && $(basename "$file") == *loop* ]]; then continue; fi
    cp "$file" "$corpus/seed_$(echo "${file#./}" | tr '/' '_')"
  done < <(find ./examples/programs ./tests/processing/bad_programs ./tests/processing/golden \
    -type f \( -iname '*.prg' -o -iname '*.cnv' \) -print0)
}

# Runs one target; its progress goes to a log, of which only the end and the rate are shown
# (all of it when it found something).
run() { # target, seconds, corpus, extra options...
  local target=$1 time=$2 corpus=$3
  shift 3
  local log="$build/$target.log"
  if "$build/tests/processing/$target" -max_total_time="$time" -timeout=60 -rss_limit_mb=4096 \
    -artifact_prefix="$build/$target-" "$@" "$corpus" > "$log" 2>&1; then
    local runs
    runs=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | tail -n 1 | awk '{print $2, $5}')
    read -r n s <<< "${runs:-0 1}"
    echo "$target: $n inputs in ${s} s, $(( n / (s > 0 ? s : 1) )) inputs/s"
  else
    local status=$?
    tail -n 80 "$log"
    exit "$status"
  fi
}

share=$(( seconds / ${#quick[@]} ))
(( share > 0 )) || share=1
for target in "${quick[@]}"; do
  corpus="$build/${target}_corpus"
  case $target in
    words_fuzz) seed "$corpus" no; run "$target" "$share" "$corpus" -max_len=512 ;;
    interpreter_fuzz) seed "$corpus" no; run "$target" "$share" "$corpus" -max_len=512 ;;
    *) mkdir -p "$corpus"; run "$target" "$share" "$corpus" -max_len=512 ;;
  esac
done

if (( road_seconds > 0 )); then
  corpus="$build/road_fuzz_corpus"
  seed "$corpus" yes
  run road_fuzz "$road_seconds" "$corpus" -max_len=8192
fi
