#!/usr/bin/env bash
# Runs every benchmark program of a build once, in its short form (CORDALIS_BENCH_SHORT=1: the
# sizes that take minutes shrink, every benchmark runs briefly), to prove that each still runs to
# its end. Fails when a program crashes or ends with an error, when it runs no benchmark, when
# a benchmark reports an error of its own (the work it timed failed), or when a program is still
# running after the time limit (CORDALIS_BENCH_LIMIT seconds, 120 unless set: far more than any
# short form takes), which then is stopped. Its figures stand for nothing.
#   scripts/bench-smoke.sh [BUILD]    (BUILD: build/ unless named)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
limit=${CORDALIS_BENCH_LIMIT:-120}
if ! [[ $limit =~ ^[1-9][0-9]*$ ]]; then
  echo "bench-smoke: CORDALIS_BENCH_LIMIT must be a whole number of seconds, not '$limit'" >&2
  exit 2
fi
shopt -s nullglob
programs=("$build"/bench/*_bench)
if (( ${#programs[@]} == 0 )); then
  echo "bench-smoke: no benchmark programs in $build/bench" >&2
  exit 1
fi

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
failed=()
for program in "${programs[@]}"; do
  name=$(basename "$program")
  json="$results/$name.json"
  started=$SECONDS
  status=0
  # Past the limit the program is asked to end, and killed 10 s later if it has not.
  CORDALIS_BENCH_SHORT=1 timeout --kill-after=10 "$limit" "$program" --benchmark_min_time=0.01 \
    --benchmark_out="$json" --benchmark_out_format=json >"$results/$name.out" 2>&1 || status=$?
  why=
  if (( status == 124 || status == 137 )) && (( SECONDS - started >= limit )); then
    why="timed out after $limit s"
  elif (( status != 0 )); then
    why="ended with $status"
    (( status > 128 )) && why+=" (signal $(kill -l $(( status - 128 )) 2>/dev/null || echo $(( status - 128 ))))"
  elif grep -q '"error_occurred": true' "$json"; then
    # The console names each benchmark in error and its reason.
    why="a benchmark reported an error: $(grep 'ERROR OCCURRED' "$results/$name.out" | sed 's/  */ /g' |
      paste -sd ';' - || true)"
  elif ! grep -q '"name": ' "$json"; then
    why="no benchmark ran"
  fi
  if [[ -n $why ]]; then
    echo "bench-smoke: $name FAILED: $why" >&2
    cat "$results/$name.out" >&2
    failed+=("$name")
  else
    echo "bench-smoke: $name ran ($(( SECONDS - started )) s)"
  fi
done
if (( ${#failed[@]} > 0 )); then
  echo "bench-smoke: ${#failed[@]} of ${#programs[@]} benchmark programs failed: ${failed[*]}" >&2
  exit 1
fi
echo "bench-smoke: all ${#programs[@]} benchmark programs ran"
