"""The tests' hands and eyes on GNOME's compositor, driven a line at a time on standard input:
input injected through org.gnome.Mutter.RemoteDesktop, monitors read back through
org.gnome.Mutter.ScreenCast (PipeWire), the idle time from org.gnome.Mutter.IdleMonitor.
Each line is answered "ok", followed by the answer's words where there is one.

  key CODE            press and release the key with this evdev code
  button CODE         press and release the pointer button with this evdev code
  move DX DY          move the pointer by DX, DY
  monitors            the monitors' connector names
  shot MONITOR PATH   the monitor's latest frame, written to PATH as a binary PPM
  idle                the milliseconds since the last input, as the compositor counts them
  inhibit 1|0         as gnome-session (org.gnome.SessionManager, taken on first use): an idle
                      inhibitor held, or none

A remote-desktop session belongs to the bus connection that made it, so one process keeps it
for the whole test. It runs under the system's Python, which has the GObject bindings."""

import sys
import time

import gi

gi.require_version("Gst", "1.0")
from gi.repository import Gio, GLib, Gst  # noqa: E402

REMOTE = "org.gnome.Mutter.RemoteDesktop"
CAST = "org.gnome.Mutter.ScreenCast"
KEY_LEFTSHIFT = 42
SESSION = "org.gnome.SessionManager"
SESSION_XML = """<node><interface name="org.gnome.SessionManager">
  <method name="IsInhibited"><arg type="u" direction="in"/><arg type="b" direction="out"/></method>
</interface></node>"""
INHIBIT_IDLE = 8


class Compositor:
    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.session = self.call(REMOTE, "/org/gnome/Mutter/RemoteDesktop", REMOTE,
                                 "CreateSession")[0]
        self.call(REMOTE, self.session, REMOTE + ".Session", "Start")
        # The seat gets its keyboard and pointer with their first events; a desktop has them
        # from the start, so they are made before any client under test connects.
        self.key(KEY_LEFTSHIFT)
        self.move(1, 0)
        self.move(-1, 0)
        self.sinks = None
        self.inhibited = None  # None: no session manager on the bus

    def call(self, dest, path, iface, method, args=None):
        return self.bus.call_sync(dest, path, iface, method, args, None, 0, 10000,
                                  None).unpack()

    def input(self, method, signature, *values):
        self.call(REMOTE, self.session, REMOTE + ".Session", method,
                  GLib.Variant(signature, values))

    def key(self, code):
        self.input("NotifyKeyboardKeycode", "(ub)", code, True)
        self.input("NotifyKeyboardKeycode", "(ub)", code, False)

    def button(self, code):
        self.input("NotifyPointerButton", "(ib)", code, True)
        self.input("NotifyPointerButton", "(ib)", code, False)

    def move(self, dx, dy):
        self.input("NotifyPointerMotionRelative", "(dd)", float(dx), float(dy))

    def monitors(self):
        state = self.call("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                          "org.gnome.Mutter.DisplayConfig", "GetCurrentState")
        return [monitor[0][0] for monitor in state[1]]

    def idle(self):
        return self.call("org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                         "org.gnome.Mutter.IdleMonitor", "GetIdletime")[0]

    def inhibit(self, held):
        if self.inhibited is None:
            info = Gio.DBusNodeInfo.new_for_xml(SESSION_XML).interfaces[0]
            self.bus.register_object("/org/gnome/SessionManager", info, self.session_call)
            self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                      "RequestName", GLib.Variant("(su)", (SESSION, 4)))
        self.inhibited = held

    def session_call(self, _bus, _sender, _path, _iface, method, params, invocation):
        if method == "IsInhibited":
            flags = params.unpack()[0]
            invocation.return_value(
                GLib.Variant("(b)", (bool(self.inhibited and flags & INHIBIT_IDLE),)))

    def start_cast(self):
        """One stream per monitor, without the cursor, each played into a sink that keeps its
        latest frame."""
        Gst.init(None)
        session = self.call(CAST, "/org/gnome/Mutter/ScreenCast", CAST, "CreateSession",
                            GLib.Variant("(a{sv})", ({},)))[0]
        nodes = {}
        streams = {}
        for monitor in self.monitors():
            stream = self.call(CAST, session, CAST + ".Session", "RecordMonitor",
                               GLib.Variant("(sa{sv})",
                                            (monitor, {"cursor-mode": GLib.Variant("u", 0)})))[0]
            streams[stream] = monitor

            def added(_bus, _sender, path, _iface, _signal, params, _data):
                nodes[streams[path]] = params.unpack()[0]

            self.bus.signal_subscribe(CAST, CAST + ".Stream", "PipeWireStreamAdded", stream, None,
                                      0, added, None)
        self.call(CAST, session, CAST + ".Session", "Start")
        context = GLib.MainContext.default()
        deadline = time.time() + 10
        while len(nodes) < len(streams) and time.time() < deadline:
            context.iteration(False)
            time.sleep(0.01)
        self.sinks = {}
        for monitor, node in nodes.items():
            pipeline = Gst.parse_launch(
                "pipewiresrc path=%d always-copy=true ! videoconvert ! video/x-raw,format=RGB ! "
                "appsink name=sink drop=true max-buffers=1 enable-last-sample=true" % node)
            pipeline.set_state(Gst.State.PLAYING)
            self.sinks[monitor] = (pipeline, pipeline.get_by_name("sink"))

    def shot(self, monitor, path):
        if self.sinks is None:
            self.start_cast()
        sink = self.sinks[monitor][1]
        deadline = time.time() + 10
        sample = sink.props.last_sample
        while sample is None and time.time() < deadline:
            time.sleep(0.05)
            sample = sink.props.last_sample
        if sample is None:
            raise RuntimeError("no frame of %s" % monitor)
        caps = sample.get_caps().get_structure(0)
        width, height = caps.get_value("width"), caps.get_value("height")
        buffer = sample.get_buffer()
        data = buffer.extract_dup(0, buffer.get_size())
        stride = len(data) // height
        rows = b"".join(data[y * stride:y * stride + width * 3] for y in range(height))
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (width, height) + rows)


def main():
    compositor = Compositor()
    print("ok", flush=True)
    loop = GLib.MainLoop()

    def line_came(_channel, _condition):
        line = sys.stdin.readline()
        words = line.split()
        if not words:
            loop.quit()
            return False
        answer = []
        if words[0] == "key":
            compositor.key(int(words[1]))
        elif words[0] == "button":
            compositor.button(int(words[1]))
        elif words[0] == "move":
            compositor.move(float(words[1]), float(words[2]))
        elif words[0] == "monitors":
            answer = compositor.monitors()
        elif words[0] == "shot":
            compositor.shot(words[1], words[2])
        elif words[0] == "idle":
            answer = [str(compositor.idle())]
        elif words[0] == "inhibit":
            compositor.inhibit(words[1] == "1")
        print(" ".join(["ok"] + answer), flush=True)
        return True

    # The session manager's calls are answered between the lines.
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()),
                      GLib.IO_IN | GLib.IO_HUP, line_came)
    loop.run()


if __name__ == "__main__":
    main()
