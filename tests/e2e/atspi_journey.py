#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the program with the keyboard alone and checks, through the
accessibility bus, what a screen reader gets: names, roles, the keyboard
focus, the spoken result, the information windows, the message box and the
end by Ctrl+Q; then, started again, the menu bar, Klöpper ends chosen by
Alt+T and K and computed, the dip chart by Ctrl+P, and the ends still
chosen at a third start; at a fourth, an upright tank chosen by Alt+T, R
and S, its captions and its result.

  atspi_journey.py PATH/TO/pegulon

Needs an X server, a D-Bus session bus and the accessibility bus on it (see
tests/e2e/atspi_test.sh), xdotool and xclip. Every wait is bounded polling.
PEGULON_JOURNEY_PAUSE=SECONDS pauses after each key for a screen reader
that listens along (tools/orca-journey.sh).
"""
import os
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
import pyatspi  # noqa: E402

WAIT = 30  # seconds; generous for a busy machine
# Seconds to let a listening screen reader finish speaking after each key.
PAUSE = float(os.environ.get("PEGULON_JOURNEY_PAUSE", "0"))


def say(text):
    print("atspi: " + text, flush=True)


class Failure(Exception):
    pass


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, condition, seconds=WAIT):
    deadline = time.monotonic() + seconds
    while True:
        pump()
        try:
            result = condition()
        except GLib.Error:
            result = None  # an object that went away while being read
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"{what}: not within {seconds} s")
        time.sleep(0.05)


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=WAIT)


def pause():
    deadline = time.monotonic() + PAUSE
    while time.monotonic() < deadline:
        pump()
        time.sleep(0.02)


def key(*names):
    for name in names:
        xdotool("key", name)
        pause()


def type_text(text):
    xdotool("type", "--delay", "40", text)
    pause()


def clipboard():
    result = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, text=True,
                            timeout=WAIT)
    return result.stdout if result.returncode == 0 else None


# --- what a screen reader sees ------------------------------------------------


def role(accessible):
    return accessible.getRoleName()


def states(accessible):
    return accessible.getState()


def showing(accessible):
    return states(accessible).contains(pyatspi.STATE_SHOWING)


def children(accessible):
    return [child for child in accessible if child is not None]


def text_of(accessible):
    return accessible.queryText().getText(0, -1)


class Program:
    """The running program as the accessibility bus shows it."""

    def __init__(self, path):
        self.output = tempfile.TemporaryFile(mode="w+")
        self.process = subprocess.Popen([path], stdout=self.output, stderr=subprocess.STDOUT,
                                        env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                                                 QT_QPA_PLATFORM="xcb"))
        self.app = None

    def connect(self):
        self.app = wait_for("the program on the accessibility bus", self._find_app)
        # Read every property afresh: what is asked is what the program says now.
        self.app.set_cache_mask(Atspi.Cache.NONE)

    def _find_app(self):
        for app in children(pyatspi.Registry.getDesktop(0)):
            if app.get_process_id() == self.process.pid and self.window("Pegulon", app):
                return app
        return None

    def window(self, name, app=None):
        for window in children(app or self.app):
            if window.name == name and showing(window):
                return window
        return None

    def focused(self):
        """The object with the keyboard focus in the active window."""
        for window in children(self.app):
            if states(window).contains(pyatspi.STATE_ACTIVE):
                found = pyatspi.findDescendant(window, lambda o: states(o).contains(pyatspi.STATE_FOCUSED))
                return found
        return None

    def focused_is(self, role_name, name):
        focused = self.focused()
        return focused is not None and role(focused) == role_name and focused.name == name

    def child(self, window, role_name, name):
        found = pyatspi.findDescendant(window, lambda o: role(o) == role_name and o.name == name)
        if found is None:
            raise Failure(f"no {role_name} '{name}' in '{window.name}'")
        return found

    def ended(self):
        return self.process.poll() is not None

    def stop(self):
        if not self.ended():
            self.process.kill()
        self.process.wait(timeout=WAIT)

    def last_words(self, lines=40):
        self.output.seek(0)
        return "".join(self.output.readlines()[-lines:])


class Announcements:
    """Notifications as they appear, with the object that had the focus then."""

    def __init__(self, program):
        self.program = program
        self.heard = []
        pyatspi.Registry.registerEventListener(self._on_showing, "object:state-changed:showing")

    def _on_showing(self, event):
        try:
            if event.detail1 == 1 and role(event.source) == "notification":
                focused = self.program.focused()
                self.heard.append((event.source.name, focused.name if focused else None))
        except GLib.Error:
            pass

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._on_showing, "object:state-changed:showing")


# --- the journey --------------------------------------------------------------


def expect_focus(program, role_name, name, after):
    wait_for(f"focus on {role_name} '{name}' after {after}", lambda: program.focused_is(role_name, name))


def check_tree(program):
    frame = program.window("Pegulon")
    if role(frame) != "frame":
        raise Failure(f"the main window is a {role(frame)}, not a frame")
    top = [(role(child), child.name) for child in children(frame) if role(child) != "notification"]
    if [kind for kind, _ in top] != ["menu bar", "label", "panel"]:
        raise Failure(f"the main window holds {top}, not the menu bar, the line naming the ends and the layout")
    layout = [child for child in children(frame) if role(child) == "panel"][0]
    parts = [(role(child), child.name) for child in children(layout)]
    for unnamed_stop in ("Zeiger", "Trennlinie", "Mitte der Füllstandsanzeige"):
        if any(name == unnamed_stop for _, name in parts):
            raise Failure(f"decorative part '{unnamed_stop}' is in the tree: {parts}")
    if any(kind in ("filler", "unknown") for kind, _ in parts):
        raise Failure(f"parts without a role: {parts}")
    focusable = [name for kind, name in parts
                 if states(program.child(layout, kind, name)).contains(pyatspi.STATE_FOCUSABLE)]
    say("ok: main window is a frame with a menu bar, the ends '" + top[1][1] + "' and the layout; parts: "
        + "; ".join(f"{kind} '{name}'" for kind, name in parts))
    return focusable


def type_inputs(program):
    frame = program.window("Pegulon")
    expect_focus(program, "text", "Tankdurchmesser D in Metern", "opening")
    key("shift+Home")  # the caret stands after the stored text
    type_text("2")
    key("Tab")
    expect_focus(program, "text", "Füllhöhe h in Zentimetern", "Tab")
    type_text("80")  # replaces the text, selected on entering by Tab
    key("Tab")
    expect_focus(program, "text", "Tanklänge L in Metern", "Tab")
    type_text("6,25")
    for name, expected in (("Tankdurchmesser D in Metern", "2"), ("Füllhöhe h in Zentimetern", "80"),
                           ("Tanklänge L in Metern", "6,25")):
        field = program.child(frame, "text", name)
        wait_for(f"'{expected}' in {name}", lambda: text_of(field) == expected)
    say("ok: typed 2, 80 and 6,25 into D, h and L")


def calculate(program, announcements):
    frame = program.window("Pegulon")
    key("Tab")
    expect_focus(program, "push button", "Inhalt berechnen", "Tab")
    announcements.heard.clear()
    key("space")
    litres = "7334,24516613695 Liter"
    result = litres + ", 37,3 % voll"
    wait_for("the result and the fill announced", lambda: len(announcements.heard) >= 2)
    # The text is read when the event is taken up; on a busy machine the
    # second may already stand there when the first is read.
    heard = [name for name, _ in announcements.heard]
    if len(heard) != 2 or heard[0] not in (litres, result) or heard[1] != result:
        raise Failure(f"announced {heard}, expected '{litres}', then '{result}'")
    for text, focus in announcements.heard:
        if focus != "Inhalt berechnen":
            raise Failure(f"'{text}' announced with the focus on '{focus}', not on the button")
    gauge = program.child(frame, "progress bar", "Füllstandsanzeige")
    value = gauge.queryValue().currentValue
    if abs(value - 37.353004) > 1e-5:
        raise Failure(f"the gauge's value is {value}, not 37.353004")
    say("ok: announced '" + "', then '".join(heard) + "' with the focus on the button; gauge at 37.353")


def copy_result(program):
    frame = program.window("Pegulon")
    for role_name, name in (("text", "Inhalt V in Litern"), ("push button", "Formel"), ("push button", "Bild"),
                            ("push button", "In die Zwischenablage kopieren")):
        key("Tab")
        expect_focus(program, role_name, name, "Tab")
    key("space")
    wait_for("the result on the clipboard", lambda: clipboard() == "7334,24516613695")
    expect_focus(program, "text", "Inhalt V in Litern", "copying")
    clip = program.child(frame, "push button", "In die Zwischenablage kopieren")
    wait_for("the clipboard symbol hides", lambda: not showing(clip))
    say("ok: the clipboard symbol is the Tab stop after 'Bild'; Space copied 7334,24516613695 and left the focus "
        "on the result")


def information_window(program, button, title, picture, words, closing_key):
    key("space")
    window = wait_for(f"the window '{title}'", lambda: program.window(title))
    if role(window) != "frame":
        raise Failure(f"'{title}' is a {role(window)}, not a frame")
    expect_focus(program, "push button", picture, f"opening '{title}'")
    description = program.focused().description
    if words not in description:
        raise Failure(f"the picture of '{title}' says '{description}', without '{words}'")
    key(closing_key)
    wait_for(f"'{title}' closes on {closing_key}", lambda: program.window(title) is None)
    expect_focus(program, "push button", button, f"closing '{title}'")
    say(f"ok: '{button}' opens '{title}' with the focus on its picture ({description[:40]}...); "
        f"{closing_key} closes it and the focus is back on '{button}'")


def information_windows(program):
    key("Tab")
    expect_focus(program, "push button", "Formel", "Tab")
    for closing_key in ("Escape", "Return", "space"):
        information_window(program, "Formel", "Formel", "Formel für den Inhalt", "Arkuskosinus", closing_key)
    key("Tab")
    expect_focus(program, "push button", "Bild", "Tab")
    information_window(program, "Bild", "Bild Modell Tank", "Modell eines liegenden Tanks", "Füllhöhe h", "Escape")


def tab_stops_end(program):
    key("Tab")  # the clipboard symbol is hidden now: straight to the exit symbol
    expect_focus(program, "push button", "Beenden", "Tab from 'Bild'")
    key("Tab")
    expect_focus(program, "text", "Tankdurchmesser D in Metern", "Tab from the exit symbol")
    say("ok: with the clipboard symbol hidden, Tab goes from 'Bild' to the exit symbol and on to D")


def message_box(program):
    frame = program.window("Pegulon")
    key("Tab")
    expect_focus(program, "text", "Füllhöhe h in Zentimetern", "Tab")
    type_text("300")
    key("Tab", "Tab")
    expect_focus(program, "push button", "Inhalt berechnen", "Tab")
    key("space")
    box = wait_for("the message box", lambda: program.window("Zisto"))
    if role(box) != "alert" or not states(box).contains(pyatspi.STATE_MODAL):
        raise Failure(f"the message box is a {role(box)}, modal: {states(box).contains(pyatspi.STATE_MODAL)}")
    message = "Die Füllhöhe ist größer als der Tankdurchmesser ! Bitte erneut eingeben !"
    program.child(box, "label", message)
    gauge = program.child(frame, "progress bar", "Füllstandsanzeige")
    if gauge.queryValue().currentValue != 0:
        raise Failure(f"the gauge still says {gauge.queryValue().currentValue} beside the message")
    key("Return")
    wait_for("the message box closes on Return", lambda: program.window("Zisto") is None)
    expect_focus(program, "push button", "Inhalt berechnen", "the message box")
    say("ok: a modal alert 'Zisto' says the message; the gauge's value went back to 0")


def quit_from_field(program):
    key("shift+Tab", "shift+Tab")
    expect_focus(program, "text", "Füllhöhe h in Zentimetern", "Shift+Tab")
    key("ctrl+q")
    wait_for("the program ends on Ctrl+Q", program.ended)
    if program.process.returncode != 0:
        raise Failure(f"the program ended with status {program.process.returncode}")
    say("ok: Ctrl+Q in the field h ended the program with status 0")


def journey(program, announcements):
    focus_window()
    focusable = check_tree(program)
    expected_stops = ["In die Zwischenablage kopieren", "Beenden", "Füllhöhe h in Zentimetern",
                      "Tankdurchmesser D in Metern", "Tanklänge L in Metern", "Inhalt berechnen",
                      "Inhalt V in Litern", "Bild", "Formel"]
    if sorted(focusable) != sorted(expected_stops):
        raise Failure(f"focusable parts {focusable}, expected {expected_stops}")
    type_inputs(program)
    calculate(program, announcements)
    copy_result(program)
    information_windows(program)
    tab_stops_end(program)
    message_box(program)
    quit_from_field(program)


def ends_line(program):
    frame = program.window("Pegulon")
    labels = [child.name for child in children(frame) if role(child) == "label"]
    return labels[0] if labels else None


KLOEPPER = "Klöpperböden (DIN 28011)"


def menu_bar(program):
    frame = program.window("Pegulon")
    bars = [child for child in children(frame) if role(child) == "menu bar"]
    names = [child.name for child in children(bars[0])] if bars else []
    if names != ["Datei", "Tank", "Ansicht", "Hilfe"]:
        raise Failure(f"the menu bar holds {names}")
    say("ok: the menu bar holds Datei, Tank, Ansicht, Hilfe")


def choose_kloepper(program):
    # The open menu is a window of its own, or a part of the menu bar.
    def shown_item():
        return pyatspi.findDescendant(program.app, lambda o: o.name == KLOEPPER and "menu item" in role(o)
                                      and showing(o))

    # Right after the start, the first Alt+T at times reaches the window
    # before it takes keys; a user would press it again.
    for attempt in range(3):
        key("alt+t")
        try:
            item = wait_for(f"the menu 'Tank' open on Alt+T, with '{KLOEPPER}'", shown_item, seconds=5)
            break
        except Failure:
            if attempt == 2:
                raise
            key("Escape")
    opened = role(item)
    key("k")
    line = f"{KLOEPPER}, L über alles · voll 18 783 l"  # of D 2 m and L 6,25 m, typed before
    wait_for(f"the ends '{line}' in the window", lambda: ends_line(program) == line)
    expect_focus(program, "text", "Tankdurchmesser D in Metern", "choosing the ends")
    say(f"ok: Alt+T opened 'Tank' showing the {opened} '{KLOEPPER}', K chose it; the window says '{line}'")


def compute_kloepper(program, command_line):
    frame = program.window("Pegulon")
    key("shift+Home")
    type_text("1,6")
    key("Tab")
    type_text("80")
    key("Tab")
    type_text("3,75")
    key("Tab")
    expect_focus(program, "push button", "Inhalt berechnen", "Tab")
    key("space")
    result = program.child(frame, "text", "Inhalt V in Litern")
    expected = subprocess.run([command_line, "--boden", "kloepper", "--liter", "80", "1,6", "3,75"],
                              capture_output=True, text=True, check=True, timeout=WAIT).stdout.split("\t")[0]
    wait_for(f"the result {expected}", lambda: text_of(result) == expected)
    # Without a window manager, the X server's keyboard focus does not come
    # back to the window once a menu popup has grabbed it and let it go;
    # a window manager gives it back, as this does.
    focus_window()
    say(f"ok: 80 / 1,6 / 3,75 with {KLOEPPER}: {expected} litres, as 'pegulon --boden kloepper --liter' says")


def dip_chart(program):
    key("ctrl+p")
    window = wait_for("the window 'Peiltabelle' on Ctrl+P", lambda: program.window("Peiltabelle"))
    table = pyatspi.findDescendant(window, lambda o: role(o) == "table")
    if table is None:
        raise Failure("no table in 'Peiltabelle'")
    rows = table.queryTable().nRows
    if rows != 161:
        raise Failure(f"the chart of D 1,6 m has {rows} rows, not 161")
    program.child(window, "push button", "Drucken…")
    cell = table.queryTable().getAccessibleAt(5, 1)
    spoken = cell.name if cell is not None else None
    if not spoken or not spoken.endswith(" Liter"):
        raise Failure(f"the cell of 5 cm reads '{spoken}'")
    key("Escape")
    wait_for("'Peiltabelle' closes on Escape", lambda: program.window("Peiltabelle") is None)
    expect_focus(program, "push button", "Inhalt berechnen", "closing 'Peiltabelle'")
    say(f"ok: Ctrl+P opened 'Peiltabelle' with 161 rows, a button 'Drucken…', the row of 5 cm reads "
        f"'{spoken}'; Escape closed it and the keyboard is back in the main window")


def quit_by_keyboard(program):
    key("ctrl+q")
    wait_for("the program ends on Ctrl+Q", program.ended)
    if program.process.returncode != 0:
        raise Failure(f"the program ended with status {program.process.returncode}")


def focus_window(title="Pegulon"):
    """Gives the keyboard to the program's window of this title once it is
    shown, as a window manager does for a new window; there may be none."""
    window_id = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", f"^{title}$"],
                               capture_output=True, text=True, check=True, timeout=WAIT).stdout.split()[0]
    xdotool("windowfocus", "--sync", window_id)


def ends_journey(program, command_line):
    focus_window()
    expect_focus(program, "text", "Tankdurchmesser D in Metern", "opening")
    menu_bar(program)
    if ends_line(program) != "Flache Böden · voll 19 635 l":
        raise Failure(f"a start after D 2 m and L 6,25 m names the ends '{ends_line(program)}', "
                      "not 'Flache Böden · voll 19 635 l'")
    choose_kloepper(program)
    compute_kloepper(program, command_line)
    dip_chart(program)
    quit_by_keyboard(program)


def ends_remembered(program):
    focus_window()
    line = f"{KLOEPPER}, L über alles · voll 7 104 l"  # of D 1,6 m and L 3,75 m
    wait_for(f"the ends '{line}' after a new start", lambda: ends_line(program) == line)
    quit_by_keyboard(program)
    say(f"ok: after Ctrl+Q and a new start the window still says '{line}'")


def upright_journey(program, command_line):
    """Tank → Form → Stehend by keyboard, with the Klöpper ends chosen
    before: the captions say "Tankhöhe" and the result is the command line's
    for the same upright tank."""
    focus_window()
    frame = program.window("Pegulon")

    def shown_item(name):
        return lambda: pyatspi.findDescendant(program.app, lambda o: o.name == name and "menu item" in role(o)
                                              and showing(o))

    for attempt in range(3):
        key("alt+t")
        try:
            wait_for("the menu 'Tank' open on Alt+T, with 'Form'", shown_item("Form"), seconds=5)
            break
        except Failure:
            if attempt == 2:
                raise
            key("Escape")
    key("r")
    wait_for("the menu 'Form' open on R, with 'Stehend'", shown_item("Stehend"))
    key("s")
    caption = "Tankhöhe H über alles [m]:"
    wait_for(f"the caption '{caption}'", lambda: pyatspi.findDescendant(
        frame, lambda o: role(o) == "label" and o.name == caption))
    line = f"Stehender Tank, {KLOEPPER}, H über alles"
    wait_for(f"the line '{line} · voll …'", lambda: (ends_line(program) or "").startswith(line + " · voll "))
    program.child(frame, "text", "Tankhöhe H über alles in Metern")
    focus_window()
    expect_focus(program, "text", "Tankdurchmesser D in Metern", "choosing the form")
    key("shift+Home")
    type_text("1,6")
    key("Tab")
    type_text("120")
    key("Tab")
    expect_focus(program, "text", "Tankhöhe H über alles in Metern", "Tab")
    type_text("2,5")
    key("Tab")
    key("space")
    result = program.child(frame, "text", "Inhalt V in Litern")
    expected = subprocess.run([command_line, "--form", "stehend", "--boden", "kloepper", "--liter", "120", "1,6",
                               "2,5"], capture_output=True, text=True, check=True, timeout=WAIT).stdout.split("\t")[0]
    wait_for(f"the result {expected}", lambda: text_of(result) == expected)
    say(f"ok: Alt+T, R, S chose an upright tank; the caption says '{caption}', the line '{ends_line(program)}'; "
        f"120 / 1,6 / 2,5 gives {expected} litres, as 'pegulon --form stehend --boden kloepper --liter' says")
    quit_by_keyboard(program)


def run(path, steps):
    """Starts the program, runs the steps on it and ends it; the failure, if any."""
    program = Program(path)
    announcements = None
    failure = None
    try:
        program.connect()
        announcements = Announcements(program)
        steps(program, announcements)
    except (Failure, subprocess.SubprocessError) as error:
        failure = error
    finally:
        if announcements:
            announcements.close()
        program.stop()
    if failure:
        print(f"atspi: FAILED: {failure}", file=sys.stderr)
        print("--- the program's output:\n" + program.last_words(), file=sys.stderr, flush=True)
    return failure


def run_all(path, *journeys):
    """Runs each journey on a start of its own, as run does; the exit status:
    1 at the first failure, 0 once all passed."""
    for steps in journeys:
        if run(path, steps):
            return 1
    say("all checks passed")
    return 0


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    path = sys.argv[1]
    return run_all(path, journey, lambda program, _: ends_journey(program, path),
                   lambda program, _: ends_remembered(program), lambda program, _: upright_journey(program, path))


if __name__ == "__main__":
    sys.exit(main())
