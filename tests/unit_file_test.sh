#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bridge's systemd user unit as systemd reads it: verify finds nothing
# to say of an instance named as systemd-escape names it, and the offline
# security rating stays at 5,0 or below. Skipped (77) without systemd-analyze.
# Arguments: the unit's source (.in) and the program its ExecStart runs.
set -euo pipefail
unit_in=$1 program=$2
command -v systemd-analyze >/dev/null || { echo "systemd-analyze is missing"; exit 77; }
[[ -x $program ]] || { echo "no program $program"; exit 77; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
# Without a user manager (as root in CI) it still needs a runtime folder.
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$folder/run}
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
sed "s|@PEGULON_PROGRAM@|$program|" "$unit_in" >"$folder/pegulon-mqtt@.service"
instance="$folder/pegulon-mqtt@$(systemd-escape 'Öl-Tank').service"
# The manual page is installed with the package, not here.
if ! said=$(systemd-analyze --user verify --man=no "$instance" 2>&1) || [[ -n $said ]]; then
  echo "systemd-analyze verify: $said"
  exit 1
fi
rating=$(systemd-analyze --user security --offline=true "$instance" 2>&1 | sed -n 's/.*Overall exposure level for .*: \([0-9.]*\) .*/\1/p')
[[ -n $rating ]] || { echo "no rating"; exit 1; }
echo "exposure $rating"
awk -v r="$rating" 'BEGIN { exit !(r <= 5.0) }' || { echo "exposure $rating is above 5.0"; exit 1; }
