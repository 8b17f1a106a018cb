"""A private desktop session for tests that drive real windows.

It gives the programs of one test a desktop of their own, as a user's
login gives them one, and shares nothing with the machine's other users:

- an X display from Xvfb, which picks a free number itself (-displayfd) and
  listens on an abstract socket only (-nolisten unix -nolisten tcp): only
  programs in the caller's network namespace can reach it;
- a private HOME, XDG_RUNTIME_DIR (mode 0700) and XDG config, data, cache
  and state folders, all inside one work folder;
- a D-Bus session bus listening in that runtime folder;
- with accessibility, the AT-SPI bus (at-spi-bus-launcher
  --launch-immediately), through which screen readers see the windows;
- with a window manager, openbox, and the wait until it manages windows:
  it has taken the screen (_NET_SUPPORTING_WM_CHECK) and has mapped a
  probe window of the session's own. openbox sets that property, and all
  its others, some milliseconds before it handles map requests, and a
  window that asks to be mapped in between is never mapped.

Call it from inside a loopback-only network namespace of the test's own
(ownnamespace.enter), so that the abstract X socket and the programs'
ports are the test's alone.

Interface (kept stable; later additions do not change it):

    reason = DesktopSession.missing_tools(accessibility=True, window_manager=True,
                                          tools=("xdotool",))
    if reason: skip(reason)                       # None when all are installed

    with DesktopSession(accessibility=True, window_manager=True) as desktop:
        # also: patience=30.0, screen="1024x768x24", prefix="vexa-desktop-",
        # key_repeat=False for a key held down (xdotool keydown) that must
        # not repeat
        desktop.display         # ":N", for DISPLAY
        desktop.environment     # a fresh copy of the session's environment
        desktop.work            # the session's folder; logs go there
        program = desktop.launch(["vexa-eth"], log="vexa-eth.log",
                                 env={"QT_QPA_PLATFORM": "xcb"})
        desktop.await_true("something", lambda: ...)
        window = desktop.await_true("the window",
                                    lambda: desktop.find_window("Title"))
        desktop.xdotool("windowactivate", "--sync", str(window))
        desktop.stored()        # what was written under HOME, XDG_CONFIG_HOME ...

    launch() starts a program in the session (in a process group of its own,
    its output in log, a file in work) and returns its Popen; close() ends
    every launched program, last first, with SIGTERM and after a grace time
    SIGKILL, and the session's own programs after them. Leaving the with
    block closes the session; its folder is removed unless an exception
    passes, or keep=True was given to close(). report() prints every log of
    the folder, for a test that failed.

    find_window() and xdotool() drive the display with xdotool, which
    missing_tools() checks for when asked (tools= names programs beyond the
    session's own). stored() lists what has been written under HOME and the
    XDG config, data and state folders since the session opened, for a
    program that must store nothing; the cache is left out, as fontconfig
    and openbox keep their own there.

Every wait raises DesktopError once `patience` seconds have passed; a loaded
machine is slow, not stuck.
"""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PATIENCE = 30.0  # seconds for each thing awaited
POLL = 0.02
GRACE = 10.0  # seconds a program has to end after SIGTERM

# What a user's desktop would hand down, and this session replaces.
SESSION_VARIABLES = ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
                     "AT_SPI_BUS_ADDRESS", "SESSION_MANAGER", "XDG_SESSION_ID",
                     "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "XDG_SEAT", "XDG_VTNR")

# A session bus for this session alone: no activation of the machine's
# services, any program of the session may talk to any other.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

AT_SPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


class DesktopError(Exception):
    pass


PROBE_WAIT = 1.0  # seconds a probe window may take to be mapped by the window manager
_IS_VIEWABLE = 2


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("depth", ctypes.c_int), ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong),
                ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
                ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("screen", ctypes.c_void_p)]


def _Xlib():
    """libX11, with the few calls the window manager's probe makes."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XCreateSimpleWindow.restype = ctypes.c_ulong
    x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                      ctypes.c_ulong]
    x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                       ctypes.POINTER(_XWindowAttributes)]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x


def await_true(what, condition, patience=PATIENCE):
    """Polls condition until it returns something true, which it returns."""
    deadline = time.monotonic() + patience
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise DesktopError(f"timed out waiting for {what}")
        time.sleep(POLL)


class DesktopSession:
    @staticmethod
    def missing_tools(accessibility=True, window_manager=True, tools=()):
        """None when the session can be made here, and the programs named in
        tools are installed too; else a reason to skip."""
        needed = ["Xvfb", "dbus-daemon"]
        if accessibility:
            needed.append("dbus-send")
        if window_manager:
            needed += ["openbox", "xprop"]
        missing = [tool for tool in needed + list(tools) if not shutil.which(tool)]
        if accessibility and not os.access(AT_SPI_BUS_LAUNCHER, os.X_OK):
            missing.append("at-spi-bus-launcher")
        if window_manager:
            try:
                _Xlib()
            except OSError:
                missing.append("libX11")
        if not missing:
            return None
        return f"{', '.join(missing)} not installed (scripts/deps installs them)"

    def __init__(self, accessibility=True, window_manager=True, patience=PATIENCE,
                 screen="1024x768x24", prefix="vexa-desktop-", key_repeat=True):
        self.accessibility = accessibility
        self.window_manager = window_manager
        self.patience = patience
        self.screen = screen
        self.key_repeat = key_repeat
        self.work = tempfile.mkdtemp(prefix=prefix)
        self.home = os.path.join(self.work, "home")
        self.runtime = os.path.join(self.work, "runtime")
        self.display = None
        self._environment = None
        self._own = []       # the session's programs, in start order
        self._launched = []  # the caller's programs, in start order
        self._stored_at_open = set()

    # The session as a whole

    def __enter__(self):
        try:
            return self.open()
        except BaseException:
            self.close(keep=True)
            raise

    def __exit__(self, kind, value, trace):
        self.close(keep=kind is not None)
        return False

    def open(self):
        """Starts the display, the session bus and, as asked, AT-SPI and the
        window manager. Returns self."""
        self._make_folders()
        self._start_display()
        self._start_bus()
        if self.accessibility:
            self._start_accessibility()
        if self.window_manager:
            self._start_window_manager()
        self._stored_at_open = self._stored_now()
        return self

    def close(self, keep=False):
        """Ends every launched program, then the session; removes the work
        folder unless keep."""
        for process in reversed(self._launched):
            self._end(process)
        for process in reversed(self._own):
            self._end(process)
        self._launched.clear()
        self._own.clear()
        if not keep:
            shutil.rmtree(self.work, ignore_errors=True)

    @property
    def environment(self):
        """The environment of the session's programs (a copy)."""
        return dict(self._environment)

    def await_true(self, what, condition, patience=None):
        return await_true(what, condition, self.patience if patience is None else patience)

    def log_path(self, name):
        return os.path.join(self.work, name)

    def launch(self, command, log=None, env=None, **popen):
        """Starts a program in the session, in a process group of its own;
        env adds to or overrides the session's environment. Its stdout and
        stderr go to log in the work folder, unless popen says otherwise."""
        environment = self.environment
        environment.update(env or {})
        if log is not None:
            output = open(self.log_path(log), "w")
            popen.setdefault("stdout", output)
            popen.setdefault("stderr", subprocess.STDOUT)
        process = subprocess.Popen(command, env=environment, start_new_session=True, **popen)
        self._launched.append(process)
        return process

    def find_window(self, title):
        """The one visible window of exactly this title, or None."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                               env=self._environment, capture_output=True,
                               text=True).stdout.split()
        return int(found[0]) if len(found) == 1 else None

    def xdotool(self, *arguments):
        """Runs xdotool on the session's display; a failure raises."""
        subprocess.run(["xdotool", *arguments], check=True, env=self._environment)

    # Where programs keep what they store; the cache is not among them.
    STORAGE = ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME")

    def stored(self):
        """What has been written under HOME and the XDG config, data and
        state folders since the session opened: the paths, relative to
        work, sorted."""
        return sorted(self._stored_now() - self._stored_at_open)

    def _stored_now(self):
        return {os.path.relpath(os.path.join(folder, name), self.work)
                for variable in self.STORAGE
                for folder, folders, files in os.walk(self._environment[variable])
                for name in folders + files}

    def report(self, out=sys.stdout):
        """Prints each log of the work folder, for a test that failed."""
        for name in sorted(os.listdir(self.work)):
            path = os.path.join(self.work, name)
            if os.path.isfile(path) and name.endswith(".log"):
                with open(path, errors="replace") as log:
                    print(f"--- {name}\n{log.read()}", end="", file=out)

    # Its parts, in start order

    def _make_folders(self):
        os.makedirs(self.runtime, mode=0o700)
        os.chmod(self.runtime, 0o700)
        folders = {"HOME": self.home}
        for variable, name in (("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                               ("XDG_CACHE_HOME", "cache"), ("XDG_STATE_HOME", "state")):
            folders[variable] = os.path.join(self.work, name)
        for folder in folders.values():
            os.makedirs(folder, exist_ok=True)
        environment = {name: value for name, value in os.environ.items()
                       if name not in SESSION_VARIABLES}
        environment.update(folders)
        environment["XDG_RUNTIME_DIR"] = self.runtime
        # GLib programs keep their settings in memory, not in a dconf of HOME.
        environment["GSETTINGS_BACKEND"] = "memory"
        if not self.accessibility:
            environment["NO_AT_BRIDGE"] = "1"
        self._environment = environment

    def _start_own(self, command, log, **popen):
        process = subprocess.Popen(command, env=self._environment, start_new_session=True,
                                   stdout=popen.pop("stdout", subprocess.DEVNULL),
                                   stderr=open(self.log_path(log), "w"), **popen)
        self._own.append(process)
        return process

    def _read_line(self, fd, what):
        """One line from a pipe that a starting program writes, or None."""
        line = b""
        deadline = time.monotonic() + self.patience
        while not line.endswith(b"\n"):
            ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
            chunk = os.read(fd, 256) if ready else b""
            if not chunk:
                return None
            line += chunk
        return line.decode().strip()

    def _start_display(self):
        """Several Xvfb starting at once can trip over each other's keymaps;
        a second try then succeeds."""
        for attempt in range(3):
            read_end, write_end = os.pipe()
            xvfb = self._start_own(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                    self.screen, "-nolock", "-nolisten", "unix",
                                    "-nolisten", "tcp", "-noreset"]
                                   + ([] if self.key_repeat else ["-r"]),
                                   f"xvfb-{attempt}.log", pass_fds=[write_end])
            os.close(write_end)
            number = self._read_line(read_end, "Xvfb's display number")
            os.close(read_end)
            if number:
                self.display = ":" + number
                self._environment["DISPLAY"] = self.display
                return
            self._end(xvfb)
            self._own.remove(xvfb)
        raise DesktopError("Xvfb did not start")

    def _start_bus(self):
        socket = os.path.join(self.runtime, "bus")
        config = self.log_path("session-bus.conf")
        with open(config, "w") as out:
            out.write(BUS_CONFIG.format(socket=socket))
        read_end, write_end = os.pipe()
        self._start_own(["dbus-daemon", "--nofork", "--nopidfile", f"--config-file={config}",
                         f"--print-address={write_end}"], "session-bus.log",
                        pass_fds=[write_end])
        os.close(write_end)
        address = self._read_line(read_end, "the session bus's address")
        os.close(read_end)
        if not address:
            raise DesktopError("the session bus did not start")
        self._environment["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_accessibility(self):
        self._start_own([AT_SPI_BUS_LAUNCHER, "--launch-immediately"], "at-spi-bus.log")

        def answers():
            return subprocess.run(["dbus-send", "--session", "--print-reply",
                                   "--dest=org.a11y.Bus", "/org/a11y/bus",
                                   "org.a11y.Bus.GetAddress"], env=self._environment,
                                  stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL).returncode == 0

        self.await_true("the AT-SPI bus", answers)

    def _start_window_manager(self):
        self._start_own(["openbox", "--sm-disable"], "openbox.log")

        def managed():
            look = subprocess.run(["xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK"],
                                  env=self._environment, capture_output=True, text=True)
            return "window id" in look.stdout

        self.await_true("the window manager", managed)
        self.await_true("the window manager to map a window", self._probe_mapped)

    def _probe_mapped(self):
        """True once openbox has mapped a probe window; a probe that it lost
        (asked for during the last of its start) is dropped for the next."""
        x = _Xlib()
        display = x.XOpenDisplay(self.display.encode())
        if not display:
            return False
        try:
            probe = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), 0, 0, 16, 16,
                                          0, 0, 0)
            x.XMapWindow(display, probe)
            x.XSync(display, 0)
            deadline = time.monotonic() + PROBE_WAIT
            attributes = _XWindowAttributes()
            while time.monotonic() < deadline:
                x.XGetWindowAttributes(display, probe, ctypes.byref(attributes))
                if attributes.map_state == _IS_VIEWABLE:
                    return True
                time.sleep(POLL)
            return False
        finally:
            x.XCloseDisplay(display)  # the probe goes with its connection

    def _end(self, process):
        """Ends a program and what it started in its group: the AT-SPI
        launcher's bus, a screen reader's speech server. A program already
        waited for is left alone: its process number is free again, and may
        name another's group by now."""
        if process.returncode is not None:
            return
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            process.wait(timeout=GRACE)
        except subprocess.TimeoutExpired:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait()
