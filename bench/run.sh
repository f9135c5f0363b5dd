#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs the benchmarks on an X display of their own: start-up,
# the command line (one call, a batch, charts), the Tankbuch and its plot,
# idle CPU, the gauge's sweep cadence, the content with dished ends, the
# opening of the dip chart window and its PDF, each against a baseline
# measured in the same run. Installs what a fresh Debian 12 lacks.
# Usage: bench/run.sh [BUILD_DIR]   (default build/bench)
# XVFB_FIRST_DISPLAY (default 71) is where the search for a free display starts.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}

bash tools/install-packages.sh build bench
# shellcheck source=tools/xvfb.sh
source tools/xvfb.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPEGULON_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target pegulon empty_window text_window startup_bench cli_bench formula_once formula_loop idle_bench sweep_bench ends_bench \
  log_bench log_add_one listing_bench big_book plot_bench tankbuch_window_bench chart_window_bench chart_pdf_bench mqtt_bench forecast_bench calibration_bench >/dev/null

scratch=$(mktemp -d)
cleanup() {
  stop_xvfb
  rm -rf "$scratch" "${XDG_RUNTIME_DIR:-}"
}
trap cleanup EXIT

start_xvfb
# A desktop session's runtime folder is a tmpfs (/run/user/UID); /dev/shm
# stands in for it where there is one.
runtime_parent=$scratch
[[ -d /dev/shm && -w /dev/shm ]] && runtime_parent=/dev/shm
export XDG_RUNTIME_DIR
XDG_RUNTIME_DIR=$(mktemp -d "$runtime_parent/pegulon-bench-runtime.XXXXXX")
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

echo "Pegulon benchmarks ($(nproc) cores, display $DISPLAY, build $build)"
echo
# The window program first, as the menu entry starts it; then the command
# pegulon, as typed in a terminal, which hands over to it. A start differs
# from the next by more than the programs differ: 100 runs each.
"$build/bench/startup_bench" 100 "$build/pegulon-window" "$build/pegulon" "$build/bench/empty_window" "$build/bench/text_window"
echo
"$build/bench/cli_bench" 20 "$build/pegulon" "$build/bench/formula_once" "$build/bench/formula_loop"
echo
"$build/bench/log_bench" 20 "$build/bench/log_add_one"
echo
"$build/bench/forecast_bench" 3
echo
"$build/bench/listing_bench" 5 "$build/pegulon" "$build/tests/big_book" "$(command -v sqlite3)"
echo
QT_QPA_PLATFORM=xcb "$build/bench/plot_bench" 20
echo
QT_QPA_PLATFORM=xcb "$build/bench/tankbuch_window_bench" 5 "$build/tests/big_book"
echo
"$build/bench/idle_bench" "$build/pegulon" "$build/bench/empty_window" 10 2
echo
QT_QPA_PLATFORM=xcb "$build/bench/sweep_bench" 5
echo
"$build/bench/ends_bench" 200
echo
"$build/bench/calibration_bench" 20
echo
QT_QPA_PLATFORM=xcb "$build/bench/chart_window_bench" 20
echo
QT_QPA_PLATFORM=offscreen "$build/bench/chart_pdf_bench" 20
echo
"$build/bench/mqtt_bench" "$build/pegulon" 200
