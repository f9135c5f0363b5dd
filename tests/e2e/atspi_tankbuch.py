#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Opens the Tankbuch by keyboard on a small log and checks what a screen
reader gets: the window, the forecast sentence as the first stop, the
entries as a table, and Escape closing the window.

  atspi_tankbuch.py PATH/TO/pegulon PATH/TO/tankbuch_fixture

Runs under tests/e2e/atspi_test.sh, which gives it XDG_DATA_HOME of its own.
"""
import os
import re
import subprocess
import sys

import pyatspi

from atspi_journey import Failure, expect_focus, focus_window, key, role, run_all, say, wait_for, WAIT

SENTENCE = re.compile(r"Der Vorrat reicht bis etwa \d{1,2}\. [A-Za-zä]+ \d{4}"
                      r"(; bestellen Sie (bis etwa \d{1,2}\. [A-Za-zä]+ \d{4}|jetzt) rund [\d\u202f]+ l)?\.")


def journey(program):
    focus_window()
    expect_focus(program, "text", "Tankdurchmesser D in Metern", "opening")
    key("ctrl+b")
    book = wait_for("the window 'Tankbuch'", lambda: program.window("Tankbuch"))
    if role(book) != "frame":
        raise Failure(f"'Tankbuch' is a {role(book)}, not a frame")
    focus_window("Tankbuch")
    sentence = wait_for("the forecast sentence", lambda: pyatspi.findDescendant(
        book, lambda o: role(o) == "label" and o.name.startswith("Der Vorrat")))
    if not SENTENCE.fullmatch(sentence.name):
        raise Failure(f"the forecast reads '{sentence.name}'")
    wait_for("the focus on the forecast", lambda: program.focused() is not None
             and program.focused().name == sentence.name)
    table = program.child(book, "table", "Einträge im Tankbuch")
    rows = table.queryTable().nRows
    if rows != 7:
        raise Failure(f"the table holds {rows} rows, not the fixture's 7")
    say(f"ok: 'Tankbuch' opens on Ctrl+B; the first stop reads '{sentence.name}'; the table has {rows} rows")
    key("Tab")
    expect_focus(program, "table", "Einträge im Tankbuch", "Tab from the forecast")
    key("Escape")
    wait_for("'Tankbuch' closes on Escape", lambda: program.window("Tankbuch") is None)
    expect_focus(program, "text", "Tankdurchmesser D in Metern", "closing the Tankbuch")
    key("ctrl+q")
    wait_for("the program ends on Ctrl+Q", program.ended)
    say("ok: Escape closed the Tankbuch and gave the keyboard back to the main window")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    store = os.path.join(os.environ["XDG_DATA_HOME"], "pegulon", "tankbuch.sqlite")
    subprocess.run([sys.argv[2], store], check=True, timeout=WAIT)
    return run_all(sys.argv[1], lambda program, _: journey(program))


if __name__ == "__main__":
    sys.exit(main())
