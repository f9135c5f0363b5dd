#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Pegulon and starts it, installing what a fresh Debian 12 lacks.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-packages.sh build
cmake --preset release >/dev/null
cmake --build --preset release
exec ./build/release/pegulon
