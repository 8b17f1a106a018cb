#!/usr/bin/env python3
"""A name service of the test's own, inside its private network namespace.

A test that looks names up must never ask the machine's name servers. This
gives the test's process a mount namespace of its own, in which
/etc/resolv.conf names only 127.0.0.1, with `options timeout:30
attempts:1` (so an unanswered lookup lasts 30 s, longer than the link's
10 s limit), /etc/nsswitch.conf asks the hosts file and then DNS only, and
/etc/hosts holds localhost and one more name, HOSTS_NAME. Whatever answers
on 127.0.0.1:53 is the test's: silent_name_server() here, or a scripted
server of a Qt test. The lookups' datagrams never leave loopback.

    import ownnamespace, ownresolver
    ownnamespace.enter(__file__)      # the network namespace first
    ownresolver.enter(__file__)       # then the mount namespace, files in place
    with ownresolver.silent_name_server() as server:
        ...                           # server.queries(): how many came

As a program, `ownresolver.py PROGRAM ARGS...` runs PROGRAM in both, for a
Qt test that answers on 127.0.0.1:53 itself; it exits with PROGRAM's
status, or 77 (skipped) where the namespaces cannot be made.
"""

import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading

import ownnamespace

HOSTS_NAME = "known.instrument.lab"
RESOLV_CONF = "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n"
NSSWITCH = "hosts: files dns\n"
HOSTS = f"127.0.0.1 localhost\n::1 localhost\n127.0.0.1 {HOSTS_NAME}\n"


def _mark(script):
    # A plain word: sh drops names with a dot or a dash from what it hands on.
    return "VEXA_OWN_RESOLVER_" + re.sub(r"\W", "_", os.path.basename(script)).upper()


def enter(script):
    """Re-runs script (with this process's arguments) in a mount namespace
    of its own, once, and puts the test's files in place there. Call it
    inside the test's own network namespace (ownnamespace.enter), where no
    lookup can leave loopback; skips (77) elsewhere."""
    if os.environ.get("VEXA_PRIVATE_NETNS") != "1" or not ownnamespace.only_loopback():
        ownnamespace.skip("no private network namespace here, and names are looked up only there")
    mark = _mark(script)
    if os.environ.get(mark) != "1":
        unshare = shutil.which("unshare") or "/usr/bin/unshare"
        if subprocess.run([unshare, "--mount", "--propagation", "private", "true"],
                          stderr=subprocess.DEVNULL).returncode != 0:
            ownnamespace.skip("no mount namespace can be made here")
        os.environ[mark] = "1"
        os.execv(unshare, [unshare, "--mount", "--propagation", "private", sys.executable,
                           os.path.abspath(script)] + sys.argv[1:])
    folder = tempfile.mkdtemp(prefix="vexa-resolver-")
    for path, text in (("/etc/resolv.conf", RESOLV_CONF), ("/etc/nsswitch.conf", NSSWITCH),
                       ("/etc/hosts", HOSTS)):
        own = os.path.join(folder, os.path.basename(path))
        with open(own, "w") as out:
            out.write(text)
        if not os.path.exists(path):
            open(path, "a").close()
        if subprocess.run(["mount", "--bind", own, path]).returncode != 0:
            ownnamespace.skip(f"cannot bind-mount {path} in the mount namespace")


class silent_name_server:
    """A name server on 127.0.0.1:53 that reads every query and never
    answers, as a name server that is down or out of reach behaves."""

    def __init__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind(("127.0.0.1", 53))
        self.count = 0
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, daemon=True)

    def _read(self):
        while True:
            try:
                self.socket.recvfrom(4096)
            except OSError:
                return
            with self.lock:
                self.count += 1

    def queries(self):
        with self.lock:
            return self.count

    def __enter__(self):
        self.reader.start()
        return self

    def __exit__(self, *exception):
        # The reader, a daemon thread, may stay blocked; it ends with the test.
        self.socket.close()
        return False


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    ownnamespace.enter(__file__)
    enter(__file__)
    # Tells the program that the resolver it will ask is the test's own.
    return subprocess.run(sys.argv[1:], env={**os.environ, "VEXA_OWN_RESOLVER": "1"}).returncode


if __name__ == "__main__":
    sys.exit(main())
