"""The UDP ports a process has bound, read from /proc (Linux only)."""

import os


def udp_ports(pid):
    """The local ports of the UDP sockets the process holds; empty once it has ended."""
    try:
        held = held_sockets(pid)
        return {port for inode, port in bound_sockets(pid) if inode in held}
    except OSError:  # it has ended
        return set()


def held_sockets(pid):
    """The inodes of the sockets among the process's file descriptors."""
    held = set()
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        if target.startswith("socket:["):
            held.add(target[len("socket:["):-1])
    return held


def bound_sockets(pid):
    """(inode, local port) of each UDP socket in the process's network namespace."""
    bound = []
    for table in ("udp", "udp6"):
        with open(f"/proc/{pid}/net/{table}") as sockets:
            for line in sockets.readlines()[1:]:
                fields = line.split()
                bound.append((fields[9], int(fields[1].rsplit(":", 1)[1], 16)))
    return bound
