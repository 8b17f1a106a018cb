"""Runs a test script in a loopback-only network namespace of its own.

A script that starts vexa-eth needs one even inside the test suite's: the
window binds UDP port 8462, which a test running beside it may hold on
purpose, and must not take from it. Where none can be made but lo is the
only interface (a build chroot), the script runs on that shared loopback,
and the ctest lock udp-8462 keeps the scripts that start a vexa-eth apart.
"""

import os
import re
import sys

SKIPPED = 77


def skip(reason):
    """Ends the test script as skipped, with the reason."""
    print(f"SKIP: {reason}")
    sys.exit(SKIPPED)


def only_loopback():
    """True when this process's network namespace has no interface but lo."""
    with open("/proc/self/net/dev") as devices:
        names = [line.split(":")[0].strip() for line in devices.readlines()[2:]]
    return names == ["lo"]


def enter(script):
    """Re-runs script (with this process's arguments) through
    scripts/in-loopback-namespace, once; exits 77 (skipped) where no private
    namespace can be made and interfaces other than lo are up."""
    # A plain word: sh drops names with a dot or a dash from what it hands on.
    mark = "VEXA_OWN_NAMESPACE_" + re.sub(r"\W", "_", os.path.basename(script)).upper()
    if os.environ.get(mark) == "1":
        if not only_loopback():
            skip("no private network namespace here; vexa-eth is not started on the host")
        return
    here = os.path.dirname(os.path.abspath(__file__))
    enter_namespace = os.path.join(here, "..", "..", "scripts", "in-loopback-namespace")
    os.environ[mark] = "1"
    os.execv(enter_namespace,
             [enter_namespace, sys.executable, os.path.abspath(script)] + sys.argv[1:])
