#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the keyboard journey of the accessibility test with the screen
# reader Orca listening, under a window manager, and prints what Orca would
# say: type the three inputs, calculate, copy, open and close "Formel" and
# "Bild", answer a message, quit with Ctrl+Q. Speech and braille stay off;
# Orca's debug log records every utterance as "SPEECH OUTPUT:". Orca speaks
# German where its translation has the words ("Schalter", "Rahmen").
#
# Usage: tools/orca-journey.sh [PATH/TO/pegulon [FULL-LOG [JOURNEY]]]
#   default program build/ci/pegulon; FULL-LOG keeps Orca's whole debug log
#   ("" for none); JOURNEY is another script of tests/e2e that takes the
#   program alone, such as atspi_chart.py for the dip chart's rows.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/ci/pegulon}")
full_log=${2:-}
journey=${3:-atspi_journey.py}
[[ -x $program ]] || {
  echo "orca-journey: no program at $program (cmake --preset ci && cmake --build --preset ci)" >&2
  exit 1
}
bash tools/install-packages.sh screen-reader
# shellcheck source=atspi-session.sh
source tools/atspi-session.sh
find_atspi_python || {
  echo "orca-journey: no python3 with pyatspi" >&2
  exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/pegulon-orca.XXXXXX")
helpers=()
# end PID: asks first, then insists; Orca handles a signal only between
# events, which may never come once the program has gone.
end() {
  kill "$1" 2>/dev/null || return 0
  for ((tries = 0; tries < 50; ++tries)); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
cleanup() {
  local status=$?
  set +e
  local index
  for ((index = ${#helpers[@]} - 1; index >= 0; --index)); do
    end "${helpers[index]}"
  done
  stop_atspi_session
  [[ -n $full_log && -f $work/orca.log ]] && cp "$work/orca.log" "$full_log"
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

source tools/xvfb.sh
export XVFB_FIRST_DISPLAY=${PEGULON_ORCA_FIRST_DISPLAY:-120}
start_atspi_session "$work"
a11y_bus=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress)
a11y_bus=${a11y_bus// /}

openbox >"$work/openbox.out" 2>&1 &
helpers+=($!)
mkdir -p "$work/orca-settings"
# Orca writes its debug log through a buffer that is lost when it is ended
# hard; opened line by line, every utterance is on disk as it is made.
LANGUAGE=de LC_ALL=C.UTF-8 "$python" - "$work/orca.log" "$work/orca-settings" >"$work/orca.out" 2>&1 <<'PYTHON' &
import builtins
import runpy
import sys

log, settings = sys.argv[1], sys.argv[2]
plain_open = builtins.open


def open_log_by_line(file, mode="r", *args, **kwargs):
    if file == log:
        return plain_open(file, mode, buffering=1)
    return plain_open(file, mode, *args, **kwargs)


builtins.open = open_log_by_line
sys.argv = ["orca", "--replace", "-u", settings, "-d", "speech", "-d", "braille", "--debug-file=" + log]
runpy.run_path("/usr/bin/orca", run_name="__main__")
PYTHON
helpers+=($!)
# Orca is ready when the registry lists the events it listens to.
orca_listens() {
  dbus-send --bus="$a11y_bus" --print-reply --dest=org.a11y.atspi.Registry /org/a11y/atspi/registry \
    org.a11y.atspi.Registry.GetRegisteredEvents 2>/dev/null | grep -q '"window:activate"\|"Window:Activate:"'
}
for ((tries = 0; tries < 600; ++tries)); do
  orca_listens && break
  sleep 0.1
done
orca_listens || {
  echo "orca-journey: Orca did not start" >&2
  exit 1
}

status=0
PEGULON_JOURNEY_PAUSE=${PEGULON_JOURNEY_PAUSE:-1} "$python" "tests/e2e/$journey" "$program" || status=$?
sleep 1 # Orca's last words on the program's end
echo "--- Orca's speech:"
sed -n "s/^[0-9:.]* - SPEECH OUTPUT: \('[^']*'\).*/\1/p" "$work/orca.log"
exit "$status"
