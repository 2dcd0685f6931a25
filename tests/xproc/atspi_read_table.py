#!/usr/bin/python3
# Reads the editor's table through AT-SPI, as a screen reader (Orca) reads it: finds the
# running editor on the accessibility bus, its table, the table's column headers and every
# cell's text, then moves the current cell with the keyboard and reads what is focused.
#
#   atspi_read_table.py EXPECTED.json
#
# EXPECTED.json holds {"headers": [...], "rows": [[...], ...], "focused_after_down": [row,
# col, text]}. Prints what it read and exits 1 when it differs from what is expected.
# Run by atspi_read_table.sh, which starts Xvfb, a D-Bus session, the AT-SPI registry and
# the editor.
import json
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib


def find_editor(timeout):
    end = time.time() + timeout
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name and "tovarel" in app.name.lower():
                return app
        time.sleep(0.2)
    return None


def find_role(root, role):
    return pyatspi.findDescendant(root, lambda acc: acc is not None and acc.getRole() == role)


def wait_for(condition, timeout):
    end = time.time() + timeout
    while time.time() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    return None


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        expected = json.load(f)

    app = find_editor(30)
    if app is None:
        print("FAIL: no editor on the accessibility bus")
        return 1
    print(f"application: {app.name}")
    table = wait_for(lambda: find_role(app, pyatspi.ROLE_TABLE), 30)
    if table is None:
        print("FAIL: the editor shows no table to assistive technology")
        return 1
    itable = table.queryTable()
    print(f"table: '{table.name}', {itable.nRows} rows, {itable.nColumns} columns")

    headers = [itable.getColumnHeader(c).name for c in range(itable.nColumns)]
    print("headers:", " | ".join(headers))
    rows = []
    for r in range(itable.nRows):
        cells = []
        for c in range(itable.nColumns):
            cell = itable.getAccessibleAt(r, c)
            cells.append(cell.name)
        rows.append(cells)
        print(f"row {r + 1}:", " | ".join(json.dumps(t, ensure_ascii=False) for t in cells))

    ok = headers == expected["headers"] and rows == expected["rows"]
    if headers != expected["headers"]:
        print(f"FAIL: headers, expected {expected['headers']}")
    if rows != expected["rows"]:
        print(f"FAIL: rows, expected {expected['rows']}")

    # A person presses Down in the table: the reader hears the newly focused cell.
    focused = []

    def on_focus(event):
        cell = event.source
        if not event.detail1 or cell.getRole() != pyatspi.ROLE_TABLE_CELL:
            return
        # Where the cell is, as Orca asks it of the table: by the cell's index among the
        # table's children (not every Qt bridge offers the cell's own table-cell interface).
        index = cell.getIndexInParent()
        focused.append((itable.getRowAtIndex(index), itable.getColumnAtIndex(index), cell.name))

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    subprocess.run(["xdotool", "key", "Down"], check=True)
    # Events arrive through the bus's main loop, which runs here while waiting.
    context = GLib.MainContext.default()
    end = time.time() + 10
    want = tuple(expected["focused_after_down"])
    while time.time() < end and want not in focused:
        while context.iteration(False):
            pass
        time.sleep(0.05)
    print("focused after Down:", [f"row {r + 1}, column {c + 1}: {json.dumps(t, ensure_ascii=False)}"
                                  for r, c, t in focused])
    if want not in focused:
        print(f"FAIL: expected the focus on row {want[0] + 1}, column {want[1] + 1}: {want[2]}")
        ok = False
    print("PASS" if ok else "FAIL")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
