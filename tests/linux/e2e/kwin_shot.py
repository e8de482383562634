"""Writes KWin's picture of its active output, in the output's own pixels, as a binary PPM:
  kwin_shot.py BUS_ADDRESS PATH
through org.kde.KWin.ScreenShot2, which writes the raw image into a pipe while the call waits.
It runs under the system's Python, which has the GObject bindings."""

import os
import sys
import threading
import time

from gi.repository import Gio, GLib

address, path = sys.argv[1], sys.argv[2]
bus = Gio.DBusConnection.new_for_address_sync(
    address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
    Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
read_end, write_end = os.pipe()
chunks = []


def read():
    # Read while the call waits: the image is larger than the pipe holds.
    while True:
        chunk = os.read(read_end, 1 << 20)
        if not chunk:
            return
        chunks.append(chunk)


threading.Thread(target=read, daemon=True).start()
fds = Gio.UnixFDList.new_from_array([write_end])
reply, _ = bus.call_with_unix_fd_list_sync(
    "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
    "CaptureActiveScreen",
    GLib.Variant("(a{sv}h)", ({"native-resolution": GLib.Variant("b", True)}, 0)),
    GLib.VariantType("(a{sv})"), 0, 10000, fds, None)
meta = reply.unpack()[0]
width, height, stride = meta["width"], meta["height"], meta["stride"]
# The list keeps its copy of the pipe's end open: the image is read up to its size.
deadline = time.time() + 10
while sum(map(len, chunks)) < stride * height and time.time() < deadline:
    time.sleep(0.02)
raw = b"".join(chunks)
if meta.get("format") not in (4, 5, 6) or len(raw) < stride * height:
    sys.exit("unexpected picture: %r, %d bytes" % (meta, len(raw)))
rgb = bytearray()
for y in range(height):
    row = raw[y * stride:y * stride + width * 4]
    # 32 bits a pixel, blue first in memory.
    for x in range(0, width * 4, 4):
        rgb += bytes((row[x + 2], row[x + 1], row[x]))
with open(path, "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (width, height) + bytes(rgb))
