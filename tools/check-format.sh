#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails if any C++ source differs from what clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
[[ ${#sources[@]} -eq 0 ]] && exit 0
clang-format --dry-run --Werror "${sources[@]}"
echo "format: ${#sources[@]} files clean"
