#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package and checks it as a fresh machine would see it:
# the files it installs, that apt can resolve its dependencies, that its
# desktop entry and description validate, and that the packaged program
# opens its window.
set -euo pipefail
cd "$(dirname "$0")/.."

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

dpkg-deb -x "$package" "$work/root"
for file in usr/bin/pegulon usr/share/applications/de.pegulon.Pegulon.desktop \
  usr/share/metainfo/de.pegulon.Pegulon.metainfo.xml usr/share/icons/hicolor/48x48/apps/de.pegulon.Pegulon.png \
  usr/share/icons/hicolor/scalable/apps/de.pegulon.Pegulon.svg; do
  [[ -f $work/root/$file ]] || { echo "package lacks /$file" >&2; exit 1; }
done
desktop-file-validate "$work/root/usr/share/applications/de.pegulon.Pegulon.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/de.pegulon.Pegulon.metainfo.xml" >/dev/null
grep -q '^Icon=de.pegulon.Pegulon$' "$work/root/usr/share/applications/de.pegulon.Pegulon.desktop"

# A dry run of the install: every dependency must be known to apt.
apt-get install --simulate -qq "./$package" >/dev/null

# The packaged program, started from the unpacked files, opens its window.
start_xvfb
mkdir -p "$work/config"
QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$work/config "$work/root/usr/bin/pegulon" &
program_pid=$!
if ! timeout 20 xdotool search --sync --onlyvisible --name '^Pegulon$' >/dev/null; then
  echo "the packaged program opened no window" >&2
  exit 1
fi
echo "package: installs cleanly, its program opens its window"
