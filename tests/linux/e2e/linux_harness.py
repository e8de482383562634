"""Runs the real glyphrain on a private Xvfb and reads the screen back."""

import os
import shutil
import signal
import subprocess
import tempfile
import time

GLYPHRAIN = os.environ.get("GLYPHRAIN", "glyphrain")
PROBE = os.environ.get("GLYPHRAIN_PROBE", "x11_probe")
MASK_TOOL = os.environ.get("GLYPHRAIN_MASK", "message_mask")
SOURCE = os.environ.get("GLYPHRAIN_SOURCE", os.path.join(os.path.dirname(__file__), "../../.."))
CELL = 14
KEY = "HKEY_CURRENT_USER\\Software\\Brixo\\Glyphrain Screen Saver"
TITLE = "Glyphrain Viewer"


class Display:
    """A private Xvfb on a display number it picks itself, and a settings folder of its own."""

    def __init__(self, width=1024, height=768):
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
            raise RuntimeError("Xvfb did not start")
        self.config = tempfile.mkdtemp(prefix="glyphrain-e2e-")
        self.env = dict(os.environ, DISPLAY=":" + number, XDG_CONFIG_HOME=self.config)
        # X11's: a Wayland session around the tests would otherwise take the saver.
        for name in ("XSCREENSAVER_WINDOW", "WAYLAND_DISPLAY"):
            self.env.pop(name, None)

    def close(self):
        self.server.terminate()
        self.server.wait(timeout=10)
        shutil.rmtree(self.config, ignore_errors=True)

    def write_settings(self, lines):
        folder = os.path.join(self.config, "glyphrain")
        os.makedirs(folder, exist_ok=True)
        text = "Windows Registry Editor Version 5.00\n\n[%s]\n%s\n" % (KEY, "\n".join(lines))
        with open(os.path.join(folder, "settings.reg"), "w", encoding="utf-8") as f:
            f.write(text)

    def start(self, args=(), env=None):
        return subprocess.Popen([GLYPHRAIN] + list(args), env=dict(self.env, **(env or {})),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def run(self, args=(), timeout=20, env=None):
        return subprocess.run([GLYPHRAIN] + list(args), env=dict(self.env, **(env or {})),
                              capture_output=True, timeout=timeout)

    def tool(self, args, check=True):
        return subprocess.run(args, env=self.env, capture_output=True, timeout=30, check=check)

    def saver_window(self, timeout=10):
        """The id of the saver's own window once it is shown, or None."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            out = self.tool(["xdotool", "search", "--name", "^%s$" % TITLE], check=False)
            if out.returncode == 0 and out.stdout.strip():
                return out.stdout.split()[0].decode()
            time.sleep(0.1)
        return None

    def screenshot(self):
        """The whole screen as (width, height, RGB bytes)."""
        xwd = self.tool(["xwd", "-root", "-silent"]).stdout
        rgb = subprocess.run(["convert", "xwd:-", "-depth", "8", "rgb:-"], input=xwd,
                             capture_output=True, timeout=30, check=True).stdout
        return self.width, self.height, rgb

    def probe(self, width, height):
        return Probe(self, width, height)


class Probe:
    """A window the test owns, for glyphrain to draw into as a host's window."""

    def __init__(self, display, width, height):
        self.process = subprocess.Popen([PROBE, "window", str(width), str(height)],
                                        env=display.env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.window = int(self.process.stdout.readline())

    def command(self, text):
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()
        assert self.process.stdout.readline().strip() == "ok"

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait(timeout=10)
        self.process.stdout.close()


class GrabHolder(Probe):
    """Another client holding the keyboard, the pointer or both grabbed, until "release"."""

    def __init__(self, display, what):  # pylint: disable=super-init-not-called
        self.process = subprocess.Popen([PROBE, "grab", what], env=display.env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.window = None
        assert self.process.stdout.readline().strip() == "ok"


def finish(process, timeout=10):
    """Waits for the process; kills it when it does not end in time. Returns the exit code."""
    try:
        code = process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        code = None
    process.stdout.close()
    process.stderr.close()
    return code


def alive_after(process, seconds):
    time.sleep(seconds)
    return process.poll() is None


def terminate(process, sig=signal.SIGTERM, timeout=3):
    process.send_signal(sig)
    return finish(process, timeout)


def sheet_blocks():
    """Every 14 x 14 block of the glyph sheet (26 glyphs x 5 bands) as RGB bytes."""
    with open(os.path.join(SOURCE, "resources", "glyphsheet.bmp"), "rb") as f:
        data = f.read()
    table = data[54:54 + 1024]
    width, height = 364, 70
    pixels = data[14 + 1064:]
    blocks = set()
    for band in range(5):
        for glyph in range(26):
            block = bytearray()
            for y in range(band * CELL, band * CELL + CELL):
                row = pixels[(height - 1 - y) * width:(height - y) * width]
                for x in range(glyph * CELL, glyph * CELL + CELL):
                    b, g, r = table[4 * row[x]:4 * row[x] + 3]
                    block += bytes((r, g, b))
            blocks.add(bytes(block))
    return blocks


def cell(shot, column, row, origin=(0, 0)):
    """The RGB bytes of the 14 x 14 screen cell."""
    width, _, rgb = shot
    x0, y0 = origin[0] + column * CELL, origin[1] + row * CELL
    return b"".join(rgb[((y0 + y) * width + x0) * 3:((y0 + y) * width + x0 + CELL) * 3]
                    for y in range(CELL))


def region_is_black(shot, x0, y0, x1, y1):
    width, _, rgb = shot
    return all(not any(rgb[(y * width + x0) * 3:(y * width + x1) * 3]) for y in range(y0, y1))


def expected_mask(display, text, points, columns, rows):
    out = subprocess.run([MASK_TOOL, text, str(points), str(columns), str(rows)],
                         env=display.env, capture_output=True, timeout=30, check=True).stdout
    lines = out.decode().split()
    return {(c, r) for r, line in enumerate(lines) for c, mark in enumerate(line) if mark == "#"}
