#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Opens the Tankbuch by keyboard on a tank entered 2 % too narrow, with five
metered deliveries, and checks "Aus Lieferungen kalibrieren…" as a screen
reader gets it: the table of deliveries cell by cell against what
`pegulon --buch-kalibrierung --json` says, Übernehmen changing the litres
of every reading in the store, and Ctrl+Z bringing them back to the digit.

  atspi_calibration.py PATH/TO/pegulon PATH/TO/calibration_fixture

Runs under tests/e2e/atspi_test.sh, which gives it XDG_DATA_HOME of its own.
"""
import datetime
import json
import os
import re
import subprocess
import sys

import pyatspi

from atspi_journey import Failure, WAIT, expect_focus, focus_window, key, role, run_all, say, showing, wait_for

TITLE = "Aus Lieferungen kalibrieren"


def command(program_path, *arguments):
    result = subprocess.run([program_path, *arguments], capture_output=True, text=True, timeout=WAIT)
    if result.returncode != 0:
        raise Failure(f"pegulon {' '.join(arguments)} ended with {result.returncode}: {result.stderr}")
    return json.loads(result.stdout)


def reading_litres(program_path):
    """The litres of every reading in the store, as the command line reads them."""
    entries = command(program_path, "--buch", "--json")["eintraege"]
    return [entry["liter"] for entry in entries if entry["art"] == "peilung"]


def number_of(cell):
    """A cell's number as it is shown: "6 128" or "-1,4"."""
    text = re.sub(r"[^\d,−-]", "", cell).replace("−", "-").replace(",", ".")
    return float(text)


def expected_rows(program_path):
    report = command(program_path, "--buch-kalibrierung", "--json")
    if not report["angeboten"]:
        raise Failure(f"the fixture's calibration is not offered: {report['grund']}")
    rows = []
    for delivery in report["lieferungen"]:
        when = datetime.datetime.fromisoformat(delivery["zeit"].replace("Z", "+00:00")).astimezone()
        rows.append((when.strftime("%d.%m.%Y %H:%M"), round(delivery["geliefert_l"]), round(delivery["gemessen_l"]),
                     round(delivery["gemessen_l"] - delivery["geliefert_l"]), round(delivery["abweichung_prozent"], 1)))
    return rows


def open_dialog(program):
    # The button "Tank…" follows the tank's list (Alt+K); its own Alt+A is
    # taken by the main window's menu "Ansicht" first.
    key("alt+k")
    expect_focus(program, "combo box", "Keller", "Alt+K")
    key("Tab")
    expect_focus(program, "push button", "Tank…", "Tab from the tank's list")
    # Space opens its menu, K chooses the item. The menu, a popup of the
    # button, is not in the accessibility tree, so the dialog is what is
    # waited for; a key lost on a busy machine is pressed again.
    for attempt in range(3):
        key("space", "k")
        try:
            dialog = wait_for(f"the dialog '{TITLE}' on Space and K", lambda: program.window(TITLE), seconds=10)
            break
        except Failure:
            if attempt == 2:
                raise
            key("Escape")
            focus_window("Tankbuch")
            expect_focus(program, "push button", "Tank…", "closing the menu")
    focus_window(TITLE)
    return dialog


def check_table(program, dialog, expected):
    table = program.child(dialog, "table", "Lieferungen als Messung des Tanks")
    cells = table.queryTable()
    if cells.nRows != len(expected) or cells.nColumns != 5:
        raise Failure(f"the table holds {cells.nRows} × {cells.nColumns} cells, not {len(expected)} × 5")
    headers = [cells.getColumnHeader(column).name for column in range(5)]
    if headers != ["Lieferung", "Geliefert (l)", "Gemessen (l)", "Differenz (l)", "Differenz (%)"]:
        raise Failure(f"the table's columns are {headers}")
    for row, (when, delivered, measured, difference, percent) in enumerate(expected):
        shown = [cells.getAccessibleAt(row, column).name for column in range(5)]
        if shown[0] != when or [number_of(text) for text in shown[1:]] != [delivered, measured, difference, percent]:
            raise Failure(f"row {row + 1} reads {shown}, the command line says "
                          f"{[when, delivered, measured, difference, percent]}")
    return [cells.getAccessibleAt(0, column).name for column in range(5)]


def journey(program, program_path):
    expected = expected_rows(program_path)
    before = reading_litres(program_path)
    focus_window()
    expect_focus(program, "text", "Tankdurchmesser D in Metern", "opening")
    key("ctrl+b")
    book = wait_for("the window 'Tankbuch'", lambda: program.window("Tankbuch"))
    focus_window("Tankbuch")
    wait_for("the Tankbuch's table", lambda: pyatspi.findDescendant(
        book, lambda o: role(o) == "table" and o.name == "Einträge im Tankbuch"))
    dialog = open_dialog(program)
    first = check_table(program, dialog, expected)
    apply = program.child(dialog, "push button", "Übernehmen")
    if not apply.getState().contains(pyatspi.STATE_ENABLED):
        raise Failure("'Übernehmen' is not enabled")
    say(f"ok: Tank → 'Aus Lieferungen kalibrieren…' opens by keyboard; its table has the {len(expected)} deliveries of "
        f"--buch-kalibrierung, the first reading {first}")

    key("alt+b")
    wait_for(f"'{TITLE}' closes on Alt+B (Übernehmen)", lambda: program.window(TITLE) is None)
    after = wait_for("the readings' litres changed in the store",
                     lambda: (lambda now: now if len(now) == len(before) and all(
                         abs(a - b) > 1e-6 for a, b in zip(now, before)) else None)(reading_litres(program_path)))
    fitted = command(program_path, "--buch", "--json")["tank"]["d_m"]
    if not 2.02 < fitted < 2.06:
        raise Failure(f"the stored diameter is {fitted} m, not about 2,04 m")
    say(f"ok: Übernehmen stored D = {fitted:.4f} m; the last reading holds {after[-1]:.1f} l, "
        f"not {before[-1]:.1f} l")

    focus_window("Tankbuch")
    wait_for("the focus back in 'Tankbuch'", lambda: program.focused() is not None)
    if role(program.focused()) == "text":
        key("Tab")  # in a field, Ctrl+Z undoes its typing
    key("ctrl+z")
    wait_for("the readings' litres back after Ctrl+Z", lambda: reading_litres(program_path) == before)
    say(f"ok: Ctrl+Z brought back all {len(before)} readings' litres to the digit")
    key("Escape")
    wait_for("'Tankbuch' closes on Escape", lambda: program.window("Tankbuch") is None)
    key("ctrl+q")
    wait_for("the program ends on Ctrl+Q", program.ended)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    store = os.path.join(os.environ["XDG_DATA_HOME"], "pegulon", "tankbuch.sqlite")
    subprocess.run([sys.argv[2], store], check=True, timeout=WAIT)
    return run_all(sys.argv[1], lambda program, _: journey(program, sys.argv[1]))


if __name__ == "__main__":
    sys.exit(main())
