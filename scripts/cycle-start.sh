#!/usr/bin/env bash
# Presses cycle start on the simulated machine that scripts/run.sh started.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
run=${CORDALIS_RUN_DIR:-$src/run}
kill -USR1 "$(cat "$run/controller-sim.pid")"
