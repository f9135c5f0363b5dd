#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the calculation fuzzer with clang++ (no Qt, no CMake) and runs it
# over a copy of the seed corpus for a bounded time. Exits non-zero if the
# build fails or the fuzzer finds a crash, a sanitizer report or a failed
# check; the input that did it is left in the build directory.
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
fuzzer=$build/content_fuzzer

echo "fuzz: building $fuzzer"
# The same rounding as the program: no fused multiply-add.
clang++ -std=c++20 -g -O1 -ffp-contract=off \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -Wall -Wextra -pedantic -Werror \
  -I"$root" "$root"/calc/*.cpp "$root/tests/fuzz/content_fuzzer.cpp" -o "$fuzzer"

rm -f "$build"/crash-* "$build"/leak-* "$build"/timeout-* "$build"/oom-*

# Every seed once, on its own: a seed that fails names a known fault (the
# fuzzing below would skip it).
echo "fuzz: replaying the seeds"
if ! "$fuzzer" -artifact_prefix="$build/" "$root"/tests/fuzz/corpus/* >"$build/seeds.log" 2>&1; then
  grep -E '^(Running: |check failed|  h=|  kind=|result text|SUMMARY)' "$build/seeds.log" | tail -n 6 >&2
  echo "fuzz: FAILED on a seed; log $build/seeds.log" >&2
  exit 1
fi

# libFuzzer adds what it learns to the first corpus directory; the seeds in
# the tree stay as they are.
corpus=$build/corpus
rm -rf "$corpus"
mkdir -p "$corpus"
cp "$root"/tests/fuzz/corpus/* "$corpus"/

# Half the cores, at most 4, so the run fits a small CI machine.
cores=$(nproc)
jobs=$((cores / 2))
((jobs < 1)) && jobs=1
((jobs > 4)) && jobs=4

seeds=("$corpus"/*)
echo "fuzz: $jobs worker(s) for ${seconds} s over ${#seeds[@]} seed(s)"
cd "$build"
status=0
ASAN_OPTIONS=abort_on_error=0:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  "$fuzzer" "$corpus" -dict="$root/tests/fuzz/fields.dict" -max_total_time="$seconds" -max_len=256 \
  -timeout=10 -rss_limit_mb=1024 -fork="$jobs" -ignore_crashes=0 -artifact_prefix="$build/" \
  >"$build/fuzz.log" 2>&1 ||
  status=$?

findings=("$build"/crash-* "$build"/leak-* "$build"/timeout-* "$build"/oom-*)
found=()
for file in "${findings[@]}"; do
  [[ -e $file ]] && found+=("$file")
done
if ((status != 0 || ${#found[@]} > 0)); then
  tail -n 40 "$build/fuzz.log" >&2
  echo "fuzz: FAILED (exit $status); log $build/fuzz.log" >&2
  for file in "${found[@]}"; do
    echo "fuzz: finding $file:" >&2
    od -c "$file" | head -n 8 >&2
  done
  exit 1
fi
grep -E '^#[0-9]+: cov:' "$build/fuzz.log" | tail -n 1 || true
echo "fuzz: passed, no findings in ${seconds} s"
