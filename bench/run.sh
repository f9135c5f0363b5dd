#!/usr/bin/env bash
# Builds and runs the benchmarks on an X display of their own: start-up,
# idle CPU and the gauge's sweep cadence, each against a baseline measured
# in the same run. Installs what a fresh Debian 12 lacks.
# Usage: bench/run.sh [BUILD_DIR]   (default build/bench)
# XVFB_FIRST_DISPLAY (default 71) is where the search for a free display starts.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}

free_display() {
  local number
  for ((number = ${XVFB_FIRST_DISPLAY:-71}; number < ${XVFB_FIRST_DISPLAY:-71} + 100; ++number)); do
    [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]] || { echo "$number"; return 0; }
  done
  echo "run.sh: no free X display" >&2
  exit 1
}

bash tools/install-packages.sh build bench

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPEGULON_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target pegulon empty_window text_window startup_bench idle_bench sweep_bench >/dev/null

scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

display=$(free_display)
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -S /tmp/.X11-unix/X$display ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$scratch/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
export DISPLAY=":$display"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

echo "Pegulon benchmarks ($(nproc) cores, display $DISPLAY, build $build)"
echo
"$build/bench/startup_bench" 20 "$build/pegulon" "$build/bench/empty_window" "$build/bench/text_window"
echo
"$build/bench/idle_bench" "$build/pegulon" "$build/bench/empty_window" 10 2
echo
QT_QPA_PLATFORM=xcb "$build/bench/sweep_bench" 5
