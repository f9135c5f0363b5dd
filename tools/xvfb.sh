# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that need an X display of their own.
# start_xvfb [SIZE]: starts Xvfb on the first free display from
# $XVFB_FIRST_DISPLAY (default 71) on, exports DISPLAY, sets xvfb_pid.
# stop_xvfb: ends it again.

start_xvfb() {
  local size=${1:-1280x1024x24} number first=${XVFB_FIRST_DISPLAY:-71}
  for ((number = first; number < first + 100; ++number)); do
    [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]] && continue
    Xvfb ":$number" -screen 0 "$size" -dpi 96 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    # Another script may have taken the same display a moment earlier:
    # then this server dies and the next number is tried. The display is
    # ours only once its lock names this server: the other's socket may be
    # there while this one is still starting up.
    local owner
    for _ in $(seq 100); do
      owner=$( { tr -dc 0-9 <"/tmp/.X$number-lock"; } 2>/dev/null || true)
      if [[ -S /tmp/.X11-unix/X$number && $owner == "$xvfb_pid" ]] && kill -0 "$xvfb_pid" 2>/dev/null; then
        export DISPLAY=":$number"
        return 0
      fi
      [[ -n $owner && $owner != "$xvfb_pid" ]] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    kill "$xvfb_pid" 2>/dev/null || true
  done
  xvfb_pid=
  echo "no free X display" >&2
  return 1
}

stop_xvfb() {
  [[ -n ${xvfb_pid:-} ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
  return 0
}
