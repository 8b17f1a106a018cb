"""What a Windows executable declares about itself, read on Linux: its
resources (through wrestool, of icoutils), its version strings, its icon
images and the time stamp of its PE header. Shared by the package checks.
"""

import re
import struct
import subprocess

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


def resources(path):
    """(type, name) of each resource; a name is an int or a string."""
    listing = subprocess.run(["wrestool", "-l", path], capture_output=True, text=True,
                             check=True).stdout
    found = []
    for line in listing.splitlines():
        match = re.match(r"--type=(\d+) --name=('([^']*)'|\d+)", line)
        if match:
            name = match.group(3) if match.group(3) is not None else int(match.group(2))
            found.append((int(match.group(1)), name))
    return found


def resource(path, kind, name):
    return subprocess.run(["wrestool", "-x", "--raw", f"--type={kind}", f"--name={name}", path],
                          capture_output=True, check=True).stdout


def version_strings(path):
    """The StringFileInfo values of the version resource, as a dict."""
    data = resource(path, RT_VERSION, 1)
    strings = {}

    def node(offset):
        # wLength, wValueLength, wType, szKey, padding, Value, padding, Children
        length, value_length, kind = struct.unpack_from("<HHH", data, offset)
        end = offset + length
        key_end = data.index(b"\0\0", offset + 6)
        while (key_end - offset - 6) % 2:
            key_end = data.index(b"\0\0", key_end + 1)
        key = data[offset + 6:key_end].decode("utf-16-le")
        cursor = (key_end + 2 + 3) & ~3
        if kind == 1 and value_length:  # text: a string of wValueLength characters
            value = data[cursor:cursor + 2 * value_length].decode("utf-16-le").rstrip("\0")
            strings[key] = value
            cursor += 2 * value_length
        else:
            cursor += value_length
        cursor = (cursor + 3) & ~3
        while cursor < end:
            cursor = (node(cursor) + 3) & ~3
        return end

    node(0)
    return strings


def ico_images(path):
    """The image data of each entry of an .ico file, as a set."""
    with open(path, "rb") as file:
        data = file.read()
    _, _, count = struct.unpack_from("<HHH", data, 0)
    images = set()
    for index in range(count):
        size, offset = struct.unpack_from("<II", data, 6 + 16 * index + 8)
        images.add(data[offset:offset + size])
    return images


def icon_images(path):
    """The image data of each icon resource of an executable, as a set."""
    return {resource(path, RT_ICON, name) for kind, name in resources(path) if kind == RT_ICON}


def pe_timestamp(path):
    with open(path, "rb") as file:
        head = file.read(4096)
    (header,) = struct.unpack_from("<I", head, 0x3C)
    if head[header:header + 4] != b"PE\0\0":
        raise ValueError(f"{path} is not a PE file")
    (stamp,) = struct.unpack_from("<I", head, header + 8)
    return stamp
