#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages a task needs that the machine lacks.
# Usage: tools/install-packages.sh build|test|package|bench|screenshot|screen-reader ...
set -euo pipefail

declare -A needs=(
  [build]="cmake ninja-build g++ qt6-base-dev qt6-charts-dev libboost-dev nlohmann-json3-dev libsqlite3-dev libfontconfig-dev libmosquitto-dev libssl-dev libsystemd-dev fonts-dejavu-core fonts-liberation2"
  [bench]="libx11-dev libxdamage-dev xvfb mosquitto mosquitto-clients"
  [screenshot]="xvfb xdotool imagemagick"
  [package]="dpkg-dev file binutils gzip lintian appstream desktop-file-utils xvfb xauth xdotool procps"
  [screen-reader]="xvfb xdotool xclip dbus at-spi2-core python3-pyatspi orca openbox"
  [test]="clang-format libx11-dev libxdamage-dev xvfb xauth librsvg2-bin imagemagick desktop-file-utils appstream dpkg-dev xdotool clang libclang-rt-14-dev xclip python3 x11-xkb-utils poppler-utils dbus at-spi2-core python3-pyatspi adwaita-qt6 python3-mpmath sqlite3 qt6-translations-l10n mosquitto mosquitto-clients openssl faketime python3-jinja2 systemd python3-dbus python3-gi"
)

wanted=()
for task in "$@"; do
  [[ -v needs[$task] ]] || { echo "install-packages: unknown task '$task'" >&2; exit 2; }
  read -r -a packages <<<"${needs[$task]}"
  wanted+=("${packages[@]}")
done

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null; then
  as_root=(sudo)
else
  echo "Missing packages: ${missing[*]}. Install them as root (apt-get install ${missing[*]})." >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq "${missing[@]}"
