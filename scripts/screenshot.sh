#!/usr/bin/env bash
# Takes a picture of the running main window: builds Cordalis, makes a fresh installation from
# examples/ in a temporary directory, loads two sample programs into the program slots, starts
# the simulated controller (the head parked at a point of the sheet) and runs Cordalis under
# Xvfb. Once the main window has been up for a moment it saves itself as a PNG
# (CORDALIS_SCREENSHOT) and ends in its orderly way.
#
#   scripts/screenshot.sh [OUTPUT.png]        default: docs/main-window.png
#
# CORDALIS_SCREENSHOT_CUT="DIRECTORY PROGRAM" takes the picture of a cut instead: that program
# alone, in slot 1, run to its end on the simulator (cycle start is pressed once the main window
# is up; rows of CORDALIS_SCREENSHOT_ROW_MS, default 500: the trace is drawn through the
# positions read at each poll, so slow rows give it more points), so that the picture shows the
# head's trace over the program.
#
# CORDALIS_BUILD_DIR chooses the build directory (default build-run/, as scripts/run.sh);
# CORDALIS_JOBS the number of build jobs (default: the number of processors);
# CORDALIS_SCREENSHOT_DELAY_MS how long the window is up before the picture (default 2000).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$src/docs/main-window.png}
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
build=${CORDALIS_BUILD_DIR:-$src/build-run}

bash "$src/scripts/deps.sh"
source "$src/scripts/jobs.sh"
# A build folder given that exists keeps its own build type.
if [ -e "$build/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$build" >/dev/null
else
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "$jobs" --target cordalis controller-sim process-program

run=$(mktemp -d)
sim=""
cleanup() {
  [ -n "$sim" ] && kill "$sim" 2>/dev/null || true
  rm -rf "$run"
}
trap cleanup EXIT

cp -a "$src/examples/root" "$src/examples/programs" "$run/"
for t in "$run"/root/*.in; do
  [ -e "$t" ] || continue
  sed -e "s#@ROOT@#$run/root/#g" -e "s#@PROGRAMS@#$run/programs/#g" -e "s#@RUN@#$run/#g" "$t" > "${t%.in}"
  rm "$t"
done

cut=${CORDALIS_SCREENSHOT_CUT:-}
row_ms=200
if [ -n "$cut" ]; then
  row_ms=${CORDALIS_SCREENSHOT_ROW_MS:-500}
  read -r cut_dir cut_program <<< "$cut"
  rows=$("$build/tools/process-program/process-program" "$run/root" 1 "$cut_dir" "$cut_program" |
         sed -n 's/^table: \([0-9]*\) rows$/\1/p')
  [ -n "$rows" ] || { echo "screenshot: $cut did not load" >&2; exit 1; }
  # Start-up, the cycle and a few seconds to spare.
  export CORDALIS_SCREENSHOT_DELAY_MS=$(( 8000 + rows * row_ms ))
  sim_args=()
else
  "$build/tools/process-program/process-program" "$run/root" 1 Production Nest >/dev/null
  "$build/tools/process-program/process-program" "$run/root" 2 Shapes Rectangle >/dev/null
  # The head is moved to a point of the sheet before the link opens, so the read-out shows it.
  sim_args=(--set "VR(22)=812.5" --set "VR(23)=406.25" --set "VR(48)=15" --set "VR(25)=12000")
fi

"$build/tools/controller-sim/controller-sim" --link "$run/ttyTrio" --log "$run/controller.log" \
  --row-ms "$row_ms" "${sim_args[@]}" &
sim=$!
for _ in $(seq 50); do [ -e "$run/ttyTrio" ] && break; sleep 0.1; done
[ -e "$run/ttyTrio" ] || { echo "screenshot: the simulated controller did not come up" >&2; exit 1; }

if [ -n "$cut" ]; then
  # Cycle start once the main window is up: the last line of start-up is on the controller's log.
  (
    for _ in $(seq 600); do
      grep -qxF "VR(18)=VR(18) OR 1" "$run/controller.log" 2>/dev/null && break
      sleep 0.1
    done
    sleep 1
    kill -USR1 "$sim"
  ) &
fi

mkdir -p "$(dirname "$out")"
rm -f "$out"
(
  cd "$run/root"
  export CORDALIS_SCREENSHOT="$out"
  export CORDALIS_POWEROFF_COMMAND="echo Cordalis would power the machine off now"
  export QT_QPA_PLATFORM=xcb
  timeout $(( 120 + ${CORDALIS_SCREENSHOT_DELAY_MS:-2000} / 1000 )) xvfb-run -a -s "-screen 0 1024x768x24" "$build/src/cordalis"
) || true

if [ -s "$out" ]; then
  echo "screenshot: $out"
else
  echo "screenshot: no picture was written (does the application install the main window?)" >&2
  exit 1
fi
