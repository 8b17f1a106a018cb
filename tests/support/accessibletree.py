"""What a screen reader sees of a program, and its actions, through AT-SPI:
run by the system's python3, which imports pyatspi, inside a desktop
session (desktopsession.py) whose program has its accessibility on.

usage: accessibletree.py dump APP          the tree as JSON: role, name,
                                           description, text, children
       accessibletree.py press APP NAME    the default action of the push
                                           button or toggle button NAME
       accessibletree.py settext APP NAME TEXT
                                           the text of the box named NAME

Exits 0 when done, 1 when APP or NAME is not there.
"""

import json
import sys

import pyatspi

TEXT_ROLES = {pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_LABEL, pyatspi.ROLE_TABLE_CELL}


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == name:
            return app
    return None


def node(accessible, depth=0):
    entry = {"role": accessible.getRoleName(), "name": accessible.name or "",
             "description": accessible.description or "", "children": []}
    if accessible.getRole() in TEXT_ROLES:
        try:
            text = accessible.queryText()
            entry["text"] = text.getText(0, text.characterCount)
        except NotImplementedError:
            pass
    if depth < 40:
        for index in range(accessible.childCount):
            child = accessible.getChildAtIndex(index)
            if child is not None:
                entry["children"].append(node(child, depth + 1))
    return entry


def find(accessible, wanted, depth=0):
    if wanted(accessible):
        return accessible
    if depth >= 40:
        return None
    for index in range(accessible.childCount):
        child = accessible.getChildAtIndex(index)
        found = child is not None and find(child, wanted, depth + 1)
        if found:
            return found
    return None


def main(arguments):
    command, app_name, *rest = arguments
    app = application(app_name)
    if app is None:
        return 1
    if command == "dump":
        json.dump(node(app), sys.stdout)
        return 0
    name = rest[0]
    if command == "press":
        button = find(app, lambda a: a.name == name and a.getRole() in
                      (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON))
        if not button:
            return 1
        button.queryAction().doAction(0)
        return 0
    if command == "settext":
        box = find(app, lambda a: a.name == name and a.getRole() in
                   (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY))
        if not box:
            return 1
        box.queryEditableText().setTextContents(rest[1])
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
