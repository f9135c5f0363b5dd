#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzzers with clang++ (no Qt, no CMake) and runs each over a copy
# of its seed corpus for a bounded time: the calculation, then what reads
# outside input on the command line (batch lines, entry times, quoting) for
# half that time. Exits non-zero if a build fails or a fuzzer finds a crash,
# a sanitizer report or a failed check; the input that did it is left in
# the build directory.
#
# Usage: tests/fuzz/run.sh [BUILD_DIR] [SECONDS]
#   BUILD_DIR defaults to build/fuzz, SECONDS to $FUZZ_SECONDS or 60.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/fuzz}
seconds=${2:-${FUZZ_SECONDS:-60}}
[[ $seconds =~ ^[0-9]+$ && $seconds -gt 0 ]] || {
  echo "fuzz: time must be a whole number of seconds, got '$seconds'" >&2
  exit 2
}
command -v clang++ >/dev/null || {
  echo "fuzz: clang++ missing (bash tools/install-packages.sh test)" >&2
  exit 2
}

mkdir -p "$build"
build=$(cd "$build" && pwd)

# Half the cores, at most 4, so the run fits a small CI machine.
cores=$(nproc)
jobs=$((cores / 2))
((jobs < 1)) && jobs=1
((jobs > 4)) && jobs=4

# fuzz NAME CORPUS SECONDS MAX_LEN SOURCES...: builds NAME, replays the seeds
# of tests/fuzz/CORPUS, then fuzzes a copy of them for SECONDS.
fuzz() {
  local name=$1 seeds=$root/tests/fuzz/$2 time=$3 length=$4
  shift 4
  local fuzzer=$build/$name
  echo "fuzz: building $fuzzer"
  # The same rounding as the program: no fused multiply-add.
  clang++ -std=c++20 -g -O1 -ffp-contract=off \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -Wall -Wextra -pedantic -Werror \
    -I"$root" "$@" -o "$fuzzer"

  rm -f "$build"/crash-* "$build"/leak-* "$build"/timeout-* "$build"/oom-*

  # Every seed once, on its own: a seed that fails names a known fault (the
  # fuzzing below would skip it).
  echo "fuzz: replaying the seeds of $name"
  if ! "$fuzzer" -artifact_prefix="$build/" "$seeds"/* >"$build/$name.seeds.log" 2>&1; then
    grep -E '^(Running: |check failed|  h=|  kind=|  input|result text|SUMMARY)' "$build/$name.seeds.log" |
      tail -n 6 >&2
    echo "fuzz: FAILED on a seed; log $build/$name.seeds.log" >&2
    return 1
  fi

  # libFuzzer adds what it learns to the first corpus directory; the seeds in
  # the tree stay as they are.
  local corpus=$build/$name.corpus
  rm -rf "$corpus"
  mkdir -p "$corpus"
  cp "$seeds"/* "$corpus"/

  local seeded=("$corpus"/*) status=0
  echo "fuzz: $jobs worker(s) for ${time} s over ${#seeded[@]} seed(s)"
  # The programs' own messages (close_fd_mask=2: stderr) would fill the log.
  (cd "$build" && ASAN_OPTIONS=abort_on_error=0:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$fuzzer" "$corpus" -dict="$root/tests/fuzz/fields.dict" -max_total_time="$time" -max_len="$length" \
    -timeout=10 -rss_limit_mb=1024 -fork="$jobs" -ignore_crashes=0 -close_fd_mask=2 -artifact_prefix="$build/" \
    >"$build/$name.log" 2>&1) ||
    status=$?

  local findings=("$build"/crash-* "$build"/leak-* "$build"/timeout-* "$build"/oom-*) found=() file
  for file in "${findings[@]}"; do
    [[ -e $file ]] && found+=("$file")
  done
  if ((status != 0 || ${#found[@]} > 0)); then
    tail -n 40 "$build/$name.log" >&2
    echo "fuzz: FAILED (exit $status); log $build/$name.log" >&2
    for file in "${found[@]}"; do
      echo "fuzz: finding $file:" >&2
      od -c "$file" | head -n 8 >&2
    done
    return 1
  fi
  grep -E '^#[0-9]+: cov:' "$build/$name.log" | tail -n 1 || true
  echo "fuzz: $name passed, no findings in ${time} s"
}

fuzz content_fuzzer corpus "$seconds" 256 "$root"/calc/*.cpp "$root"/chart/content_source.cpp \
  "$root/tests/fuzz/content_fuzzer.cpp"
# Lines up to past the batch's limit of 4096 bytes.
fuzz input_fuzzer input_corpus $(((seconds + 1) / 2)) 5000 \
  "$root"/calc/*.cpp "$root"/text/*.cpp "$root"/files/safe_write.cpp \
  "$root"/chart/{chart_text,content_source,dip_chart,maker_chart,number_style}.cpp \
  "$root"/cli/{arguments,batch,line_reader,options,readings}.cpp "$root"/tankbuch/{time_text,degree_days,dwd_climate_file,report_numbers,weather}.cpp \
  "$root/tests/fuzz/input_fuzzer.cpp"
