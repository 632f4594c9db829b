#!/usr/bin/env python3
"""Prints, as JSON, the input fields a screen reader finds in the window of
the process given: their role, the name the bus gives them and the names of
the objects they are labelled by."""
import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

INPUTS = {
    Atspi.Role.TEXT,
    Atspi.Role.ENTRY,
    Atspi.Role.COMBO_BOX,
    Atspi.Role.SPIN_BUTTON,
    Atspi.Role.PASSWORD_TEXT,
}

# Lists and tables hold no input field; their cells are many.
SKIPPED = {
    Atspi.Role.TABLE,
    Atspi.Role.TREE_TABLE,
    Atspi.Role.TREE,
    Atspi.Role.LIST,
    Atspi.Role.LIST_BOX,
    Atspi.Role.MENU_BAR,
}


def application(pid, seconds):
    desktop = Atspi.get_desktop(0)
    deadline = time.time() + seconds
    while time.time() < deadline:
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except gi.repository.GLib.Error:
                pass
        time.sleep(0.2)
    return None


def labels(obj):
    names = []
    for relation in obj.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            for i in range(relation.get_n_targets()):
                names.append(relation.get_target(i).get_name())
    return names


def walk(obj, found, depth=0):
    if depth > 60:
        return
    states = obj.get_state_set()
    if not states.contains(Atspi.StateType.SHOWING):
        return
    role = obj.get_role()
    if role in INPUTS:
        found.append({"role": obj.get_role_name(), "name": obj.get_name(), "labels": labels(obj)})
        return  # a combo box's own line is part of it
    if role in SKIPPED:
        return
    for i in range(obj.get_child_count()):
        child = obj.get_child_at_index(i)
        if child is not None:
            walk(child, found, depth + 1)


def main():
    app = application(int(sys.argv[1]), 20)
    if app is None:
        print("no such application on the accessibility bus", file=sys.stderr)
        return 1
    found = []
    walk(app, found)
    print(json.dumps(found, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
