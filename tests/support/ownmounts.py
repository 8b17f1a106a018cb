#!/usr/bin/env python3
"""Runs a test program in a mount namespace of its own, with two small disks.

A recording must stop cleanly when its disk fills or cannot be written, for
root too, which writes into any folder whatever its mode. So the program gets
two tmpfs mounts that go with its namespace:

    VEXA_SMALL_DISK     a writable tmpfs of 64 KiB, which a test fills;
    VEXA_READONLY_DISK  a tmpfs mounted read-only, which nobody writes.

    ownmounts.py PROGRAM ARGS...

Where no mount namespace can be made, PROGRAM runs without them, and the
cases that need them skip themselves with the reason. Exits with PROGRAM's
status.
"""

import os
import shutil
import subprocess
import sys
import tempfile

MARK = "VEXA_OWN_MOUNTS"


def mount(*args):
    return subprocess.run(["mount", *args], stderr=subprocess.DEVNULL).returncode == 0


def inside():
    base = tempfile.mkdtemp(prefix="vexa-mounts-")
    small = os.path.join(base, "small")
    readonly = os.path.join(base, "readonly")
    os.mkdir(small)
    os.mkdir(readonly)
    env = dict(os.environ)
    env.pop(MARK, None)
    if mount("-t", "tmpfs", "-o", "size=64k,mode=0777", "vexa-small", small):
        env["VEXA_SMALL_DISK"] = small
    if mount("-t", "tmpfs", "-o", "ro,size=64k", "vexa-readonly", readonly):
        env["VEXA_READONLY_DISK"] = readonly
    try:
        return subprocess.run(sys.argv[1:], env=env).returncode
    finally:
        # The mounts go with the namespace; the folders stay on the host's /tmp.
        subprocess.run(["umount", small], stderr=subprocess.DEVNULL)
        subprocess.run(["umount", readonly], stderr=subprocess.DEVNULL)
        shutil.rmtree(base, ignore_errors=True)


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: ownmounts.py PROGRAM ARGS...")
    if os.path.exists(sys.argv[1]):
        sys.argv[1] = os.path.abspath(sys.argv[1])
    if os.environ.get(MARK) == "1":
        sys.exit(inside())
    unshare = shutil.which("unshare") or "/usr/bin/unshare"
    if subprocess.run([unshare, "--mount", "--propagation", "private", "true"],
                      stderr=subprocess.DEVNULL).returncode != 0:
        print("ownmounts: no mount namespace here; the disk cases skip", file=sys.stderr)
        sys.exit(subprocess.run(sys.argv[1:]).returncode)
    os.environ[MARK] = "1"
    sys.exit(subprocess.run([unshare, "--mount", "--propagation", "private", sys.executable,
                             os.path.abspath(__file__), *sys.argv[1:]]).returncode)


if __name__ == "__main__":
    main()
