#!/usr/bin/env python3
"""bench_startup's measurement: how soon a program's first window is mapped
after its exec, and how much memory it holds once idle, for vexa-eth and for
its floor (startupfloor.cpp: a bare dialog of the form's size with a label in
the form's font and a bound UDP socket), in turns, in one private desktop
session like the e2e test's: Xvfb, a session bus, the AT-SPI bus (no screen
reader asks for the window) and openbox.

usage: startup.py --eth VEXA_ETH --floor FLOOR [--before VEXA_ETH] [--rounds N]

The time runs from just before the program is started to the MapNotify of
its first window on the root (openbox maps its frame once the window asked
to be mapped), as read by an X client of this script's own. The memory is
the program's resident set (VmRSS) once it has used no CPU for a while.
Each round starts every program once, in an order that turns each round,
after one round for the caches that is not counted. With --before, a second
vexa-eth (an earlier build) runs in the same turns.

Prints each round, the medians and the ratios to the floor beside their
targets; exits 0 when both are met, 1 when one is missed, 77 (with the reason)
where the desktop session cannot be made or the network is not loopback only.
"""

import argparse
import ctypes
import os
import select
import signal
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
from desktopsession import DesktopSession  # noqa: E402
from ownnamespace import only_loopback  # noqa: E402

SKIPPED = 77
TIME_TARGET = 1.10
MEMORY_TARGET = 1.15
MAP_PATIENCE = 20.0  # seconds a window may take to be mapped on a loaded machine
IDLE_AFTER = 1.0  # seconds after the map before the memory is read, at least
IDLE_QUIET = 0.3  # seconds without CPU time that count as idle
IDLE_PATIENCE = 10.0

SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
MAP_NOTIFY = 19


class _MapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("map", _MapEvent), ("pad", ctypes.c_long * 24)]


class MapWatch:
    """An X client that hears every window mapped on the root."""

    def __init__(self, display_name):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Event)]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x = x
        self.display = x.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {display_name}")
        x.XSelectInput(self.display, x.XDefaultRootWindow(self.display),
                       SUBSTRUCTURE_NOTIFY_MASK)
        x.XSync(self.display, 0)
        self.fd = x.XConnectionNumber(self.display)

    def drain(self):
        self.x.XSync(self.display, 0)
        event = _Event()
        while self.x.XPending(self.display):
            self.x.XNextEvent(self.display, ctypes.byref(event))

    def await_map(self, patience):
        """The monotonic time at which a managed window (not a popup) was
        mapped, or None after patience seconds."""
        deadline = time.monotonic() + patience
        event = _Event()
        while True:
            while self.x.XPending(self.display):
                self.x.XNextEvent(self.display, ctypes.byref(event))
                if event.type == MAP_NOTIFY and not event.map.override_redirect:
                    return time.monotonic()
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([self.fd], [], [], left)

    def close(self):
        self.x.XCloseDisplay(self.display)


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS")


def idle_resident_kib(pid, mapped_at):
    """VmRSS once the program has been idle for IDLE_QUIET, and at least
    IDLE_AFTER after its window was mapped."""
    time.sleep(max(0.0, mapped_at + IDLE_AFTER - time.monotonic()))
    deadline = time.monotonic() + IDLE_PATIENCE
    ticks = cpu_ticks(pid)
    quiet_since = time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.05)
        now = cpu_ticks(pid)
        if now != ticks:
            ticks, quiet_since = now, time.monotonic()
        elif time.monotonic() - quiet_since >= IDLE_QUIET:
            break
    return resident_kib(pid)


def start_once(desktop, watch, name, command):
    """(ms to the first mapped window, idle KiB) of one start."""
    watch.drain()
    started = time.monotonic()
    program = desktop.launch(command, log=f"{name}.log", env={"QT_QPA_PLATFORM": "xcb"})
    mapped = watch.await_map(MAP_PATIENCE)
    if mapped is None:
        raise RuntimeError(f"{name}: no window mapped within {MAP_PATIENCE} s; "
                           f"see {desktop.log_path(name + '.log')}")
    memory = idle_resident_kib(program.pid, mapped)
    os.killpg(program.pid, signal.SIGTERM)
    program.wait(timeout=10)
    return (mapped - started) * 1000.0, memory


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--eth", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--before", help="an earlier vexa-eth, measured in the same turns")
    parser.add_argument("--rounds", type=int, default=15)
    options = parser.parse_args()

    reason = DesktopSession.missing_tools(accessibility=True, window_manager=True)
    if not reason and not only_loopback():
        reason = ("interfaces other than lo are up: run it inside "
                  "scripts/in-loopback-namespace")
    if reason:
        print(f"bench_startup: {reason}", file=sys.stderr)
        return SKIPPED

    programs = [("floor", [options.floor]),
                ("vexa-eth", [options.eth, "--address", "127.0.0.1"])]
    if options.before:
        programs.append(("before", [options.before, "--address", "127.0.0.1"]))
    times = {name: [] for name, _ in programs}
    memory = {name: [] for name, _ in programs}

    with DesktopSession(accessibility=True, window_manager=True,
                        prefix="vexa-bench-startup-") as desktop:
        watch = MapWatch(desktop.display)
        try:
            for round_number in range(options.rounds + 1):
                turn = round_number % len(programs)
                order = programs[turn:] + programs[:turn]
                measured = {}
                for name, command in order:
                    measured[name] = start_once(desktop, watch, name, command)
                    time.sleep(0.2)  # openbox lets the window go
                if round_number == 0:
                    continue  # the caches' round
                line = []
                for name, _ in programs:
                    ms, kib = measured[name]
                    times[name].append(ms)
                    memory[name].append(kib)
                    line.append(f"{name} {ms:6.1f} ms {kib / 1024:6.2f} MiB")
                print(f"round {round_number:2}: " + " | ".join(line), flush=True)
        finally:
            watch.close()

    median_time = {name: statistics.median(values) for name, values in times.items()}
    median_memory = {name: statistics.median(values) for name, values in memory.items()}
    print(f"\nmedians of {options.rounds} rounds:")
    for name, _ in programs:
        print(f"  {name:8} {median_time[name]:6.1f} ms to its window, "
              f"{median_memory[name] / 1024:6.2f} MiB resident when idle")
    time_ratio = median_time["vexa-eth"] / median_time["floor"]
    memory_ratio = median_memory["vexa-eth"] / median_memory["floor"]
    print(f"time to the first mapped window, vexa-eth / floor: {time_ratio:.3f} "
          f"(target <= {TIME_TARGET:.2f})")
    print(f"idle resident memory, vexa-eth / floor: {memory_ratio:.3f} "
          f"(target <= {MEMORY_TARGET:.2f})")
    if options.before:
        print(f"before / floor: time {median_time['before'] / median_time['floor']:.3f}, "
              f"memory {median_memory['before'] / median_memory['floor']:.3f}")
    met = time_ratio <= TIME_TARGET and memory_ratio <= MEMORY_TARGET
    print("both targets met" if met else "a target missed")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
