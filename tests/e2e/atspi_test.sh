#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the keyboard journey of atspi_journey.py (or another script of this
# folder, given with its arguments) against the built program,
# with an X server, a D-Bus session and an accessibility bus of its own and
# no window manager; ends every process it started, whatever happens.
#
# Usage: tests/e2e/atspi_test.sh PATH/TO/pegulon [SCRIPT.py [ARGUMENT…]]
set -euo pipefail

[[ $# -ge 1 ]] || {
  echo "usage: $0 PATH/TO/pegulon [SCRIPT.py [ARGUMENT…]]" >&2
  exit 2
}
program=$(realpath "$1")
script=${2:-atspi_journey.py}
shift $(($# >= 2 ? 2 : 1))
here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "atspi: FAILED: $*" >&2
  exit 1
}

for tool in Xvfb xdotool xclip dbus-daemon dbus-send /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || fail "$tool missing (bash tools/install-packages.sh test)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pegulon-atspi.XXXXXX")
cleanup() {
  local status=$?
  set +e
  stop_atspi_session
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# shellcheck source=../../tools/xvfb.sh
source "$here/../../tools/xvfb.sh"
# shellcheck source=../../tools/atspi-session.sh
source "$here/../../tools/atspi-session.sh"
find_atspi_python || fail "no python3 with pyatspi (bash tools/install-packages.sh test)"
export XVFB_FIRST_DISPLAY=${PEGULON_ATSPI_FIRST_DISPLAY:-130}
start_atspi_session "$work" || fail "no accessibility session"
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI QT_ACCESSIBILITY
# Built with sanitizers, the program still stops at the first memory error;
# only the leak check at its end is left out: on a busy machine its tracer
# at times crashes over Qt's D-Bus thread, and leaks are the unit tests' to find.
[[ -n ${ASAN_OPTIONS:-} ]] && export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
"$python" "$here/$script" "$program" "$@"
