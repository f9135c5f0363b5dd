#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Photographs Pegulon on an X display of its own, with no settings of the
# user's, after an optional scenario. Builds nothing: give it a built program.
# Usage: tools/screenshot.sh SCENARIO OUTPUT.png [PEGULON]
#   main     the main window as it opens
#   sweep50  "Inhalt berechnen" on the first-start inputs 50 / 1 / 6, after the
#            sweep: the needle points straight up
#   formula  after "Formel": the main window, the formula window below it
#   model    after "Bild": the main window with the sketch, the model below it
#   dark     as sweep50, on a dark KDE colour scheme (tools/dark-scheme.kdeglobals)
#   contrast as sweep50, with "Hoher Kontrast" remembered from an earlier run
#   kloepper "Inhalt berechnen" on 80 / 1,6 / 3,75 with Klöpper ends remembered
#   menu     the menu "Tank" opened with Alt+T, the main window behind it
#   chart    after Ctrl+P: the main window, the dip chart window below it
#   tankbuch after Ctrl+B on a small log: the Tankbuch window alone; with
#            tankbuch-dark and tankbuch-contrast as dark and contrast do
# PEGULON defaults to build/release/pegulon, else build/ci/pegulon.
# QT_SCALE_FACTOR from the environment is honoured; XVFB_FIRST_DISPLAY
# (default 71) is where the search for a free display starts. SETTINGS, if
# set, are lines of the section [Optionen] written before the start, e.g.
# SETTINGS=$'Form=stehend\nBoden=kloepper' for an upright tank.
set -euo pipefail

usage() {
  sed -n '3,22p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
[[ $# -ge 2 && $# -le 3 ]] || usage
scenario=$1
output=$2
case $scenario in main | sweep50 | formula | model | dark | contrast | kloepper | menu | chart | tankbuch | tankbuch-dark | tankbuch-contrast) ;; *) usage ;; esac

root=$(cd "$(dirname "$0")/.." && pwd)
if [[ $# -eq 3 ]]; then
  pegulon=$3
elif [[ -x $root/build/release/pegulon ]]; then
  pegulon=$root/build/release/pegulon
else
  pegulon=$root/build/ci/pegulon
fi
[[ -x $pegulon ]] || { echo "screenshot.sh: no built program at $pegulon" >&2; exit 1; }

scale=${QT_SCALE_FACTOR:-1}
if ! [[ $scale =~ ^[0-9]+([.][0-9]+)?$ ]] || ! awk -v s="$scale" 'BEGIN { exit !(s > 0) }'; then
  echo "screenshot.sh: QT_SCALE_FACTOR '$scale' is not a positive number" >&2
  exit 2
fi
# A window-relative position at scale 1 in device pixels.
pixels() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", v * s + 0.5 }'; }

bash "$root/tools/install-packages.sh" screenshot
# shellcheck source=tools/xvfb.sh
source "$root/tools/xvfb.sh"

scratch=$(mktemp -d)
pegulon_pid=
# Ends what it started; a process ended by a signal is no reason to stop.
stop() { [[ -n $1 ]] && kill "$1" 2>/dev/null && wait "$1" 2>/dev/null || true; }
cleanup() {
  stop "$pegulon_pid"
  stop_xvfb
  rm -rf "$scratch"
}
trap cleanup EXIT

start_xvfb "$(pixels 1280)x$(pixels 1024)x24"
export QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME="$scratch/config"
export XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_DATA_HOME="$scratch/data"
mkdir -p "$XDG_CONFIG_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
case $scenario in
contrast | tankbuch-contrast) printf '[Optionen]\nh.Text=50\nD.Text=1\nL.Text=6\nKontrast=1\n' >"$XDG_CONFIG_HOME/Zisto.conf" ;;
kloepper | chart)
  printf '[Optionen]\nh.Text=80\nD.Text="1,6"\nL.Text="3,75"\nBoden=kloepper\n' >"$XDG_CONFIG_HOME/Zisto.conf"
  ;;
esac
if [[ -n ${SETTINGS:-} ]]; then
  [[ -f $XDG_CONFIG_HOME/Zisto.conf ]] || printf '[Optionen]\n' >"$XDG_CONFIG_HOME/Zisto.conf"
  printf '%s\n' "$SETTINGS" >>"$XDG_CONFIG_HOME/Zisto.conf"
fi
if [[ $scenario == tankbuch* ]]; then
  fixture=$(dirname "$pegulon")/tests/tankbuch_fixture
  [[ -x $fixture ]] || { echo "screenshot.sh: no built tankbuch_fixture at $fixture" >&2; exit 1; }
  "$fixture" "$XDG_DATA_HOME/pegulon/tankbuch.sqlite"
fi
if [[ $scenario == dark || $scenario == tankbuch-dark ]]; then
  # Qt reads the colours from kdeglobals on a KDE desktop.
  cp "$root/tools/dark-scheme.kdeglobals" "$XDG_CONFIG_HOME/kdeglobals"
  export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5
fi

"$pegulon" >"$scratch/pegulon.log" 2>&1 &
pegulon_pid=$!

find_window() {
  local window
  window=$(timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
  [[ -n $window ]] || { echo "screenshot.sh: no window '$1'" >&2; cat "$scratch/pegulon.log" >&2; exit 1; }
  echo "$window"
}
geometry() {
  # shellcheck disable=SC2034 # all set by the eval, two unused
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "${WIDTH}x${HEIGHT}+${X}+${Y}"
}

# Without a window manager every window opens centred over the main window;
# they are laid out one below the other so that each shows whole.
main=$(find_window Pegulon)
xdotool windowmove --sync "$main" 0 0
# Positions are those of the layout, under the menu bar and the ends.
layout_top=$(($(xdotool getwindowgeometry --shell "$main" | sed -n 's/^HEIGHT=//p') - $(pixels 178)))
click() { xdotool mousemove --window "$1" "$(pixels "$2")" "$(($(pixels "$3") + layout_top))" click 1; }
second=
extra=0
case $scenario in
sweep50 | dark | contrast | kloepper)
  click "$main" 196 29
  sleep 1.5 # 50 ticks of 10 ms, and time to spare
  ;;
formula | model)
  if [[ $scenario == formula ]]; then
    click "$main" 346 29
    second=$(find_window Formel)
  else
    click "$main" 290 29
    second=$(find_window 'Bild Modell Tank')
  fi
  main_height=$(xdotool getwindowgeometry --shell "$main" | sed -n 's/^HEIGHT=//p')
  xdotool windowmove --sync "$second" 0 $((main_height + $(pixels 12)))
  ;;
chart)
  xdotool windowfocus --sync "$main" key ctrl+p
  second=$(find_window Peiltabelle)
  main_height=$(xdotool getwindowgeometry --shell "$main" | sed -n 's/^HEIGHT=//p')
  xdotool windowmove --sync "$second" 0 $((main_height + $(pixels 12)))
  ;;
tankbuch*)
  xdotool windowfocus --sync "$main" key ctrl+b
  main=$(find_window Tankbuch) # photographed alone
  xdotool windowmove --sync "$main" 0 0
  ;;
menu)
  xdotool windowfocus --sync "$main" key alt+t
  extra=$(pixels 140) # the menu reaches below the window
  ;;
esac
# The pointer off every window, so no button is drawn hovered.
xdotool mousemove "$(pixels 1279)" "$(pixels 1023)"
sleep 0.7 # the last paint reaches the screen

import -window root "$scratch/screen.png"
geometry_of_main=$(geometry "$main")
if ((extra > 0)); then
  size=${geometry_of_main%%+*}
  geometry_of_main="${size%x*}x$((${size#*x} + extra))+${geometry_of_main#*+}"
fi
convert "$scratch/screen.png" -crop "$geometry_of_main" +repage "$scratch/main.png"
if [[ -n $second ]]; then
  convert "$scratch/screen.png" -crop "$(geometry "$second")" +repage "$scratch/second.png"
  convert "$scratch/main.png" -size "1x$(pixels 12)" xc:'#9a9a9a' "$scratch/second.png" \
    -background '#9a9a9a' -gravity NorthWest -append "$output"
else
  cp "$scratch/main.png" "$output"
fi
echo "$output"
