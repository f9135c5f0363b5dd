#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Opens the Tankbuch by keyboard on a small log and checks what a screen
reader gets: the window, "Jetzt" with today's content as the first stop,
the forecast sentence next, the entries as a table, and Escape closing the
window. Then, on a new Tankbuch, the main window's battery of three tanks on
a maker's chart becomes the Tankbuch's tank as the main window names it.

  atspi_tankbuch.py PATH/TO/pegulon PATH/TO/tankbuch_fixture

Runs under tests/e2e/atspi_test.sh, which gives it XDG_DATA_HOME of its own.
"""
import os
import re
import subprocess
import sys

import pyatspi

from atspi_journey import Failure, expect_focus, focus_window, key, role, run_all, say, states, wait_for, WAIT

NOW = re.compile(r"Jetzt etwa [\d\u202f]+ l \(\d+(,\d)? %\)( · noch \d+ Tage?(, zwischen \d+ und \d+)?| · die Reserve ist erreicht)?")
BASIS = re.compile(r"Letzte Peilung \d{1,2}\. [A-Za-zä]+ \d{4}, \d\d:\d\d: [\d\u202f]+ l \(\d+(,\d)? %\)"
                   r"( · [\d,]+ l am Tag)? · (Warmwasser \d+ %.*|gleichmäßiger Verbrauch)"
                   r"( · Prognose aus \d+ Peilungen der letzten 365 Tage)?")
BATTERY_LINE = "Peiltabelle des Herstellers batterie_1000l.csv, 3 Tanks · voll 3\u202f000 l"
SENTENCE = re.compile(r"Der Vorrat reicht bis etwa \d{1,2}\. [A-Za-zä]+ \d{4}"
                      r"(, zu 80 % zwischen \d{1,2}\. [A-Za-zä]+( \d{4})? und \d{1,2}\. [A-Za-zä]+ \d{4})?"
                      r"(; bestellen Sie (bis etwa \d{1,2}\. [A-Za-zä]+ \d{4}|jetzt) rund [\d\u202f]+ l)?\.")


def journey(program):
    focus_window()
    expect_focus(program, "text", "Tankdurchmesser D in Metern", "opening")
    key("ctrl+b")
    book = wait_for("the window 'Tankbuch'", lambda: program.window("Tankbuch"))
    if role(book) != "frame":
        raise Failure(f"'Tankbuch' is a {role(book)}, not a frame")
    focus_window("Tankbuch")
    now = wait_for("'Jetzt'", lambda: pyatspi.findDescendant(
        book, lambda o: role(o) == "label" and o.name.startswith("Jetzt")))
    if not NOW.fullmatch(now.name):
        raise Failure(f"'Jetzt' reads '{now.name}'")
    basis = pyatspi.findDescendant(book, lambda o: role(o) == "label" and o.name.startswith("Letzte Peilung"))
    if basis is None or not BASIS.fullmatch(basis.name):
        raise Failure(f"what 'Jetzt' rests on reads '{basis.name if basis else None}'")
    bar = program.child(book, "progress bar", "Füllung jetzt")
    percent = bar.queryValue().currentValue
    if not 0 < percent <= 100:
        raise Failure(f"the fill bar stands at {percent}")
    sentence = wait_for("the forecast sentence", lambda: pyatspi.findDescendant(
        book, lambda o: role(o) == "label" and o.name.startswith("Der Vorrat")))
    if not SENTENCE.fullmatch(sentence.name):
        raise Failure(f"the forecast reads '{sentence.name}'")
    wait_for("the focus on 'Jetzt'", lambda: program.focused() is not None
             and program.focused().name == now.name)
    table = program.child(book, "table", "Einträge im Tankbuch")
    rows = table.queryTable().nRows
    if rows != 7:
        raise Failure(f"the table holds {rows} rows, not the fixture's 7")
    say(f"ok: 'Tankbuch' opens on Ctrl+B; the first stop reads '{now.name}', then '{basis.name}', "
        f"the bar {percent:.0f} %; the forecast '{sentence.name}'; the table has {rows} rows")
    key("Tab")
    wait_for("the focus on the forecast", lambda: program.focused() is not None
             and program.focused().name == sentence.name)
    key("Tab")
    # Asked of the table itself: Qt marks the current page tab of the plot's
    # tabs focused as well, whichever widget has the keyboard.
    wait_for("focus on the table after Tab from the forecast",
             lambda: states(table).contains(pyatspi.STATE_FOCUSED))
    key("Escape")
    wait_for("'Tankbuch' closes on Escape", lambda: program.window("Tankbuch") is None)
    expect_focus(program, "text", "Tankdurchmesser D in Metern", "closing the Tankbuch")
    key("ctrl+q")
    wait_for("the program ends on Ctrl+Q", program.ended)
    say("ok: Escape closed the Tankbuch and gave the keyboard back to the main window")


def battery_journey(program, store):
    """The main window on a maker's chart with 3 tanks; Ctrl+B on a new Tankbuch."""
    focus_window()
    key("ctrl+b")
    dialog = wait_for("the dialog 'Neuer Tank'", lambda: program.window("Neuer Tank"))
    line = wait_for("the tank's line in the dialog", lambda: pyatspi.findDescendant(
        dialog, lambda o: role(o) == "label" and o.name.startswith("Peiltabelle des")))
    named = line.name
    if named != BATTERY_LINE:
        raise Failure(f"the dialog names the tank '{named}', not '{BATTERY_LINE}'")
    key("Return")
    book = wait_for("the window 'Tankbuch'", lambda: program.window("Tankbuch"))
    heading = wait_for("the tank's heading", lambda: pyatspi.findDescendant(
        book, lambda o: role(o) == "label" and o.name.startswith("Tank „Tank“")))
    if "3 verbundene Tanks" not in heading.name or "voll 3\u202f000 l" not in heading.name:
        raise Failure(f"the Tankbuch's tank reads '{heading.name}'")
    say(f"ok: the battery reaches the Tankbuch as '{named}': '{heading.name}'")
    key("Escape")
    wait_for("'Tankbuch' closes on Escape", lambda: program.window("Tankbuch") is None)
    focus_window()
    key("ctrl+q")
    wait_for("the program ends on Ctrl+Q", program.ended)
    if not os.path.exists(store):
        raise Failure("no Tankbuch was written")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    store = os.path.join(os.environ["XDG_DATA_HOME"], "pegulon", "tankbuch.sqlite")
    subprocess.run([sys.argv[2], store], check=True, timeout=WAIT)
    failed = run_all(sys.argv[1], lambda program, _: journey(program))
    if failed:
        return failed
    # A new Tankbuch, and a main window that computes from a maker's chart.
    for suffix in ("", "-wal", "-shm"):
        if os.path.exists(store + suffix):
            os.remove(store + suffix)
    chart = os.path.join(os.environ["XDG_DATA_HOME"], "batterie_1000l.csv")
    with open(chart, "w", encoding="utf-8") as out:
        out.write("0;0\n40;300\n100;800\n150;1000\n")
    config = os.path.join(os.environ["XDG_CONFIG_HOME"], "Zisto.conf")
    os.makedirs(os.path.dirname(config), exist_ok=True)
    with open(config, "w", encoding="utf-8") as out:
        out.write("[Optionen]\nh.Text=50\nD.Text=1\nL.Text=6\nAnzahl=3\n"
                  f"Herstellertabelle={chart}\n"
                  'Herstellertabelle.Zeilen="0;0\\n40;300\\n100;800\\n150;1000\\n"\n')
    return run_all(sys.argv[1], lambda program, _: battery_journey(program, store))


if __name__ == "__main__":
    sys.exit(main())
