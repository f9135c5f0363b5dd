#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the built program as a user does, under an X server of its own and
# with a settings folder of its own: types and pastes into the fields,
# clicks, reads the clipboard, answers message boxes, closes the program and
# starts it again, last on a dark colour scheme with a German keyboard.
# Every wait is bounded polling.
#
# Usage: tests/e2e/e2e_test.sh PATH/TO/pegulon
set -euo pipefail

[[ $# -eq 1 ]] || {
  echo "usage: $0 PATH/TO/pegulon" >&2
  exit 2
}
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

say() { echo "e2e: $*"; }
fail() {
  echo "e2e: FAILED: $*" >&2
  exit 1
}

for tool in Xvfb xdotool xclip python3 setxkbmap; do
  command -v "$tool" >/dev/null || fail "$tool missing (bash tools/install-packages.sh test)"
done
[[ -x $program ]] || fail "no program at $program"

work=$(mktemp -d "${TMPDIR:-/tmp}/pegulon-e2e.XXXXXX")
mkdir -p "$work/config" "$work/cache" "$work/data"
mkdir -m 700 "$work/runtime"
settings_file=$work/config/Zisto.conf
program_pid=
program_env=() # more of the desktop's environment for the next start
clipboard_owners=()

cleanup() {
  local status=$?
  set +e
  if [[ -n $program_pid ]]; then
    kill "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
  fi
  for owner in "${clipboard_owners[@]}"; do
    kill "$owner" 2>/dev/null
    wait "$owner" 2>/dev/null
  done
  stop_xvfb
  if ((status != 0)); then
    for log in "$work"/program*.log; do
      [[ -s $log ]] && { echo "--- $(basename "$log")" && tail -n 20 "$log"; } >&2
    done
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# wait_for SECONDS WHAT COMMAND...: polls COMMAND until it succeeds.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$(($(now_ms) + seconds * 1000))
  until "$@"; do
    (($(now_ms) < deadline)) || fail "$what: not within $seconds s"
    sleep 0.05
  done
}

# --- the X server ----------------------------------------------------------

# shellcheck source=../../tools/xvfb.sh
source "$here/../../tools/xvfb.sh"
start_x_server() {
  XVFB_FIRST_DISPLAY=${PEGULON_E2E_FIRST_DISPLAY:-100} start_xvfb 1600x1200x24 || fail "no free X display"
  say "X server on display $DISPLAY"
}

# --- windows, pixels, clipboard ----------------------------------------------

# Prints the ids of the shown windows whose title is exactly $1.
windows_titled() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
window_count() { windows_titled "$1" | wc -l; }
has_window() { [[ $(window_count "$1") -ge 1 ]]; }
has_no_window() { [[ $(window_count "$1") -eq 0 ]]; }

# Positions below are those of the layout, which stands under the menu bar
# and the line naming the ends, $layout_top pixels down.
layout_top=0
ink() { python3 "$here/xwindow.py" ink "$main_window" "$1" "$(($2 + layout_top))" "$3" "$4"; }

# The clipboard symbol covers the middle of its place when shown; below the
# result field there is nothing else.
clip_shown() { (($(ink 176 105 40 40) > 200)); }
clip_hidden() { (($(ink 176 105 40 40) == 0)); }

clipboard() { timeout 5 xclip -selection clipboard -o 2>/dev/null || true; }
clipboard_is() { [[ $(clipboard) == "$1" ]]; }
clipboard_is_not() { [[ $(clipboard) != "$1" ]]; }

# xclip owns the clipboard until another program takes it over; kept in the
# foreground, so that this script knows it and ends it.
put_on_clipboard() {
  printf '%s' "$1" >"$work/clipboard-text"
  xclip -quiet -selection clipboard -i "$work/clipboard-text" >/dev/null 2>&1 &
  clipboard_owners+=($!)
  wait_for 5 "xclip offers the text on the clipboard" clipboard_is "$1"
}

# --- the program -------------------------------------------------------------

program_running() {
  local state=
  [[ -r /proc/$program_pid/stat ]] && read -r _ _ state _ <"/proc/$program_pid/stat"
  [[ -n $state && $state != Z ]]
}
program_ended() { ! program_running; }

start_program() {
  local run=$1
  # CTest runs the GUI tests offscreen; this one needs the real display. The
  # program sees neither the user's settings nor their desktop session.
  env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_ENABLE_HIGHDPI_SCALING -u QT_FONT_DPI \
    -u DBUS_SESSION_BUS_ADDRESS -u SESSION_MANAGER \
    QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" \
    XDG_RUNTIME_DIR="$work/runtime" "${program_env[@]}" "$program" >"$work/program-$run.log" 2>&1 &
  program_pid=$!
  wait_for 20 "the main window 'Pegulon' of start $run" has_window Pegulon
  main_window=$(windows_titled Pegulon | head -n 1)
  local size width height
  size=$(xdotool getwindowgeometry "$main_window" | sed -n 's/^ *Geometry: //p')
  width=${size%x*}
  height=${size#*x}
  layout_top=$((height - 178))
  [[ $width == 568 ]] && ((layout_top >= 0 && layout_top <= 60)) ||
    fail "main window is $size, the clicks expect 568 wide and the layout's 178 under at most 60 for the menus"
  say "start $run: main window shown, $size, the layout $layout_top pixels down"
}

# Waits for the program to end and checks its exit status.
expect_program_end() {
  wait_for 10 "the program ends" program_ended
  local status=0
  wait "$program_pid" || status=$?
  program_pid=
  [[ $status -eq 0 ]] || fail "the program ended with status $status"
  say "ok: the program ended with status 0"
}

expect_running() { program_running || fail "the program is no longer running after $1"; }

# --- what the user does ------------------------------------------------------

declare -A place=(
  [h]="80 34" [D]="80 78" [L]="80 122"
  [start]="196 29" [clip]="196 125" [Bild]="290 29" [Formel]="346 29" [exit]="542 148"
)

click() {
  local x y
  read -r x y <<<"${place[$1]}"
  xdotool mousemove --window "$main_window" "$x" $((y + layout_top)) click 1
}

# Three clicks select the whole field, so what is typed or pasted replaces it
# (Ctrl+A is one of the keys the fields ignore).
select_field() {
  local x y
  read -r x y <<<"${place[$1]}"
  xdotool mousemove --window "$main_window" "$x" $((y + layout_top)) click --repeat 3 --delay 60 1
}

type_into() {
  select_field "$1"
  xdotool type --delay 15 "$2"
}

paste_into() {
  put_on_clipboard "$2"
  select_field "$1"
  xdotool key shift+Insert
}

type_inputs() {
  type_into h "$1"
  type_into D "$2"
  type_into L "$3"
}

# Computes, waits for the sweep to end and copies the result into $copied.
compute_and_copy() {
  put_on_clipboard "nichts kopiert"
  click start
  wait_for 10 "the clipboard symbol after the sweep" clip_shown
  click clip
  wait_for 5 "the result on the clipboard" clipboard_is_not "nichts kopiert"
  wait_for 5 "the clipboard symbol hides after copying" clip_hidden
  copied=$(clipboard)
}

# Computes with what the fields hold and expects a message box instead of a
# result; answers it with Enter.
expect_message_box() {
  local what=$1
  click start
  wait_for 5 "a message box 'Zisto' for $what" has_window Zisto
  [[ $(window_count Zisto) -eq 1 ]] || fail "more than one message box for $what"
  local box
  box=$(windows_titled Zisto)
  xdotool windowfocus --sync "$box" key Return
  wait_for 5 "the message box for $what closes on Enter" has_no_window Zisto
  expect_running "$what"
  clip_hidden || fail "$what: the gauge offers a result all the same"
  say "ok: $what: message box 'Zisto', program still running, no result offered"
}

# --- the scenarios -----------------------------------------------------------

start_x_server

say "check: the worked example 80 / 2 / 6,25 gives 7334,2451661... litres"
start_program 1
type_inputs 80 2 6,25
compute_and_copy
[[ $copied == 7334,2451661* ]] || fail "clipboard holds '$copied', expected 7334,2451661..."
say "ok: clipboard holds $copied"

say "check: an overfull tank (101 / 1 / 6) is refused"
type_inputs 101 1 6
expect_message_box "fill height 101 cm in a 1 m tank"

say "check: pasted texts that are no numbers are refused"
long_number=$(printf '9%.0s' {1..5000})
declare -A valid=([h]=50 [D]=1 [L]=6)
type_inputs "${valid[h]}" "${valid[D]}" "${valid[L]}"
while IFS='|' read -r field text; do
  paste_into "$field" "$text"
  if [[ ${#text} -gt 20 ]]; then
    expect_message_box "${#text} digits pasted into $field"
  else
    expect_message_box "'$text' pasted into $field"
  fi
  type_into "$field" "${valid[$field]}"
done <<EOF
L|6.25
D|abc
h|1E400
D|,
L|$long_number
h|-5
EOF

say "check: the inputs survive closing with the exit symbol and starting again"
type_inputs 37 1,5 4
compute_and_copy
before=$copied
[[ -n $before ]] || fail "no result for 37 / 1,5 / 4"
click exit
expect_program_end
[[ -f $settings_file ]] || fail "no settings file $settings_file after closing"
for expected in 'h\.Text=37' 'D\.Text="?1,5"?' 'L\.Text=4'; do
  grep -Eqx "$expected" "$settings_file" || fail "settings file lacks $expected: $(tr '\n' ' ' <"$settings_file")"
done
say "ok: Zisto.conf holds h 37, D 1,5, L 4"
start_program 2
compute_and_copy
after=$copied
[[ $after == "$before" ]] || fail "after starting again the result is '$after', before closing it was '$before'"
say "ok: after starting again, without typing, the result is again $after"

say "check: 'Formel' and 'Bild' open one window each, however often clicked"
# Both open in the middle of the screen; a user moves them off the buttons.
declare -A title=([Formel]="Formel" [Bild]="Bild Modell Tank")
declare -A parking=([Formel]="0 0" [Bild]="1100 0")
for caption in Formel Bild; do
  click "$caption"
  wait_for 5 "the window '${title[$caption]}'" has_window "${title[$caption]}"
  read -r x y <<<"${parking[$caption]}"
  xdotool windowmove --sync "$(windows_titled "${title[$caption]}")" "$x" "$y"
  click "$caption"
  # A second window would be there at once: none within a second is enough.
  deadline=$(($(now_ms) + 1000))
  while (($(now_ms) < deadline)); do
    count=$(window_count "${title[$caption]}")
    [[ $count -eq 1 ]] || fail "$count windows '${title[$caption]}' after two clicks on '$caption'"
    sleep 0.1
  done
  say "ok: two clicks on '$caption', one window '${title[$caption]}'"
done
expect_running "opening the information windows"

say "check: closing the main window ends the program, its other windows with it"
python3 "$here/xwindow.py" close "$main_window"
expect_program_end
if ! has_no_window Formel || ! has_no_window "Bild Modell Tank"; then
  fail "information windows left behind"
fi
grep -Eqx 'h\.Text=37' "$settings_file" || fail "settings lost on closing the main window"
say "ok: no window left, settings kept"

# --- a store left as real machines leave it -----------------------------------

# Clicks the exit symbol and waits for the end; prints the milliseconds
# from the click to the end, which must be under 2 s (a hang check).
exit_timed() {
  local started ended
  started=$(now_ms)
  click exit
  wait_for 5 "the program ends after the exit symbol" program_ended
  ended=$(now_ms)
  expect_program_end
  (( ended - started < 2000 )) || fail "closing took $((ended - started)) ms"
  closing_ms=$((ended - started))
}

# Clicks the exit symbol, expects the question 'Zisto' within 2 s and ends
# without saving with Enter, its default answer, within 2 s of the click.
exit_through_question() {
  local what=$1 started ended
  started=$(now_ms)
  click exit
  wait_for 2 "the question 'Zisto' when $what" has_window Zisto
  local box
  box=$(windows_titled Zisto)
  xdotool windowfocus --sync "$box" key Return
  wait_for 2 "the program ends on Enter when $what" program_ended
  ended=$(now_ms)
  expect_program_end
  closing_ms=$((ended - started))
}

say "check: a leftover empty lock neither holds up the end nor loses the inputs"
start_program lock-empty
type_inputs 21 1 3
: >"$settings_file.lock"
exit_timed
grep -Eqx 'h\.Text=21' "$settings_file" || fail "empty lock: h 21 not saved: $(tr '\n' ' ' <"$settings_file")"
[[ ! -e $settings_file.lock ]] || fail "empty lock: the leftover lock is still there"
say "ok: empty lock: ended ${closing_ms} ms after the click, 21 / 1 / 3 saved, the lock gone"

say "check: a lock that is a folder is told, and the store stays as it was"
cp -p "$settings_file" "$work/before.conf"
mkdir "$settings_file.lock"
start_program lock-folder
type_inputs 22 1 3
exit_through_question "the lock is a folder"
cmp -s "$settings_file" "$work/before.conf" || fail "lock folder: the store changed"
[[ -d $settings_file.lock ]] || fail "lock folder: the folder is gone"
say "ok: lock folder: question shown, ended ${closing_ms} ms after the click, store unchanged"

say "check: SIGTERM while the question is open ends the program within a second"
start_program lock-folder-term
type_inputs 22 1 3
click exit
wait_for 2 "the question 'Zisto' when the lock is a folder" has_window Zisto
started=$(now_ms)
kill -s TERM "$program_pid"
wait_for 1 "the program ends within a second of SIGTERM" program_ended
ended=$(now_ms)
expect_program_end
grep -q 'Eingaben nicht gespeichert, die Sperrdatei Zisto.conf.lock ist ein Ordner' "$work/program-lock-folder-term.log" ||
  fail "SIGTERM at the question: the reason is not on standard error"
cmp -s "$settings_file" "$work/before.conf" || fail "SIGTERM at the question: the store changed"
rmdir "$settings_file.lock"
say "ok: SIGTERM at the question: ended $((ended - started)) ms after the signal, the reason on standard error"

if [[ $(id -u) -eq 0 ]]; then
  say "check: a device behind a linked Zisto.conf stays a device"
  mknod "$work/knoten" c 1 3
  mv "$settings_file" "$work/before.conf"
  ln -s ../knoten "$settings_file"
  start_program device
  type_inputs 23 1 3
  exit_through_question "the store is a link to a device"
  [[ -c $work/knoten ]] || fail "device: $work/knoten is no longer a device"
  [[ -L $settings_file ]] || fail "device: Zisto.conf is no longer a link"
  rm "$settings_file" "$work/knoten"
  mv "$work/before.conf" "$settings_file"
  say "ok: device: question shown, still a character device behind the link"
else
  say "skipped: a device behind the link needs root for mknod"
fi

say "check: a UTF-16 Zisto.conf is kept aside whole, and the window says so"
printf '[Optionen]\nh.Text=24\nD.Text=1\nL.Text=3\n' | iconv -f UTF-8 -t UTF-16 >"$work/utf16.conf"
cp "$work/utf16.conf" "$settings_file"
start_program utf16
wait_for 5 "the message 'Zisto' about the unreadable store" has_window Zisto
xdotool windowfocus --sync "$(windows_titled Zisto)" key Return
wait_for 5 "the message closes on Enter" has_no_window Zisto
aside=$(find "$work/config" -maxdepth 1 -name 'Zisto.conf.unlesbar-*' | head -n 1)
[[ -n $aside ]] || fail "utf16: no Zisto.conf.unlesbar-* beside the store"
cmp -s "$aside" "$work/utf16.conf" || fail "utf16: $aside is not the old file"
type_inputs 25 1 3
exit_timed
grep -Eqx 'h\.Text=25' "$settings_file" || fail "utf16: the fresh store lacks h 25"
rm "$aside"
say "ok: utf16: told at start, kept whole as $(basename "$aside"), the fresh store saved"

say "check: without a display the window program says so in one sentence"
nodisplay=$(mktemp -d "$work/nodisplay.XXXXXX")
status=0
(cd "$nodisplay" && ulimit -c unlimited && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  XDG_CONFIG_HOME="$work/config" "$program" >"$nodisplay/out" 2>"$nodisplay/err") || status=$?
[[ $status -eq 1 ]] || fail "without a display: status $status, expected 1"
[[ $(wc -l <"$nodisplay/err") -eq 1 ]] || fail "without a display: not one line: $(cat "$nodisplay/err")"
grep -q 'DISPLAY' "$nodisplay/err" && grep -q -- '--help' "$nodisplay/err" ||
  fail "without a display: the sentence names neither DISPLAY nor --help: $(cat "$nodisplay/err")"
[[ ! -s $nodisplay/out ]] || fail "without a display: something on standard output"
# Status 1 from _exit, not 134 from abort: no core file, wherever the
# kernel's core_pattern would put one.
[[ -z $(find "$nodisplay" -name 'core*') ]] || fail "without a display: a core file"
say "ok: without a display: status 1, one sentence: $(cat "$nodisplay/err")"
status=0
(cd "$nodisplay" && ulimit -c unlimited && env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:1999 \
  XDG_CONFIG_HOME="$work/config" "$program" >"$nodisplay/out" 2>"$nodisplay/err") || status=$?
[[ $status -eq 1 && $(wc -l <"$nodisplay/err") -eq 1 ]] && grep -q ':1999' "$nodisplay/err" ||
  fail "a display that cannot be opened: status $status: $(cat "$nodisplay/err")"
[[ -z $(find "$nodisplay" -name 'core*') ]] || fail "a display that cannot be opened: a core file"
say "ok: a display that cannot be opened: status 1, one sentence: $(cat "$nodisplay/err")"

say "check: the end of the desktop session (SIGTERM, SIGHUP, SIGINT) saves the inputs"
# The result, or the message box, shows that the program has taken in what
# was typed before the signal comes.
while read -r signal h D L wait_on; do
  start_program "$signal"
  type_inputs "$h" "$D" "$L"
  click start
  if [[ $wait_on == box ]]; then
    wait_for 5 "the message box for $h / $D / $L" has_window Zisto
  else
    wait_for 10 "the clipboard symbol after the sweep" clip_shown
  fi
  kill -s "$signal" "$program_pid"
  expect_program_end
  has_no_window Zisto || fail "the message box outlived the program"
  for expected in "h\\.Text=$h" "D\\.Text=\"?$D\"?" "L\\.Text=$L"; do
    grep -Eqx "$expected" "$settings_file" || fail "SIG$signal: settings file lacks $expected: $(tr '\n' ' ' <"$settings_file")"
  done
  say "ok: SIG$signal with the $wait_on shown: $h / $D / $L saved, status 0"
done <<EOF
TERM 44 1,5 3 result
HUP 101 1 6 box
INT 7 2,5 5 result
EOF

say "check: SIGTERM while the Tankbuch's menu 'Tank…' is open ends the program, the inputs saved"
# The menu runs an event loop of its own inside the button that opened it.
env XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$program" --buch-tank Keller 2 6,25 >/dev/null ||
  fail "no Tankbuch made for the menu check"
start_program tankbuch-menu
type_inputs 27 1 3
xdotool windowfocus --sync "$main_window" key ctrl+b
wait_for 10 "the window 'Tankbuch' on Ctrl+B" has_window Tankbuch
shown_windows() { xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | wc -l; }
before_menu=$(shown_windows)
xdotool windowfocus --sync "$(windows_titled Tankbuch | head -n 1)" key alt+a
menu_shown() { (($(shown_windows) > before_menu)); }
wait_for 5 "the menu 'Tank…' on Alt+A" menu_shown
kill -s TERM "$program_pid"
expect_program_end
grep -Eqx 'h\.Text=27' "$settings_file" || fail "SIGTERM at the menu: h 27 not saved: $(tr '\n' ' ' <"$settings_file")"
say "ok: SIGTERM at the Tankbuch's open menu: status 0, 27 / 1 / 3 saved"

say "check: SIGTERM with the X server frozen still ends the program, a second later, the inputs saved"
start_program frozen
type_inputs 26 1 3
click start
wait_for 10 "the clipboard symbol after the sweep" clip_shown
kill -s STOP "$xvfb_pid"
started=$(now_ms)
kill -s TERM "$program_pid"
ended_in_time=true
deadline=$(($(now_ms) + 2000))
while program_running; do
  (($(now_ms) < deadline)) || { ended_in_time=false; break; }
  sleep 0.05
done
ended=$(now_ms)
kill -s CONT "$xvfb_pid"
$ended_in_time || fail "with the X server frozen the program still runs $((ended - started)) ms after SIGTERM"
expect_program_end
grep -Eqx 'h\.Text=26' "$settings_file" || fail "frozen X server: h 26 not saved: $(tr '\n' ' ' <"$settings_file")"
say "ok: frozen X server: ended $((ended - started)) ms after SIGTERM, 26 / 1 / 3 saved"

say "check: on a dark KDE colour scheme the window keeps its light look"
cp "$here/../../tools/dark-scheme.kdeglobals" "$work/config/kdeglobals"
program_env=(XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5)
start_program 3
# Dark fields would be ink all over; near-white captions and lines would
# vanish on the white window. Until the window is painted it is all ink.
field_h_white() { (($(ink 100 24 20 12) == 0)); }
wait_for 10 "the field h white on the dark scheme" field_h_white
(($(ink 148 20 3 17) == 0)) || fail "the button 'Inhalt berechnen' is not light on the dark scheme"
(($(ink 136 20 1 120) >= 100)) || fail "the line left of 'Inhalt berechnen' is not dark on the dark scheme"
(($(ink 8 4 81 14) >= 20)) || fail "the caption 'Füllhöhe h [cm]:' is not dark on the dark scheme"
say "ok: dark captions and lines, white fields, light buttons"

say "check: on a German keyboard, dead keys put no accents into the fields"
setxkbmap de || fail "setxkbmap de"
type_into h 80
# ^ and space, ´ and e, ` and a, ^ and 2 make ^, é, à and ².
xdotool key --delay 40 dead_circumflex space dead_acute e dead_grave a dead_circumflex 2
type_into D 2
type_into L 6,25
compute_and_copy
[[ $copied == 7334,24516613695 ]] || fail "clipboard holds '$copied', expected 7334,24516613695 for h 80"
say "ok: h kept 80, the result is $copied"
click exit
expect_program_end

say "all checks passed"
