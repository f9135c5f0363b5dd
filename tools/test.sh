#!/usr/bin/env bash
# Builds everything and runs every test headless, installing what a fresh
# Debian 12 lacks. Ends with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-packages.sh build test
bash tools/check-format.sh
cmake --preset ci
cmake --build --preset ci
ctest --preset ci
