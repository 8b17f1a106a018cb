#!/usr/bin/env python3
"""The real window's side of bench_sequence: runs the given command (the
bench itself) in a private desktop session as an operator's window runs,
on X11 under Xvfb and openbox, with a session bus, AT-SPI, accessibility
switched on, and a screen reader's listener for text and state changes.
The command's input and output stay the caller's.

usage: realwindow.py COMMAND [ARGUMENT...]

Exits with the command's status, or 77 (with the reason on stderr) where
the desktop session or the listener's pyatspi is missing.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
from desktopsession import DesktopSession  # noqa: E402

SKIPPED = 77

# Hears what a screen reader hears of the window's boxes and buttons, and
# says every half second how much it has heard.
LISTENER = """
import pyatspi
from gi.repository import GLib
heard = [0]
def hear(event):
    heard[0] += 1
def tell():
    print("heard", heard[0], flush=True)
    return True
pyatspi.Registry.registerEventListener(hear, "object:text-changed", "object:state-changed")
print("listening", flush=True)
GLib.timeout_add(500, tell)
pyatspi.Registry.start()
"""


def python_with_pyatspi():
    """A Python that imports pyatspi: this one, or the system's, which
    Debian's python3-pyatspi serves."""
    for candidate in (sys.executable, "/usr/bin/python3"):
        found = subprocess.run([candidate, "-c", "import pyatspi"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        if found.returncode == 0:
            return candidate
    return None


def last_heard(path):
    with open(path) as log:
        counts = [line.split()[1] for line in log if line.startswith("heard ")]
    return counts[-1] if counts else "0"


def main():
    reason = DesktopSession.missing_tools(accessibility=True, window_manager=True)
    python = python_with_pyatspi()
    if not reason and not python:
        reason = "python3-pyatspi not installed (scripts/deps installs it)"
    if reason:
        print(f"real window: {reason}", file=sys.stderr)
        return SKIPPED
    with DesktopSession(accessibility=True, window_manager=True,
                        prefix="vexa-bench-") as desktop:
        desktop.launch([python, "-c", LISTENER], log="listener.log")
        listener_log = desktop.log_path("listener.log")
        desktop.await_true("the screen reader's listener",
                           lambda: "listening" in open(listener_log).read())
        window = desktop.launch(sys.argv[1:], env={"QT_QPA_PLATFORM": "xcb",
                                                   "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        status = window.wait()
        print(f"real window: the screen reader's listener heard {last_heard(listener_log)} "
              "text and state changes", file=sys.stderr)
        return status


if __name__ == "__main__":
    sys.exit(main())
