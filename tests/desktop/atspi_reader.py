"""What a screen reader sees of the game, read through AT-SPI (Debian's python3-pyatspi, so it runs
under the system's python3). Prints one JSON line and exits:

    atspi_reader.py tree              the game's windows: role, name and the texts inside
    atspi_reader.py press-ok          activates the OK button of the open box
    atspi_reader.py watch SECONDS     the board's names announced within SECONDS (name changes)
"""

import json
import sys
import time

import pyatspi
from gi.repository import GLib

APPLICATION = "org.kribbelnest.Kribbelnest"


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == APPLICATION:
            return app
    return None


def describe(obj, depth=0):
    node = {"role": obj.getRoleName(), "name": obj.name, "children": [],
            "active": obj.getState().contains(pyatspi.STATE_ACTIVE)}
    if depth < 10:
        for i in range(obj.childCount):
            child = obj.getChildAtIndex(i)
            if child is not None:
                node["children"].append(describe(child, depth + 1))
    return node


def find(obj, role, depth=0):
    if obj is None or depth > 10:
        return None
    if obj.getRoleName() == role:
        return obj
    for i in range(obj.childCount):
        found = find(obj.getChildAtIndex(i), role, depth + 1)
        if found is not None:
            return found
    return None


def main():
    mode = sys.argv[1]
    app = application()
    if mode == "tree":
        windows = [describe(app.getChildAtIndex(i)) for i in range(app.childCount)] if app else []
        print(json.dumps({"found": app is not None, "windows": windows}))
    elif mode == "press-ok":
        button = find(app, "push button") if app else None
        pressed = False
        if button is not None and button.name == "OK":
            action = button.queryAction()
            pressed = any(action.getName(i) in ("click", "press", "activate") and action.doAction(i)
                          for i in range(action.nActions))
        print(json.dumps({"pressed": pressed}))
    elif mode == "watch":
        names = []

        def changed(event):
            if event.source is not None and event.source.getRoleName() == "canvas":
                names.append(event.source.name)

        pyatspi.Registry.registerEventListener(changed, "object:property-change:accessible-name")
        print(json.dumps({"ready": True}), flush=True)
        deadline = time.monotonic() + float(sys.argv[2])
        context = GLib.MainContext.default()
        while time.monotonic() < deadline:
            if not context.iteration(False):
                time.sleep(0.02)
        print(json.dumps({"names": names}))


if __name__ == "__main__":
    main()
