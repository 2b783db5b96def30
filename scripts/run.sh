#!/usr/bin/env bash
# Installs what is missing, builds Cordalis, prepares a run directory from examples/
# (once: later runs keep what the operator changed there) and runs Cordalis against the
# simulated controller on a pseudo-terminal.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
bash "$src/scripts/deps.sh"
source "$src/scripts/jobs.sh"
# A build folder of its own (scripts/test.sh builds in build/), shared with scripts/screenshot.sh.
build=$src/build-run
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs" --target cordalis controller-sim

run=${CORDALIS_RUN_DIR:-$src/run}
if [ ! -d "$run/root" ]; then
  mkdir -p "$run"
  cp -a "$src/examples/root" "$src/examples/programs" "$run/"
  # Settings that name absolute paths are written here from their templates.
  for t in "$run"/root/*.in; do
    [ -e "$t" ] || continue
    sed -e "s#@ROOT@#$run/root/#g" -e "s#@PROGRAMS@#$run/programs/#g" -e "s#@RUN@#$run/#g" \
      "$t" > "${t%.in}"
    rm "$t"
  done
fi

# scripts/cycle-start.sh presses cycle start (SIGUSR1); scripts/cycle-stop.sh stops the cycle
# through the control pipe.
"$build/tools/controller-sim/controller-sim" --link "$run/ttyTrio" --log "$run/controller.log" \
  --control "$run/controller-sim.control" &
sim=$!
echo "$sim" > "$run/controller-sim.pid"
trap 'kill $sim 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "$run/ttyTrio" ] && break; sleep 0.1; done

cd "$run/root"
export CORDALIS_POWEROFF_COMMAND="echo Cordalis would power the machine off now"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec_cmd=(xvfb-run -a)
  echo "No display: running under Xvfb."
else
  exec_cmd=()
fi
"${exec_cmd[@]}" "$build/src/cordalis"
