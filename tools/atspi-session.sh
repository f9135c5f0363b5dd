# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that talk to the program over the accessibility
# bus, as a screen reader does. Needs tools/xvfb.sh sourced first.
#
# start_atspi_session DIR: in folder DIR, starts an X server, a private
#   D-Bus session bus and the accessibility bus on it, and exports what a
#   program needs to find them; nothing of the user's desktop session is
#   seen. Sets atspi_session_pids.
# stop_atspi_session: ends all of them again, last started first.
# find_atspi_python: sets python to a python3 that has pyatspi.

atspi_session_pids=()

# The system's Python carries the accessibility bindings, whatever python3
# comes first on the path.
find_atspi_python() {
  local candidate
  python=
  for candidate in /usr/bin/python3 python3; do
    if "$candidate" -c 'import pyatspi' 2>/dev/null; then
      python=$candidate
      return 0
    fi
  done
  return 1
}

start_atspi_session() {
  local dir=$1
  mkdir -p "$dir/config" "$dir/cache" "$dir/data"
  mkdir -p -m 700 "$dir/runtime"
  unset SESSION_MANAGER AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS
  export XDG_CONFIG_HOME=$dir/config XDG_CACHE_HOME=$dir/cache XDG_DATA_HOME=$dir/data XDG_RUNTIME_DIR=$dir/runtime
  start_xvfb 1280x1024x24 || return 1

  # The bus stays a child of this shell, so that it is known and ended.
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$dir/session-bus" >/dev/null 2>&1 &
  atspi_session_pids+=($!)
  local tries
  for ((tries = 0; tries < 200; ++tries)); do
    [[ -s $dir/session-bus ]] && break
    sleep 0.05
  done
  [[ -s $dir/session-bus ]] || {
    echo "atspi-session: the session bus did not start" >&2
    return 1
  }
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$dir/session-bus")
  export DBUS_SESSION_BUS_ADDRESS

  # The launcher starts the accessibility bus and its registry, and ends
  # them when it is ended.
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$dir/at-spi-bus-launcher.log" 2>&1 &
  atspi_session_pids+=($!)
  for ((tries = 0; tries < 200; ++tries)); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
      >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "atspi-session: the accessibility bus did not start" >&2
  return 1
}

stop_atspi_session() {
  local index pid
  for ((index = ${#atspi_session_pids[@]} - 1; index >= 0; --index)); do
    pid=${atspi_session_pids[index]}
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  atspi_session_pids=()
  stop_xvfb
}
