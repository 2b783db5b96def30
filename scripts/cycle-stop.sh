#!/usr/bin/env bash
# Stops the cycle running on the simulated machine that scripts/run.sh started, at once, as the
# machine's stop button does: the rows still due are not run and the next cycle start begins
# the program again from its first row.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
run=${CORDALIS_RUN_DIR:-$src/run}
control=$run/controller-sim.control
if [ ! -p "$control" ]; then
  echo "cycle-stop: no simulated machine is running (scripts/run.sh starts one)" >&2
  exit 1
fi
echo stop > "$control"
