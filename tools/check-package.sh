#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package and checks it as Debian's own tools and a fresh
# machine would see it: lintian finds no error and no warning, even
# pedantic; the files it installs are there; its desktop entry and software-
# centre description validate; the three programs (the command line, the
# window program it hands the window to and the MQTT bridge it hands --mqtt
# to) are hardened, stripped and have no RUNPATH, and the command line links
# neither Qt nor libmosquitto; apt can resolve its dependencies; and the packaged program opens
# its window without starting a D-Bus daemon that would outlive it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-packages.sh build package

cmake --preset release >/dev/null
cmake --build --preset release
rm -f build/release/pegulon_*.deb
cpack --preset release >/dev/null
package=$(ls build/release/pegulon_*.deb)
echo "package: $package"

# shellcheck source=tools/xvfb.sh
source tools/xvfb.sh
work=$(mktemp -d)
program_pid=""
cleanup() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "package: $*" >&2
  exit 1
}

# Lintian as Debian runs it on every upload, with the pedantic and the
# informational tags shown. Errors and warnings fail the check; the package
# has no overrides, and one may only be added with a comment saying why.
# (Lintian says on stderr that it would rather not run as root.)
lintian --pedantic --display-info --color never "$package" >"$work/lintian.txt" 2> >(grep -v 'running with root privileges' >&2) || true
if [[ -s $work/lintian.txt ]]; then
  sed 's/^/lintian: /' "$work/lintian.txt"
else
  echo "lintian: no tags at all"
fi
if grep -q '^[EW]: ' "$work/lintian.txt"; then
  fail "lintian reports errors or warnings"
fi
echo "lintian --pedantic: $(grep -c '^[EW]: ' "$work/lintian.txt" || true) errors or warnings"

dpkg-deb -x "$package" "$work/root"
program=$work/root/usr/bin/pegulon
plugin=$(cd "$work/root" && find usr/lib -name libpegulon-tankbuch.so -path '*/pegulon/*' | head -n 1)
[[ -n $plugin ]] || fail "lacks the Tankbuch's plugin libpegulon-tankbuch.so"
for file in usr/bin/pegulon usr/libexec/pegulon/pegulon-window usr/libexec/pegulon/pegulon-mqtt "$plugin" usr/share/applications/de.pegulon.Pegulon.desktop \
  usr/share/metainfo/de.pegulon.Pegulon.metainfo.xml usr/share/icons/hicolor/48x48/apps/de.pegulon.Pegulon.png \
  usr/share/icons/hicolor/scalable/apps/de.pegulon.Pegulon.svg usr/share/doc/pegulon/copyright \
  usr/share/doc/pegulon/changelog.gz usr/share/man/man1/pegulon.1.gz usr/lib/systemd/user/pegulon-mqtt@.service; do
  [[ -f $work/root/$file ]] || fail "lacks /$file"
done
desktop-file-validate "$work/root/usr/share/applications/de.pegulon.Pegulon.desktop"
# The MQTT bridge's user service starts the packaged program and is a unit
# systemd reads without complaint.
grep -q '^ExecStart=/usr/bin/pegulon --mqtt ' "$work/root/usr/lib/systemd/user/pegulon-mqtt@.service" ||
  fail "the MQTT service does not start the packaged program"
if command -v systemd-analyze >/dev/null; then
  # Verified as an instance, with the unpacked program in the installed one's place.
  mkdir "$work/unit"
  sed "s|^ExecStart=/usr/bin/pegulon |ExecStart=$work/root/usr/bin/pegulon |" \
    "$work/root/usr/lib/systemd/user/pegulon-mqtt@.service" >"$work/unit/pegulon-mqtt@Keller.service"
  systemd-analyze verify --man=no "$work/unit/pegulon-mqtt@Keller.service" >"$work/unit.txt" 2>&1 ||
    { cat "$work/unit.txt"; fail "systemd rejects the MQTT service"; }
fi
grep -q '^Icon=de.pegulon.Pegulon$' "$work/root/usr/share/applications/de.pegulon.Pegulon.desktop"
grep -q '^Exec=/usr/libexec/pegulon/pegulon-window$' "$work/root/usr/share/applications/de.pegulon.Pegulon.desktop" ||
  fail "the menu entry does not start the packaged window program"
appstreamcli validate --pedantic --no-net "$work/root/usr/share/metainfo/de.pegulon.Pegulon.metainfo.xml" \
  >"$work/appstream.txt" || { cat "$work/appstream.txt"; fail "the AppStream description does not validate"; }
sed 's/^/appstream: /' "$work/appstream.txt"
if grep -q '^[EW]: ' "$work/appstream.txt"; then
  fail "appstreamcli reports errors or warnings"
fi

# Hardening, as Debian's hardening=+all gives it. The binaries show PIE,
# RELRO, immediate binding and the stack protector; whether a libc call is
# fortified shows only where the compiler knew the buffer's size, so every
# compile of the programs must carry the flag.
for target in pegulon pegulon-window pegulon-mqtt pegulon-tankbuch; do
  binary=$work/root/usr/bin/pegulon
  [[ $target == pegulon-window || $target == pegulon-mqtt ]] && binary=$work/root/usr/libexec/pegulon/$target
  [[ $target == pegulon-tankbuch ]] && binary=$work/root/$plugin
  readelf -h "$binary" | grep -q 'Type: *DYN' || fail "$target is no position-independent executable"
  readelf -d "$binary" >"$work/dynamic.txt"
  if [[ $target != pegulon-tankbuch ]]; then # a plugin is a shared object, not an executable
    grep -q 'FLAGS_1.*PIE' "$work/dynamic.txt" || fail "$target is not marked PIE"
  fi
  grep -Eq '\(FLAGS\).*BIND_NOW|FLAGS_1.*NOW' "$work/dynamic.txt" || fail "$target binds lazily (no -z now)"
  readelf -lW "$binary" >"$work/segments.txt"
  grep -q GNU_RELRO "$work/segments.txt" || fail "$target has no read-only relocations (no -z relro)"
  if grep -Eq '\((RUNPATH|RPATH)\)' "$work/dynamic.txt"; then
    fail "$target has a RUNPATH or RPATH: $(grep -E 'RUNPATH|RPATH' "$work/dynamic.txt")"
  fi
  # Through a file: grep -q ending early would break nm's pipe (pipefail).
  nm -D --undefined-only "$binary" >"$work/undefined.txt"
  grep -q ' __stack_chk_fail@' "$work/undefined.txt" || fail "$target has no stack protector"
  readelf -SW "$binary" >"$work/sections.txt"
  if grep -Eq '\.symtab|\.debug_' "$work/sections.txt"; then
    fail "$target is not stripped"
  fi
  if grep -Eq ' \.comment ' "$work/sections.txt"; then
    fail "$target keeps the compiler's note in .comment"
  fi
  compiles=$(ninja -C build/release -t commands "$target" | grep -E ' -c [^ ]+\.cpp$')
  [[ -n $compiles ]] || fail "found no compile commands of $target"
  for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong '-fPI[CE]'; do
    if grep -Ev -e " $flag " <<<"$compiles" | grep -q .; then
      fail "a source of $target is compiled without $flag"
    fi
  done
done
# A sensor's call must not map the toolkit's libraries.
readelf -d "$program" >"$work/dynamic.txt"
if grep -E 'NEEDED.*libQt' "$work/dynamic.txt"; then
  fail "the command line links Qt"
fi
# Nor libmosquitto and the TLS libraries it brings: only the bridge needs them.
if grep -E 'NEEDED.*(libmosquitto|libssl|libcrypto)' "$work/dynamic.txt"; then
  fail "the command line links what only the MQTT bridge needs"
fi
# Nor may the window's start map what only its plugins need.
readelf -d "$work/root/usr/libexec/pegulon/pegulon-window" >"$work/dynamic.txt"
if grep -E 'NEEDED.*(libsqlite3|libQt6Charts|libQt6PrintSupport)' "$work/dynamic.txt"; then
  fail "the window program loads at start what only its plugins need"
fi
echo "package: the three programs and the plugin hardened (PIE, relro, now, stack protector, fortify), stripped, no RUNPATH; no Qt or libmosquitto in pegulon, no SQLite, Charts or Print Support in pegulon-window"

# A dry run of the install: every dependency must be known to apt.
apt-get install --simulate -qq "./$package" >/dev/null

# The packaged program, started from the unpacked files, opens its window.
# With the session bus disabled neither Qt nor the accessibility layer can
# start a bus of its own through X11 autolaunch.
start_xvfb
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$work/config \
  XDG_RUNTIME_DIR=$work/runtime "$program" &
program_pid=$!
if ! timeout 20 xdotool search --sync --onlyvisible --name '^Pegulon$' >/dev/null; then
  fail "the packaged program opened no window"
fi
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""
# A bus started for this display would name it in its environment.
for pid in $(pgrep -x dbus-daemon || true) $(pgrep -x dbus-launch || true); do
  if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx "DISPLAY=$DISPLAY"; then
    fail "the program left a D-Bus daemon behind (process $pid)"
  fi
done
echo "package: installs cleanly, its program opens its window and leaves no D-Bus daemon behind"
