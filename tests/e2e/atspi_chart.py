#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Opens the dip chart by keyboard and checks what a screen reader gets: the
window, the table of 161 rows for D 1,6 m, and a cell that says its value
and unit as the arrow keys move through a row; Escape closes the window.

  atspi_chart.py PATH/TO/pegulon

Runs under tests/e2e/atspi_test.sh, with settings of its own.
"""
import re
import sys

import pyatspi

from atspi_journey import Failure, expect_focus, focus_window, key, role, run_all, say, type_text, wait_for


def current_cell(table):
    return pyatspi.findDescendant(table, lambda o: role(o) == "table cell"
                                  and o.getState().contains(pyatspi.STATE_FOCUSED), breadth_first=True)


def journey(program):
    focus_window()
    expect_focus(program, "text", "Tankdurchmesser D in Metern", "opening")
    # D 1,6 m and L 3,75 m, typed as a user types them.
    key("shift+Home")  # the caret stands after the stored text
    type_text("1,6")
    key("Tab", "Tab")
    type_text("3,75")  # replaces the text, selected on entering by Tab
    key("ctrl+p")
    chart = wait_for("the window 'Peiltabelle'", lambda: program.window("Peiltabelle"))
    focus_window("Peiltabelle")
    table = wait_for("the chart's table", lambda: pyatspi.findDescendant(chart, lambda o: role(o) == "table"))
    rows = table.queryTable().nRows
    if rows != 161:
        raise Failure(f"the table '{table.name}' holds {rows} rows, not 161")
    expect_focus(program, "table", table.name, "opening the dip chart")
    key("Down", "Right")
    # The table keeps the focus; the cell a screen reader speaks is its focused child.
    cell = wait_for("the current cell after Down and Right", lambda: current_cell(table))
    first = table.queryTable().getAccessibleAt(0, 0).name
    cell = cell.name
    say(f"ok: 'Peiltabelle' opens on Ctrl+P with a table '{table.name}' of {rows} rows; "
        f"the first cell reads '{first}', one down and right '{cell}'")
    if first != "0 Zentimeter" or not re.fullmatch(r"\d+,\d Liter", cell):
        raise Failure(f"the cells read '{first}' and '{cell}', not a height and a content with their units")
    key("Escape")
    wait_for("'Peiltabelle' closes on Escape", lambda: program.window("Peiltabelle") is None)
    key("ctrl+q")
    wait_for("the program ends on Ctrl+Q", program.ended)
    say("ok: Escape closed the dip chart")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    return run_all(sys.argv[1], lambda program, _: journey(program))


if __name__ == "__main__":
    sys.exit(main())
