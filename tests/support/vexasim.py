"""vexa-sim as the window tests run it: in their desktop session
(desktopsession.py), with --verbose, so that its log, vexa-sim.log in the
session's folder, shows every line it received and every service request."""

import re
import select
import subprocess

from desktopsession import DesktopError

LOG = "vexa-sim.log"


def start(desktop, program, port, srq_port=None, options=()):
    """Starts the simulator on 127.0.0.1:port, with its service requests to
    srq_port where one is given and any further options; returns its Popen
    once it listens."""
    command = [program, "--verbose", "--port", str(port)]
    if srq_port is not None:
        command += ["--srq-port", str(srq_port)]
    command += options
    sim = desktop.launch(command, stdout=subprocess.PIPE,
                         stderr=open(desktop.log_path(LOG), "w"), text=True)
    ready, _, _ = select.select([sim.stdout], [], [], desktop.patience)
    announced = sim.stdout.readline() if ready else ""
    if not re.search(rf"listening on 127\.0\.0\.1:{port}\b", announced):
        raise DesktopError(f"vexa-sim did not listen on 127.0.0.1:{port}: {announced!r}")
    return sim
