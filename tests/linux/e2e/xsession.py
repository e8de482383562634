"""A private X server for the Linux end-to-end tests and what a user does on it: windows found
by name, keys and clicks, the close box, pictures read back; and the settings file read back."""

import ctypes
import os
import re
import subprocess
import tempfile
import time

GLYPHRAIN = os.environ.get("GLYPHRAIN_BINARY", "")
DIALOG_TITLE = "Another Glyphrain Screen Saver v1.0 配置"
SETTINGS_KEY = r"HKEY_CURRENT_USER\Software\Brixo\Glyphrain Screen Saver"


class Display:
    """An Xvfb on a display number it picks itself, ended with stop()."""

    def __init__(self, size="1024x768"):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24", "-nolisten",
             "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.server.kill()
            self.server.wait()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number
        self.env = dict(os.environ, DISPLAY=self.name)
        for name in ("XSCREENSAVER_WINDOW", "WAYLAND_DISPLAY"):
            self.env.pop(name, None)

    def stop(self):
        self.server.terminate()
        try:
            self.server.wait(10)
        except subprocess.TimeoutExpired:
            self.server.kill()
            self.server.wait()

    def run(self, args, check=True, **kwargs):
        return subprocess.run(args, env=self.env, check=check, capture_output=True, **kwargs)

    def tool(self, *args, check=True):
        """An xdotool command's standard output."""
        return self.run(["xdotool"] + list(args), check=check).stdout.decode().strip()

    def find_windows(self, name):
        out = self.run(["xdotool", "search", "--onlyvisible", "--name", name], check=False)
        return out.stdout.decode().split()

    def wait_for_window(self, name, process=None, timeout=20):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            found = self.find_windows(name)
            if found:
                return found[0]
            if process is not None and process.poll() is not None:
                raise AssertionError("the program ended (%d) before its window showed"
                                     % process.returncode)
            time.sleep(0.1)
        raise AssertionError("no window named %r" % name)

    def geometry(self, window):
        out = self.tool("getwindowgeometry", "--shell", window)
        fields = dict(line.split("=", 1) for line in out.split())
        return int(fields["X"]), int(fields["Y"]), int(fields["WIDTH"]), int(fields["HEIGHT"])

    def click(self, x, y):
        self.tool("mousemove", "--sync", str(x), str(y), "click", "1")

    def key(self, *keys):
        self.tool("key", "--delay", "30", *keys)

    def type(self, text):
        self.tool("type", "--delay", "30", text)

    def close_box(self, window):
        """What a window manager does when the user clicks the close box: WM_DELETE_WINDOW."""
        send_delete_window(self.name, int(window))

    def picture(self, window="root"):
        """The window's pixels as a Picture."""
        shot = self.run(["xwd", "-silent"] + (["-root"] if window == "root" else ["-id", window]))
        ppm = subprocess.run(["convert", "xwd:-", "ppm:-"], input=shot.stdout, check=True,
                             capture_output=True).stdout
        return Picture(ppm)


class Picture:
    def __init__(self, ppm):
        fields = re.match(rb"P6\s+(?:#[^\n]*\n\s*)*(\d+)\s+(\d+)\s+(\d+)\s", ppm)
        self.width, self.height = int(fields.group(1)), int(fields.group(2))
        self.data = ppm[fields.end():]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def box(self, x0, y0, width, height):
        """The pixels of a rectangle, row by row."""
        return [[self.pixel(x, y) for x in range(x0, x0 + width)] for y in range(y0, y0 + height)]


# ---- the saver's picture ----

CELL = 14


def lit_cells(picture, columns, rows):
    """The cells (column, row) holding a near-white glyph: the sheet's highlight band."""
    lit = set()
    for row in range(rows):
        for column in range(columns):
            for y in range(row * CELL, row * CELL + CELL, 2):
                hits = [picture.pixel(x, y) for x in range(column * CELL, column * CELL + CELL, 2)]
                if any(r > 140 and g > 200 for r, g, _ in hits):
                    lit.add((column, row))
                    break
    return lit


def green_share(picture):
    """The share of sampled pixels whose colour is a green of the rain."""
    samples = [picture.pixel(x, y) for y in range(0, picture.height, 7)
               for x in range(0, picture.width, 7)]
    return sum(1 for r, g, b in samples if g > 40 and g > r + 20 and g > b + 20) / len(samples)


def message_shows(display, window, columns, rows, tries=30):
    """True when a message shows: a text's worth of bright cells that stay lit from one picture
    to the next, where the rain's sweeping highlights move on (the rain alone keeps a few tens
    at most). Each picture must show rain."""
    before = set()
    for _ in range(tries):
        picture = display.picture(window)
        if green_share(picture) < 0.05:
            raise AssertionError("no rain in the window")
        lit = lit_cells(picture, columns, rows)
        if len(lit & before) >= 100:
            return True
        before = lit
    return False


# ---- the close box, through Xlib ----

class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 24)]


def _xlib():
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
    xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
        [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
    for name in ("XMapWindow", "XDestroyWindow"):
        getattr(xlib, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    return xlib


class PlainWindow:
    """A top-level window without children, as a screen-saver host makes one for a hack."""

    def __init__(self, display_name, width, height):
        self.xlib = _xlib()
        self.display = self.xlib.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError("cannot open " + display_name)
        root = self.xlib.XDefaultRootWindow(self.display)
        self.id = self.xlib.XCreateSimpleWindow(self.display, root, 0, 0, width, height, 0, 0, 0)
        self.xlib.XMapWindow(self.display, self.id)
        self.xlib.XSync(self.display, 0)

    def close(self):
        self.xlib.XDestroyWindow(self.display, self.id)
        self.xlib.XCloseDisplay(self.display)


def send_delete_window(display_name, window):
    xlib = _xlib()
    display = xlib.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError("cannot open " + display_name)
    event = _ClientMessage()
    event.type = 33  # ClientMessage
    event.window = window
    event.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.format = 32
    event.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    xlib.XCloseDisplay(display)


# ---- the settings file ----

def settings_home():
    """A fresh configuration home; the settings file is glyphrain/settings.reg below it."""
    return tempfile.mkdtemp(prefix="glyphrain-config-")


def settings_path(home):
    return os.path.join(home, "glyphrain", "settings.reg")


def write_settings(home, lines):
    """Writes a settings file in the registry editor's format with the given value lines."""
    os.makedirs(os.path.join(home, "glyphrain"), exist_ok=True)
    text = "Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n%s\r\n" % (
        SETTINGS_KEY, "\r\n".join(lines))
    with open(settings_path(home), "wb") as f:
        f.write(b"\xff\xfe" + text.encode("utf-16-le"))


def multi_string(texts):
    """A "Messages" line: hex(7) data, UTF-16LE texts each with a NUL, and one more NUL."""
    data = "".join(t + "\0" for t in texts).encode("utf-16-le") + b"\0\0"
    return '"Messages"=hex(7):' + ",".join("%02x" % b for b in data)


def read_settings(home):
    """The values of the settings key: ints for dwords, texts, lists of texts for hex(7)."""
    with open(settings_path(home), "rb") as f:
        raw = f.read()
    if raw.startswith(b"\xff\xfe"):
        text = raw[2:].decode("utf-16-le")
    else:
        text = raw.decode("utf-8-sig")
    text = re.sub(r"\\\r?\n\s*", "", text)  # continued lines
    values, in_key = {}, False
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("["):
            in_key = line == "[%s]" % SETTINGS_KEY
            continue
        m = re.match(r'^"((?:[^"\\]|\\.)*)"=(.*)$', line)
        if not in_key or not m:
            continue
        name, data = m.group(1), m.group(2)
        if data.startswith("dword:"):
            values[name] = int(data[6:], 16)
        elif data.startswith('"'):
            values[name] = re.sub(r"\\(.)", r"\1", data[1:-1])
        elif data.startswith("hex(7):"):
            octets = bytes(int(b, 16) for b in data[7:].split(",") if b)
            texts = octets.decode("utf-16-le").split("\0")
            values[name] = texts[:texts.index("")] if "" in texts else texts
        else:
            values[name] = data
    return values


def wait_for_exit(process, timeout=15):
    try:
        return process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise AssertionError("the program did not end")
