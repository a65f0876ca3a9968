#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader gets from Kladdo over AT-SPI: the tree it reads and
the events it hears while xdotool presses the keys.

  a11y_client.py prepare DATA
      writes the sheets the checks expect into the data folder DATA
  a11y_client.py check --ready FILE --started FILE
      registers its listeners and creates the first FILE, waits for
      "<pid> <window>" in the second, then runs the checks

Prints "PASS: ..." or "FAIL: ..." per check, with what it saw and, on a
failure, the events it went by; then a closing count. Exits 1 when a check
failed.
"""
import argparse
import os
import subprocess
import sys
import time
import traceback

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
import pyatspi  # noqa: E402

SHEET_A = "ALPHA erste Zeile\nzweite\n"
SHEET_C = "CHARLIE erste Zeile\n"
# About 2 MB of ASCII lines, each with its number.
# Over 2 MiB in the file: it comes in 1 MiB pieces, and its last piece is
# small enough to be told as text, as a typed paste would be.
SHEET_B = "".join(f"BRAVO {n:06d} lorem ipsum dolor sit amet, consectetur adipiscing\n" for n in range(1, 32572))
SHEETS = {"01": SHEET_A, "02": SHEET_B, "03": SHEET_C}

# Roles a screen reader treats as a text to read and edit.
EDITOR_ROLES = {"text", "document text", "document frame"}
SHEET_BUTTON_COUNT = 10
CALCULATOR_FIELDS = ["Wert", "Summe"]
CALCULATOR_BUTTONS = ["+", "-", "Ok", "Summe einügen", "Zurücksetzen"]
LINE_NUMBERS_ITEM = "Zeilennummern (nicht) anzeigen"
SEARCH_TITLE = "In allen Blättern suchen"
SEARCH_FIELD = "Suchen nach"
SEARCH_VERSIONS = "auch frühere Fassungen"
SEARCH_LIST = "Fundstellen"
# Roles read out with "checked" or "not checked". Qt 6.4's bridge has no
# check menu item role: a menu entry of it is a "menu item" whose checked
# state is what a screen reader reads.
CHECK_ROLES = {"check menu item", "check box", "menu item"}


def prepare(data):
    os.makedirs(data, exist_ok=True)
    for number, text in SHEETS.items():
        # Sheet files end their lines with CR LF.
        with open(os.path.join(data, number + ".txt"), "wb") as f:
            f.write(text.replace("\n", "\r\n").encode("ascii"))


def shown(text):
    # The editor shows a file's lines; the last line end is the file's.
    return text[:-1] if text.endswith("\n") else text


# --- waiting ---------------------------------------------------------------------


def drain():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(condition, seconds):
    """Runs the main loop (the events come in through it) until condition()
    gives something true, at most `seconds`; returns its last value."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    # Wakes the loop now and then, so that the condition is polled while no event comes.
    tick = GLib.timeout_add(50, lambda: True)
    try:
        while True:
            drain()
            try:
                value = condition()
            except (GLib.Error, RuntimeError, AttributeError, NotImplementedError):
                value = None  # an object went away meanwhile
            if value or time.monotonic() >= deadline:
                return value
            context.iteration(True)
    finally:
        GLib.source_remove(tick)


# --- reading the tree ------------------------------------------------------------


def role(acc):
    return acc.getRoleName()


def name(acc):
    return acc.name or ""


def has(acc, state):
    return acc.getState().contains(state)


def children(acc):
    return [c for c in (acc.getChildAtIndex(i) for i in range(acc.childCount)) if c is not None]


def descendants(acc, depth=6):
    for child in children(acc):
        yield child
        if depth > 1:
            yield from descendants(child, depth - 1)


def describe(acc):
    if acc is None:
        return "nothing"
    try:
        states = [pyatspi.stateToString(s) for s in acc.getState().getStates()]
        return f"{role(acc)} '{name(acc)}' [{', '.join(states)}]"
    except (GLib.Error, RuntimeError) as e:
        return f"(gone: {e})"


def listed(objects):
    return ", ".join(f"{role(o)} '{name(o)}'" for o in objects) or "none"


def same(a, b):
    return a is not None and b is not None and a.path == b.path


class Kladdo:
    """Kladdo's objects as the tree has them at the moment of asking: nothing
    is kept, the program may hand out new objects (the editor gets another
    when a screen reader comes)."""

    def __init__(self, app):
        self.app = app

    def window(self):
        for child in children(self.app):
            if has(child, pyatspi.STATE_SHOWING) and any(True for _ in self.editors(child)):
                return child
        return None

    @staticmethod
    def editors(window):
        return (d for d in descendants(window) if role(d) in EDITOR_ROLES and has(d, pyatspi.STATE_MULTI_LINE))

    def editor(self):
        window = self.window()
        return next(self.editors(window), None) if window else None

    def parts(self):
        window = self.window()
        return list(descendants(window, 4)) if window else []

    def calculator(self):
        # The part of the window with one-line text fields.
        for part in self.parts():
            if any(role(c) in EDITOR_ROLES and not has(c, pyatspi.STATE_MULTI_LINE) for c in children(part)):
                return part
        return None

    def button_row(self):
        # The part of the window that holds the sheet buttons and nothing else.
        for part in self.parts():
            kids = children(part)
            if len(kids) > SHEET_BUTTON_COUNT and all(role(c) == "push button" for c in kids):
                return part
        return None

    def focused(self):
        window = self.window()
        if window is None:
            return None
        # Qt marks a viewport inside the editor focused too; it is no control.
        return next((d for d in descendants(window) if has(d, pyatspi.STATE_FOCUSED) and role(d) != "filler"), None)

    def text(self, start=0, end=None):
        # An end past the text is an error to some toolkits: kept within it.
        text = self.editor().queryText()
        count = text.characterCount
        return text.getText(min(start, count), count if end is None else min(end, count))


# --- events ----------------------------------------------------------------------

EVENT_TYPES = [
    "object:text-changed",
    "object:property-change:accessible-name",
    "object:state-changed:focused",
    "object:state-changed:checked",
    "object:state-changed:showing",
    "object:text-caret-moved",
    "focus:",
]


class Seen:
    def __init__(self, event):
        self.type = str(event.type)
        self.source = event.source
        self.detail1 = event.detail1
        self.detail2 = event.detail2
        data = event.any_data
        self.data = describe(data) if isinstance(data, Atspi.Accessible) else "" if data is None else str(data)
        # Read at once: the name heard with a focus event is the name of that moment.
        try:
            self.role = role(self.source)
            self.name = name(self.source)
        except (GLib.Error, RuntimeError, AttributeError):
            self.role = self.name = "?"
        # A name change carries the new name, or (as Qt sends it) the object
        # itself, whose name is then asked for.
        self.new_name = data if isinstance(data, str) else self.name

    def is_focus(self):
        return self.type.startswith("focus") or (self.type == "object:state-changed:focused" and self.detail1 == 1)

    def __str__(self):
        data = self.data if len(self.data) <= 80 else self.data[:77] + "..."
        return f"{self.type} from {self.role} '{self.name}' detail {self.detail1},{self.detail2} data {data!r}"


class Listener:
    def __init__(self, pid_holder):
        self.events = []
        self._pid = pid_holder
        pyatspi.Registry.registerEventListener(self._on_event, *EVENT_TYPES)

    def _on_event(self, event):
        try:
            if event.source is None or event.source.get_process_id() != self._pid():
                return
        except (GLib.Error, RuntimeError):
            return
        self.events.append(Seen(event))

    def mark(self):
        return len(self.events)

    def since(self, mark):
        return self.events[mark:]


# --- keys ------------------------------------------------------------------------


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "40", *names], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "60", text], check=True)


# --- checks ----------------------------------------------------------------------


class Failed(Exception):
    pass


class Checks:
    def __init__(self, kladdo, listener):
        self.k = kladdo
        self.listener = listener
        self.notes = []  # what a check saw, printed below its line
        self.relied = []  # the events a check went by, printed when it fails

    def note(self, text):
        self.notes.append(text)

    @staticmethod
    def expect(condition, text):
        if not condition:
            raise Failed(text)

    def settle(self):
        """Every event Kladdo sent before now has been heard once this returns:
        the reply to a call comes after the signals sent before it."""
        self.k.app.get_child_count()
        drain()

    def editor_focused(self):
        editor = self.k.editor()
        return editor if editor is not None and has(editor, pyatspi.STATE_FOCUSED) else None

    def give_editor_focus(self):
        # Setting up, not checked: the keys that follow go to the editor.
        if wait_for(self.editor_focused, 1):
            return
        self.k.editor().queryComponent().grabFocus()
        self.expect(wait_for(self.editor_focused, 5), "the editor does not take the focus")

    def shown_menus(self, mark=0):
        # Qt leaves popup menus out of the application's children: a screen
        # reader learns of one from its "showing" event.
        menus = [e.source for e in self.listener.since(mark)
                 if e.type == "object:state-changed:showing" and e.detail1 == 1 and "menu" in e.role]
        return [m for m in menus if has(m, pyatspi.STATE_SHOWING)]

    def menu_with(self, item_name, mark):
        """The shown popup menu that holds an item of that name, and the item."""
        for menu in reversed(self.shown_menus(mark)):
            for item in children(menu):
                if name(item) == item_name:
                    return menu, item
        return None

    def open_menu_with(self, item_name):
        mark = self.listener.mark()
        keys("shift+F10")
        found = wait_for(lambda: self.menu_with(item_name, mark), 5)
        if not found:
            self.relied = self.listener.since(mark)
            raise Failed(f"Shift+F10 shows no menu with \"{item_name}\"")
        # A key sent before the menu has the keyboard would reach the text:
        # the menu has it once Down lands on one of its items.
        menu = found[0]
        down = self.listener.mark()
        keys("Down")
        if not wait_for(lambda: [e for e in self.listener.since(down) if e.is_focus() and same(e.source.parent, menu)], 5):
            self.relied = self.listener.since(mark)
            raise Failed("the menu takes no keys: Down selects none of its items")
        return found

    def close_menus(self):
        for menu in self.shown_menus():
            keys("Escape")
            wait_for(lambda: not has(menu, pyatspi.STATE_SHOWING), 5)

    def tree(self):
        window = self.k.window()
        self.expect(window is not None, "no shown window with an editor")
        self.note(f"window: {describe(window)}")
        self.note(f"editor: {describe(self.k.editor())}")
        # The start is over once sheet a's text is in the editor.
        self.expect(wait_for(lambda: "ALPHA" in self.k.text(), 10), "sheet a's text is not shown")
        named = wait_for(lambda: name(self.k.editor()) == "Datenblatt a", 3)
        row = self.k.button_row()
        buttons = children(row) if row else []
        self.note(f"buttons: {listed(buttons)}")
        problems = []
        if role(window) != "frame":
            problems.append(f"the window is a {role(window)}, not a frame")
        if "Kladdo" not in name(window):
            problems.append(f"the window's name '{name(window)}' does not hold \"Kladdo\"")
        if not named:
            problems.append(f"the editor's name is '{name(self.k.editor())}', not 'Datenblatt a'")
        if len(buttons) != SHEET_BUTTON_COUNT + 1 or name(buttons[-1]) != "?":
            problems.append(f"{len(buttons)} buttons in the row, not the ten sheets and \"?\"")
        problems += [f"{describe(b)} is not a push button with a name"
                     for b in buttons if role(b) != "push button" or not name(b).strip()]
        self.expect(not problems, "; ".join(problems))

    def switch(self, key, new_name, new_marker, old_marker):
        """Problems of one sheet switch by key, as a list."""
        self.give_editor_focus()
        mark = self.listener.mark()
        keys(key)
        if not wait_for(lambda: self.k.text(0, 40).startswith(new_marker), 10):
            self.relied += self.listener.since(mark)
            raise Failed(f"{key}: the editor does not show '{new_marker}'")
        editor = self.k.editor()

        def named():
            return name(self.k.editor()) == new_name

        def told():
            return [e for e in self.listener.since(mark) if same(e.source, editor) and (
                (e.type == "object:property-change:accessible-name" and e.new_name == new_name)
                or (e.is_focus() and e.name == new_name))]

        # Both come with the text, in the same turn of Kladdo's event loop.
        wait_for(lambda: named() and told(), 3)
        self.settle()
        events = self.listener.since(mark)
        self.relied += events
        leaked = [e for e in events if e.type.startswith("object:text-changed") and old_marker in e.data]
        self.note(f"{key}: editor name '{name(self.k.editor())}', {len(events)} events")
        problems = []
        if not named():
            problems.append(f"the editor's name is '{name(self.k.editor())}', not '{new_name}'")
        if not told():
            problems.append(f"no name-change or focus event of the editor with '{new_name}'")
        if leaked:
            problems.append(f"{len(leaked)} text-changed event(s) carry the old sheet's text ('{old_marker}')")
        return [f"{key}: {p}" for p in problems]

    def sheet_switch(self):
        problems = self.switch("alt+3", "Datenblatt c", "CHARLIE", "ALPHA")
        problems += self.switch("alt+1", "Datenblatt a", "ALPHA", "CHARLIE")
        self.expect(not problems, "; ".join(problems))

    def focus_after_sheet_button(self):
        self.give_editor_focus()
        start = self.listener.mark()

        def focused_button():
            focus = self.k.focused()
            return focus if focus is not None and role(focus) == "push button" else None

        # Ctrl+Tab leaves the text for the first button; Tab goes on to "c".
        keys("ctrl+Tab")
        button = wait_for(focused_button, 5)
        for _ in range(SHEET_BUTTON_COUNT):
            if button is None or name(button).startswith("c"):
                break
            before = button.path
            keys("Tab")
            button = wait_for(lambda: (lambda b: b if b is not None and b.path != before else None)(focused_button()), 5)
        self.relied = self.listener.since(start)
        self.expect(button is not None and name(button).startswith("c"),
                    f"Ctrl+Tab, Tab: the focus is on {describe(self.k.focused())}, not on the button \"c\"")
        self.note(f"Ctrl+Tab, Tab reached {describe(button)}")
        keys("space")
        switched = wait_for(lambda: self.k.text(0, 40).startswith("CHARLIE"), 10)
        back = wait_for(self.editor_focused, 3)
        self.settle()
        self.relied = self.listener.since(start)
        last = next((e for e in reversed(self.relied) if e.is_focus()), None)
        self.note(f"last focus event: {last}")
        self.expect(switched, "Space on the button \"c\" did not show sheet c")
        self.expect(back, f"after Space on the button the focus is on {describe(self.k.focused())}")
        self.expect(last is not None and same(last.source, self.k.editor()), "the last focus event is not the editor's")
        word = "fokusprobe"
        type_text(word)
        self.expect(wait_for(lambda: word in self.k.text(), 5), f"'{word}' typed is not in the editor's text")

    def calculator(self):
        self.give_editor_focus()
        self.open_menu_with("Addieren")
        keys("a")  # its access letter

        def shown_panel():
            panel = self.k.calculator()
            return panel if panel is not None and has(panel, pyatspi.STATE_SHOWING) else None

        panel = wait_for(shown_panel, 5)
        self.expect(panel, "\"Addieren\" shows no calculator")
        try:
            kids = children(panel)
            fields = [c for c in kids if role(c) in EDITOR_ROLES]
            buttons = [c for c in kids if role(c) == "push button"]
            self.note(f"opened with Shift+F10, Down, \"a\": {describe(panel)}")
            self.note(f"fields: {listed(fields)}; buttons: {listed(buttons)}")
            problems = []
            if role(panel) != "panel":
                problems.append(f"the calculator is a {role(panel)}, not a panel")
            if name(panel) != "Addition":
                problems.append(f"the calculator's name is '{name(panel)}', not 'Addition'")
            problems += [f"no text field named '{wanted}'" for wanted in CALCULATOR_FIELDS
                         if not any(role(f) == "text" and name(f) == wanted for f in fields)]
            for wanted in CALCULATOR_BUTTONS:
                found = [b for b in buttons if name(b) == wanted]
                if not found:
                    problems.append(f"no push button named '{wanted}'")
                elif not has(found[0], pyatspi.STATE_FOCUSABLE):
                    problems.append(f"'{wanted}' is not focusable")
            problems += [f"'{name(b)}' shows its access letter" for b in buttons if "&" in name(b)]
            self.expect(not problems, "; ".join(problems))
        finally:
            # Escape in the editor closes the calculator.
            self.give_editor_focus()
            keys("Escape")
            wait_for(lambda: not has(panel, pyatspi.STATE_SHOWING), 5)

    def search_window(self):
        self.give_editor_focus()
        keys("ctrl+shift+f")

        def shown_window():
            for child in children(self.k.app):
                if name(child) == SEARCH_TITLE and has(child, pyatspi.STATE_SHOWING):
                    return child
            return None

        window = wait_for(shown_window, 5)
        self.expect(window, f"Ctrl+Shift+F shows no window named '{SEARCH_TITLE}'")
        try:
            self.note(f"opened with Ctrl+Shift+F: {describe(window)}")
            parts = list(descendants(window))
            field = next((d for d in parts if role(d) in EDITOR_ROLES and has(d, pyatspi.STATE_FOCUSED)), None)
            self.expect(field is not None and name(field) == SEARCH_FIELD,
                        f"the focus is not in a text field named '{SEARCH_FIELD}': "
                        f"{describe(field) if field else 'none focused'}")
            box = [d for d in parts if role(d) == "check box"]
            self.expect(any(name(b) == SEARCH_VERSIONS for b in box),
                        f"no check box named '{SEARCH_VERSIONS}': {listed(box)}")
            type_text("charlie")

            def hit_row():
                for d in descendants(window, 8):
                    if name(d) == SEARCH_LIST:
                        rows = [r for r in descendants(d, 3) if "CHARLIE" in name(r)]
                        return (d, rows) if rows else None
                return None

            found = wait_for(hit_row, 5)
            self.expect(found, f"no list named '{SEARCH_LIST}' with a row naming the hit in sheet c")
            hits, rows = found
            self.note(f"hits: {describe(hits)}; rows: {listed(rows)}")
            self.expect(all("<" not in name(r) for r in rows), "a row reads out markup")
        finally:
            keys("Escape")
            wait_for(lambda: window is None or not has(window, pyatspi.STATE_SHOWING), 5)
        self.expect(wait_for(self.editor_focused, 5), "Escape does not give the keyboard back to the text")

    def line_numbers_item(self):
        self.give_editor_focus()

        def read():
            menu, item = self.open_menu_with(LINE_NUMBERS_ITEM)
            self.note(f"item: {describe(item)}")
            return role(item), has(item, pyatspi.STATE_CHECKED), menu

        def text_left():
            # Where the caret's character starts on the screen: line numbers push it right.
            text = self.k.editor().queryText()
            return text.getCharacterExtents(text.caretOffset, pyatspi.DESKTOP_COORDS)[0]

        mark = self.listener.mark()
        left_before = text_left()
        role_before, checked_before, menu = read()
        keys("z")  # its access letter
        wait_for(lambda: not has(menu, pyatspi.STATE_SHOWING), 5)
        left_after = wait_for(lambda: (lambda x: x if x != left_before else None)(text_left()), 5)
        self.relied = self.listener.since(mark)
        self.expect(left_after is not None, f"the item did not toggle the line numbers (text starts at x {left_before})")
        role_after, checked_after, menu = read()
        keys("Escape")
        wait_for(lambda: not has(menu, pyatspi.STATE_SHOWING), 5)
        self.relied = self.listener.since(mark)
        numbered_before = left_before > left_after
        self.note(f"before: {role_before}, checked {checked_before}, line numbers {'on' if numbered_before else 'off'} "
                  f"(text at x {left_before}); after: {role_after}, checked {checked_after} (text at x {left_after})")
        problems = [f"the item is a {r}, not a checkable item"
                    for r in sorted({role_before, role_after}) if r not in CHECK_ROLES]
        if (checked_before, checked_after) != (numbered_before, not numbered_before):
            problems.append("its checked state does not follow the line numbers")
        self.expect(not problems, "; ".join(problems))

    def big_sheet(self):
        self.give_editor_focus()
        mark = self.listener.mark()
        keys("alt+2")
        size = len(shown(SHEET_B))
        loaded = wait_for(lambda: self.k.editor().queryText().characterCount == size, 15)
        self.expect(loaded, f"Alt+2: the editor holds {self.k.editor().queryText().characterCount} characters, "
                            f"not sheet b's {size}")
        self.settle()
        self.relied = self.listener.since(mark)
        pieces = [e for e in self.relied if e.type == "object:text-changed:insert" and e.data and e.data in SHEET_B]
        self.note(f"Alt+2: {len(self.relied)} events, {len(pieces)} of them inserts of sheet b's text")
        self.expect(not pieces, "the switch to sheet b is told as an insert of its text")

        editor = self.k.editor()
        text = editor.queryText()
        keys("ctrl+End")
        self.expect(wait_for(lambda: text.caretOffset == text.characterCount, 5),
                    f"Ctrl+End: the caret is at {text.caretOffset} of {text.characterCount}")
        count = text.characterCount
        mark = self.listener.mark()
        type_text("xyz")
        typed = wait_for(lambda: text.getText(count, text.characterCount) == "xyz", 5)
        self.settle()
        self.relied = self.listener.since(mark)
        inserts = [(e.data, e.detail1) for e in self.relied
                   if e.type == "object:text-changed:insert" and same(e.source, editor)]
        self.note(f"{count} characters before typing; inserts (text, offset): {inserts}")
        self.expect(typed, f"the text ends with '{text.getText(max(0, count - 5), text.characterCount)}', not with 'xyz'")
        wanted = [("x", count), ("y", count + 1), ("z", count + 2)]
        self.expect(inserts == wanted, f"the inserts told are {inserts}, not {wanted}")


def find_app(pid, seconds):
    desktop = pyatspi.Registry.getDesktop(0)
    return wait_for(lambda: next((a for a in children(desktop) if a.get_process_id() == pid), None), seconds)


def check(ready, started):
    pid = [0]
    listener = Listener(lambda: pid[0])
    # Kladdo starts only now: at its start Qt's bridge asks the registry
    # which events anybody listens to.
    open(ready, "w").close()

    def read_started():
        if not os.path.exists(started):
            return None
        with open(started) as f:
            return f.read().split() or None

    fields = wait_for(read_started, 60)
    if not fields or not fields[0].isdigit():
        print("FAIL: Kladdo did not start")
        print("a11y: 0 passed, 1 failed")
        return 1
    pid[0] = int(fields[0])
    app = find_app(pid[0], 20)
    if app is None:
        print(f"FAIL: tree: no accessible application has the process id {pid[0]}")
        print("a11y: 0 passed, 1 failed")
        return 1
    print(f"application '{app.name}' found by its process id {pid[0]}")
    # Names and states as the program gives them now, not as the cache
    # remembers them; whether the program tells a change is checked on the
    # events.
    app.set_cache_mask(Atspi.Cache.NONE)
    checks = Checks(Kladdo(app), listener)
    table = [
        ("tree", checks.tree),
        ("sheet switch told", checks.sheet_switch),
        ("focus after a sheet button", checks.focus_after_sheet_button),
        ("calculator", checks.calculator),
        ("search window", checks.search_window),
        ("line numbers menu item", checks.line_numbers_item),
        ("big sheet", checks.big_sheet),
    ]
    passed = failed = 0
    for title, run in table:
        checks.notes, checks.relied = [], []
        began = time.monotonic()
        try:
            run()
            reason = None
        except Failed as e:
            reason = str(e)
        except Exception:  # noqa: BLE001 (a check that breaks has failed)
            reason = traceback.format_exc().strip().replace("\n", "\n    ")
        took = f"({time.monotonic() - began:.1f} s)"
        print(f"PASS: {title} {took}" if reason is None else f"FAIL: {title}: {reason} {took}")
        for text in checks.notes:
            print(f"    {text}")
        if reason is None:
            passed += 1
        else:
            failed += 1
            print(f"    events ({len(checks.relied)}):" + ("" if checks.relied else " none"))
            for e in checks.relied[:40]:
                print(f"      {e}")
            if len(checks.relied) > 40:
                print(f"      ... and {len(checks.relied) - 40} more")
        try:
            checks.close_menus()
        except (GLib.Error, RuntimeError, subprocess.CalledProcessError):
            pass
    print(f"a11y: {passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("prepare")
    p.add_argument("data")
    c = sub.add_parser("check")
    c.add_argument("--ready", required=True)
    c.add_argument("--started", required=True)
    args = parser.parse_args()
    if args.command == "prepare":
        prepare(args.data)
        return 0
    return check(args.ready, args.started)


if __name__ == "__main__":
    sys.exit(main())
