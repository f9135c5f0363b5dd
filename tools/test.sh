#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything and runs every test headless, installing what a fresh
# Debian 12 lacks: formatting, every file's licence line, the pictures
# against their sources, the Debian package with lintian, the test suite
# with sanitizers, a minute of fuzzing the calculation, the calculation's
# tests built by clang, the standard build with Unix Makefiles, the tests of
# dated entries on other days, and last the plain suite, ending with CTest's
# summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-packages.sh build test package
bash tools/check-format.sh
bash tools/check-licence.sh
bash assets/check.sh
bash tools/check-package.sh

cmake --preset asan
cmake --build --preset asan
ctest --preset asan
bash tests/fuzz/run.sh build/fuzz

# A second compiler must show the same 15 digits.
cmake --preset clang
cmake --build --preset clang
ctest --preset clang

# The standard build as Debian's CMake makes it without a preset, with Unix
# Makefiles: a generated file that only Ninja finds fails here.
cmake -S . -B build/make -G "Unix Makefiles"
cmake --build build/make -j"$(nproc)"

cmake --preset ci
cmake --build --preset ci
# The same answers on other days: no test may depend on the day it runs.
bash tools/test-dates.sh build/ci
ctest --preset ci
