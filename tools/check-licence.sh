#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails if a source, header, script, CMake file, picture source or data file
# lacks its SPDX-License-Identifier line at the top: the first line, or the
# second after a shebang or an XML declaration. Files whose format has no
# comments (the fuzzer's seed inputs, JSON, the Debian changelog and
# copyright file) are covered by the copyright file instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- \
  '*.cpp' '*.h' '*.sh' '*.py' '*.cmake' '*CMakeLists.txt' '*.svg' '*.xml' '*.desktop' '*.desktop.in' \
  '*.1' '*.supp' '*.dict' Makefile .ci/run .clang-format .gitignore)
unmarked=()
for file in "${files[@]}"; do
  [[ -f $file ]] || continue
  head -n 2 "$file" | grep -Eq 'SPDX-License-Identifier: (GPL-3\.0-or-later|CC0-1\.0)( |$)' || unmarked+=("$file")
done
if [[ ${#unmarked[@]} -gt 0 ]]; then
  printf 'licence: no SPDX-License-Identifier line at the top of %s\n' "${unmarked[@]}" >&2
  exit 1
fi
echo "licence: ${#files[@]} files name their licence"
