"""The harness of the Linux end-to-end tests: a private Xvfb, the real glyphrain started on it,
what a user does there (windows found by name, keys and clicks, the close box), the screen read
back, and the settings file written and read back."""

import ctypes
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Pictures, cells, the glyph sheet and the highlight rule are shared with the Wine tests.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
import screen  # noqa: E402
from screen import CELL, cell, green_share, highlight_cells, pixel, sheet_blocks  # noqa

GLYPHRAIN = os.environ.get("GLYPHRAIN", "glyphrain")
PROBE = os.environ.get("GLYPHRAIN_PROBE", "x11_probe")
MASK_TOOL = os.environ.get("GLYPHRAIN_MASK", "message_mask")
BUILD = os.environ.get("GLYPHRAIN_BUILD", "")
VERSION = os.environ.get("GLYPHRAIN_VERSION", "")
SETTINGS_KEY = r"HKEY_CURRENT_USER\Software\Brixo\Glyphrain Screen Saver"
SAVER_TITLE = "Glyphrain Viewer"
# The dialog's caption where Chinese (Simplified) is the language, and that language.
DIALOG_TITLE = "Another Glyphrain Screen Saver v1.0 配置"
DIALOG_LOCALE = "zh_CN.UTF-8"
# The language of the tests that read no dialog: English, whatever the machine's is.
ENGLISH = "en_US.UTF-8"
LANGUAGE_VARIABLES = ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")
# Each catalogue of po/ and the locale the tests run it in.
LOCALES = {"de": "de_DE.UTF-8", "fr": "fr_FR.UTF-8", "es": "es_ES.UTF-8", "pt_BR": "pt_BR.UTF-8",
           "ru": "ru_RU.UTF-8", "ja": "ja_JP.UTF-8", "zh_CN": "zh_CN.UTF-8"}
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))))


def catalogue(language):
    """{msgid: msgstr} of po/<language>.po, the one home of the texts (contexts left out)."""
    sys.path.insert(0, os.path.join(SOURCE, "tools"))
    import update_pot  # pylint: disable=import-outside-toplevel
    return {msgid: text for (context, msgid), text in
            update_pot.entries(os.path.join(SOURCE, "po", language + ".po")).items()
            if context is None}


# The smallest Debian font with every character of the Chinese and Japanese catalogues.
CJK_FONT_PACKAGE = "fonts-wqy-microhei"


def in_locale(env, locale, language=None):
    """env with the locale as LANG and, when given, LANGUAGE; no other variable that gettext
    reads is left to decide."""
    env = {k: v for k, v in env.items() if k not in LANGUAGE_VARIABLES}
    env["LANG"] = locale
    if language is not None:
        env["LANGUAGE"] = language
    return env
# Older names of the same facts.
KEY, TITLE = SETTINGS_KEY, SAVER_TITLE


class Display:
    """A private Xvfb on a display number it picks itself, with a settings home of its own
    (XDG_CONFIG_HOME in env) and the locale its programs run in (English unless given). The size
    is given as width and height, or as "WIDTHxHEIGHT"."""

    def __init__(self, width=1024, height=768, locale=ENGLISH):
        if isinstance(width, str):
            width, height = (int(n) for n in width.split("x"))
        self.width, self.height = width, height
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.server.kill()
            self.server.wait()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number
        self.config = settings_home()
        self.env = in_locale(dict(os.environ, DISPLAY=self.name, XDG_CONFIG_HOME=self.config),
                             locale)
        # X11's: a Wayland session around the tests would otherwise take the saver.
        for name in ("XSCREENSAVER_WINDOW", "WAYLAND_DISPLAY"):
            self.env.pop(name, None)

    def close(self):
        self.server.terminate()
        try:
            self.server.wait(10)
        except subprocess.TimeoutExpired:
            self.server.kill()
            self.server.wait()
        shutil.rmtree(self.config, ignore_errors=True)

    stop = close

    # ---- glyphrain on this display ----

    def start(self, args=(), env=None):
        return subprocess.Popen([GLYPHRAIN] + list(args), env=dict(self.env, **(env or {})),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def run(self, args=(), timeout=20, env=None):
        return subprocess.run([GLYPHRAIN] + list(args), env=dict(self.env, **(env or {})),
                              capture_output=True, timeout=timeout)

    def write_settings(self, lines):
        write_settings(self.config, lines)

    # ---- any X client; what a user does ----

    def command(self, args, check=True, timeout=30, **kwargs):
        """Runs an X client on this display; returns its completed process."""
        return subprocess.run(args, env=self.env, check=check, capture_output=True,
                              timeout=timeout, **kwargs)

    tool = command  # the older name

    def xdotool(self, *args, check=True):
        """An xdotool command's standard output."""
        return self.command(["xdotool"] + list(args), check=check).stdout.decode().strip()

    def find_windows(self, name):
        out = self.command(["xdotool", "search", "--onlyvisible", "--name", name], check=False)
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

    def saver_window(self, timeout=10):
        """The id of the saver's own window once it exists, or None."""
        deadline = time.monotonic() + timeout
        while True:
            out = self.command(["xdotool", "search", "--name", "^%s$" % SAVER_TITLE], check=False)
            if out.returncode == 0 and out.stdout.strip():
                return out.stdout.split()[0].decode()
            if time.monotonic() >= deadline:
                return None
            time.sleep(0.1)

    def geometry(self, window):
        out = self.xdotool("getwindowgeometry", "--shell", window)
        fields = dict(line.split("=", 1) for line in out.split())
        return int(fields["X"]), int(fields["Y"]), int(fields["WIDTH"]), int(fields["HEIGHT"])

    def click(self, x, y):
        self.xdotool("mousemove", "--sync", str(x), str(y), "click", "1")

    def key(self, *keys):
        self.xdotool("key", "--delay", "30", *keys)

    def type(self, text):
        self.xdotool("type", "--delay", "30", text)

    def close_box(self, window):
        """What a window manager does when the user clicks the close box: WM_DELETE_WINDOW."""
        send_delete_window(self.name, int(window))

    def picture(self, window="root"):
        """The window's pixels (the whole screen by default) as a Picture."""
        shot = self.command(["xwd", "-silent"] + (["-root"] if window == "root"
                                                  else ["-id", str(window)]))
        ppm = subprocess.run(["convert", "xwd:-", "-depth", "8", "ppm:-"], input=shot.stdout,
                             check=True, capture_output=True, timeout=30).stdout
        return screen.parse_ppm(ppm)

    def screenshot(self):
        return self.picture()

    def probe(self, width, height):
        return Probe(self, width, height)


class NobodyFolders:
    """Folders of their own for a session run as the ordinary account nobody (the hosts that
    refuse root): a work folder holding runtime (mode 0700), home and config, all the account's,
    and the command prefix that runs a program as it. The caller removes work."""

    def __init__(self, prefix):
        self.account = pwd.getpwnam("nobody")
        self.work = tempfile.mkdtemp(prefix=prefix)
        os.chmod(self.work, 0o755)
        self.runtime, self.home, self.config = (os.path.join(self.work, name)
                                                for name in ("runtime", "home", "config"))
        for folder in (self.runtime, self.home, self.config):
            os.makedirs(folder)
            os.chown(folder, self.account.pw_uid, self.account.pw_gid)
        os.chmod(self.runtime, 0o700)
        self.user = ["setpriv", "--reuid=%d" % self.account.pw_uid,
                     "--regid=%d" % self.account.pw_gid, "--clear-groups"]


class LineTool:
    """A test tool driven a line at a time on its standard input, answering "ok" to each."""

    process = None

    def command(self, text):
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()
        assert self.process.stdout.readline().strip() == "ok"

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait(timeout=10)
        self.process.stdout.close()


class Probe(LineTool):
    """A window the test owns, for glyphrain to draw into as a host's window."""

    def __init__(self, display, width, height):
        self.process = subprocess.Popen([PROBE, "window", str(width), str(height)],
                                        env=display.env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.window = int(self.process.stdout.readline())


class GrabHolder(Probe):
    """Another client holding the keyboard, the pointer or both grabbed, until "release"."""

    def __init__(self, display, what):  # pylint: disable=super-init-not-called
        self.process = subprocess.Popen([PROBE, "grab", what], env=display.env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.window = None
        assert self.process.stdout.readline().strip() == "ok"


# ---- processes ----

def finish(process, timeout=10):
    """Waits for the process; kills it when it does not end in time. Returns the exit code, or
    None when it had to be killed."""
    try:
        code = process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        code = None
    for stream in (process.stdout, process.stderr):
        if stream:
            stream.close()
    return code


def wait_until(condition, timeout, step=0.1):
    """Polls condition until it gives a true value; returns that value, or None on timeout."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return None


def processes_running(executable, uid=None):
    """The ids of the processes running this file, only those of the account uid if given."""
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if ((uid is None or os.stat("/proc/" + entry).st_uid == uid) and
                        os.readlink("/proc/%s/exe" % entry) == executable):
                    pids.append(int(entry))
            except OSError:
                pass
    return pids


def end_leftovers(executables, uid=None):
    """Ends what a failed test left running of these files (of the account uid, if given), once
    processes that are ending had their time; returns how many were left."""
    running = lambda: [pid for e in executables for pid in processes_running(e, uid)]
    wait_until(lambda: not running(), 3)
    pids = running()
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    return len(pids)


def wait_for_exit(process, timeout=15):
    """The exit code, its output left to read; a process that does not end in time is killed
    and fails the test."""
    try:
        return process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise AssertionError("the program did not end")


def alive_after(process, seconds):
    time.sleep(seconds)
    return process.poll() is None


def terminate(process, sig=signal.SIGTERM, timeout=3):
    process.send_signal(sig)
    return finish(process, timeout)


# ---- the saver's picture ----

def region_is_black(shot, x0, y0, x1, y1):
    width, _, rgb = shot
    return all(not any(rgb[(y * width + x0) * 3:(y * width + x1) * 3]) for y in range(y0, y1))


def lit_cells(picture, columns, rows):
    """The cells holding a highlight (older name of highlight_cells)."""
    return highlight_cells(picture, columns, rows)


def message_shows(display, window, columns, rows, tries=30):
    """True when a message shows: a text's worth of highlight cells that stay lit from one
    picture to the next, where the rain's sweeping highlights move on (the rain alone keeps a
    few tens at most). Each picture must show rain."""
    before = set()
    for _ in range(tries):
        picture = display.picture(window)
        if green_share(picture) < 0.05:
            raise AssertionError("no rain in the window")
        lit = highlight_cells(picture, columns, rows)
        if len(lit & before) >= 100:
            return True
        before = lit
    return False


def expected_mask(display, text, points, columns, rows):
    """The cells the rasterizer marks as ink for this text on this display."""
    out = display.command([MASK_TOOL, text, str(points), str(columns), str(rows)]).stdout
    lines = out.decode().split()
    return {(c, r) for r, line in enumerate(lines) for c, mark in enumerate(line) if mark == "#"}


# ---- windows and the close box, through Xlib ----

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
    """Writes the settings file as the registry editor exports it (UTF-16 with its mark, CR LF
    line ends), with the given value lines under the settings key."""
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
