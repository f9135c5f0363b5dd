#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the tests of the command line, the Tankbuch, the forecast and the
# MQTT bridge again on other days, under libfaketime with a running clock:
# half a year ahead and on 29 February 2028. A test that asks about "the
# last 30 days" or "this season" of entries with fixed dates fails here.
# Usage: tools/test-dates.sh BUILD_DIR (a build without sanitizers: the
# preload and AddressSanitizer do not mix).
#
# Left out under the faked clock, by the tests themselves (QSKIP): the rows
# of cli_faults_test storedMeansExitZero and the steps of audit_faults_test
# about a closed standard output, since libfaketime's preload opens a file
# that then takes descriptor 1.
set -euo pipefail
build=$(realpath "${1:?usage: tools/test-dates.sh BUILD_DIR}")
tests=(cli_test cli_faults_test audit_faults_test book_cli_test tankbuch_test forecast_test tankbuch_window_test mqtt_test calibration_test calibration_cli_test calibration_window_test reminder_test outside_temperature_test)

# An epoch read in every program alike: a date string would be read in each
# program's own time zone, and the tests give the programs they run theirs.
days=("$(date -d '+6 months' '+%Y-%m-%d') 10:00:00 UTC" "2028-02-29 10:00:00 UTC")

log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
pids=()
names=()
for day in "${days[@]}"; do
  epoch=$(date -d "$day" +%s)
  for test in "${tests[@]}"; do
    program="$build/tests/$test"
    [[ -x $program ]] || { echo "test-dates: no $program" >&2; exit 1; }
    name="$test at ${day% *}"
    out="$log/${#names[@]}.txt"
    (
      home=$(mktemp -d)
      trap 'rm -rf "$home"' EXIT
      cd "$build/tests"
      HOME=$home XDG_DATA_HOME=$home XDG_CONFIG_HOME=$home/config QT_QPA_PLATFORM=offscreen TZ=Europe/Berlin \
        FAKETIME_FMT=%s timeout 600 faketime -f "@$epoch" "$program" -silent
    ) >"$out" 2>&1 &
    pids+=($!)
    names+=("$name")
  done
done

failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "PASS   ${names[$i]}"
  else
    echo "FAIL   ${names[$i]}"
    grep -E -A3 '^FAIL!' "$log/$i.txt" | head -40 || tail -20 "$log/$i.txt"
    failed=$((failed + 1))
  fi
done
echo "test-dates: ${#pids[@]} runs, $failed failed"
[[ $failed -eq 0 ]]
