"""Starts the real glyphrain.scr under Wine as the system starts it, and reads back what it did:
exit code, debug trace, screen pictures, window geometry and registry."""

import os
import re
import shlex
import subprocess
import time

from screen import parse_ppm, pixel  # noqa: F401  (the tests read pictures through these)

SCR = os.environ.get("GLYPHRAIN_SCR", "")
WINE_RUN = os.environ.get("GLYPHRAIN_WINE_RUN", "")
WINE_HOME = os.environ.get("GLYPHRAIN_WINE_HOME", "")
BUILD = os.environ.get("GLYPHRAIN_BUILD", "")

SETTINGS_KEY = "HKCU\\Software\\Brixo\\Glyphrain Screen Saver"
SAVER_TITLE = "Glyphrain Viewer"
# The dialog's caption where Chinese (Simplified) is the language (zh_CN.UTF-8).
DIALOG_TITLE = "Another Glyphrain Screen Saver v1.0 配置"

_TRACE = re.compile(r'^[0-9a-f]+:warn:debugstr:OutputDebugStringA "(.*)"$')


def decode_trace_text(text):
    """Undoes Wine's escaping of a debug string: \\n, \\t, \\r, \\xNN, \\\\ and \\"."""
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n == "x":
                j = i + 2
                while j < len(text) and j < i + 4 and text[j] in "0123456789abcdefABCDEF":
                    j += 1
                out.append(int(text[i + 2:j], 16))
                i = j
                continue
            out.extend({"n": b"\n", "t": b"\t", "r": b"\r", "\\": b"\\", '"': b'"'}.get(n, n.encode()))
            i += 2
            continue
        out.extend(c.encode("latin-1"))
        i += 1
    return bytes(out)


def traces(stderr_text):
    """The debug strings the program wrote, in order, as bytes."""
    found = []
    for line in stderr_text.splitlines():
        m = _TRACE.match(line)
        if m:
            found.append(decode_trace_text(m.group(1)))
    return found


_wine_envs = {}


def parse_env(text):
    """The variables of wine-run --env output: one shell-quoted export per line."""
    found = {}
    for line in text.splitlines():
        words = shlex.split(line)
        if len(words) == 2 and words[0] == "export":
            key, _, value = words[1].partition("=")
            found[key] = value
    return found


def wine_command(size=None, arch=None):
    """The runner's command line for a prefix: this suite's architecture (GLYPHRAIN_WINE_ARCH)
    unless another is named, and the default screen size unless another is named."""
    return ([WINE_RUN, "--home", WINE_HOME] + (["--size", size] if size else []) +
            (["--arch", arch] if arch else []))


def wine_env(size=None, arch=None):
    """The environment of the prepared prefix and display, asked for once per screen size and
    architecture (the first asking prepares them). A fresh copy each time, for the caller to
    change."""
    if (size, arch) not in _wine_envs:
        out = subprocess.run(wine_command(size, arch) + ["--env"], check=True,
                             capture_output=True, text=True).stdout
        _wine_envs[size, arch] = parse_env(out)
    env = dict(os.environ)
    env.update(_wine_envs[size, arch])
    return env


def reg(*args, timeout=60):
    """Runs Wine's reg tool in the saver's prefix; returns (exit code, output text)."""
    done = subprocess.run(wine_command() + ["reg"] + list(args), capture_output=True,
                          timeout=timeout)
    return done.returncode, done.stdout.decode("latin-1")


def reg_values(output):
    """The values of a reg query output as {name: (type, data text)}."""
    found = {}
    for line in output.splitlines():
        if line.startswith("    "):
            parts = line.strip().split("    ")
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                found[parts[0]] = (parts[1], parts[2] if len(parts) > 2 else "")
    return found


def stored_settings():
    """The settings key's values, as reg_values gives them; empty when there are none."""
    return reg_values(reg("query", SETTINGS_KEY)[1])


def window_geometry(window):
    """An X window's position and size as (x, y, width, height)."""
    out = x_tool(["xdotool", "getwindowgeometry", "--shell", window]).stdout.decode()
    fields = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(fields["X"]), int(fields["Y"]), int(fields["WIDTH"]), int(fields["HEIGHT"])


def run(args, timeout=60, trace=True, size=None):
    """Runs the saver with the given command-line text and waits; returns (exit code, traces)."""
    env = dict(os.environ)
    if trace:
        env["WINEDEBUG"] = "-all,+debugstr"
    cmd = wine_command(size) + [SCR] + args
    done = subprocess.run(cmd, env=env, capture_output=True, timeout=timeout)
    return done.returncode, traces(done.stderr.decode("latin-1"))


def start(args, trace=True, size=None, program=None, arch=None):
    """Starts the saver (or another program) without waiting; returns the process."""
    env = dict(os.environ)
    if trace:
        env["WINEDEBUG"] = "-all,+debugstr"
    cmd = wine_command(size, arch) + [program or SCR] + args
    return subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def finish(process, timeout=30):
    """Waits for a started process; returns (exit code, traces, stdout text)."""
    out, err = process.communicate(timeout=timeout)
    return process.returncode, traces(err.decode("latin-1")), out.decode("latin-1")


def x_tool(args, size=None, check=True, arch=None):
    """Runs an X client (xdotool, xwd ...) on the prefix's display."""
    return subprocess.run(args, env=wine_env(size, arch), check=check, capture_output=True)


def wait_for_window(title, timeout=20, size=None, arch=None):
    """Waits until an X window with exactly this title exists; returns its id or None."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = x_tool(["xdotool", "search", "--name", "^%s$" % re.escape(title)], size,
                       check=False, arch=arch)
        ids = found.stdout.split()
        if ids:
            return ids[0].decode()
        time.sleep(0.1)
    return None


def screenshot(size=None, arch=None):
    """The whole screen as (width, height, rgb bytes)."""
    env = wine_env(size, arch)
    xwd = subprocess.run(["xwd", "-root", "-silent"], env=env, check=True, capture_output=True).stdout
    ppm = subprocess.run(["convert", "xwd:-", "-depth", "8", "ppm:-"], input=xwd, check=True,
                         capture_output=True).stdout
    return parse_ppm(ppm)


def wait_until(condition, timeout, step=0.1):
    """Polls condition until it gives a true value; returns that value, or None on timeout."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return None


def lit_extent(shot):
    """(rightmost lit x + 1, lowest lit y + 1) of a picture; (0, 0) when all is black."""
    width, height, rgb = shot
    right = bottom = 0
    for y in range(height):
        stripped = rgb[y * width * 3:(y + 1) * width * 3].rstrip(b"\0")
        if stripped:
            bottom = y + 1
            right = max(right, (len(stripped) + 2) // 3)
    return right, bottom


def _free_display(first):
    """The first display number from first on with no server, nor the next one."""
    for n in range(first, first + 200, 2):
        if not any(os.path.exists(p % m) for m in (n, n + 1)
                   for p in ("/tmp/.X%d-lock", "/tmp/.X11-unix/X%d")):
            return n
    raise RuntimeError("no free X display")


def _wait_for_display(number, process, timeout=10):
    deadline = time.time() + timeout
    while not os.path.exists("/tmp/.X11-unix/X%d" % number):
        if process.poll() is not None or time.time() > deadline:
            raise RuntimeError("X server :%d did not start" % number)
        time.sleep(0.05)


class TwoMonitors:
    """Two monitors side by side as Wine sees them: Xephyr with Xinerama and without RandR, its
    two screens placed, on an Xvfb of its own, and a prefix kept for that display. The saver's
    windows are X windows on it (Wine's X11 driver runs unmanaged, as in every suite)."""

    MAIN = (0, 0, 1024, 768)
    OTHER = (1024, 0, 800, 600)

    def __init__(self):
        self._servers = []
        base = _free_display(300)
        self.number = base + 1
        try:
            outer = subprocess.Popen(["Xvfb", ":%d" % base, "-screen", "0", "1920x1080x24",
                                      "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
            self._servers.append(outer)
            _wait_for_display(base, outer)
            screens = []
            for x, y, width, height in (self.MAIN, self.OTHER):
                screens += ["-screen", "%dx%d+%d+%d" % (width, height, x, y)]
            inner = subprocess.Popen(["Xephyr", ":%d" % self.number, "+xinerama", "-extension",
                                      "RANDR", "-br"] + screens + ["-nolisten", "tcp"],
                                     env=dict(os.environ, DISPLAY=":%d" % base),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)
            self._servers.insert(0, inner)
            _wait_for_display(self.number, inner)
            self.env = dict(os.environ, DISPLAY=":%d" % self.number)
            out = subprocess.run(self.command() + ["--env"], env=self.env, check=True,
                                 capture_output=True, text=True, timeout=300).stdout
            self.env.update(parse_env(out))
        except BaseException:
            self.close()
            raise

    def command(self):
        """The runner's command line for this display's prefix and the suite's architecture."""
        arch = os.environ.get("GLYPHRAIN_WINE_ARCH")
        return ([WINE_RUN, "--home", WINE_HOME, "--host-display"] +
                (["--arch", arch] if arch else []))

    def start(self, args):
        """Starts the saver with this command-line text without waiting."""
        return subprocess.Popen(self.command() + [SCR] + args, env=self.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def run(self, args, timeout=60):
        """Runs a program of the prefix (the saver, reg ...) and waits; returns its exit code."""
        return subprocess.run(self.command() + args, env=self.env, capture_output=True,
                              timeout=timeout).returncode

    def tool(self, args, check=False):
        return subprocess.run(args, env=self.env, check=check, capture_output=True, timeout=60)

    def windows(self, title=SAVER_TITLE):
        """The X windows with exactly this title, as (x, y, width, height) on the root."""
        tree = self.tool(["xwininfo", "-root", "-tree"], check=True).stdout.decode("latin-1")
        pattern = re.compile(r'^\s*0x[0-9a-f]+ "%s":.*\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+'
                             r'\s+\+?(-?\d+)\+?(-?\d+)\s*$' % re.escape(title))
        found = []
        for line in tree.splitlines():
            m = pattern.match(line)
            if m:
                width, height, x, y = (int(v) for v in m.groups())
                found.append((x, y, width, height))
        return sorted(found)

    def screenshot(self):
        """The whole Xephyr screen as a screen.Picture."""
        xwd = self.tool(["xwd", "-root", "-silent"], check=True).stdout
        ppm = subprocess.run(["convert", "xwd:-", "-depth", "8", "ppm:-"], input=xwd, check=True,
                             capture_output=True).stdout
        return parse_ppm(ppm)

    def saver_processes(self):
        """The pids of the prefix's glyphrain.scr processes that have not ended."""
        prefix = ("WINEPREFIX=%s" % self.env["WINEPREFIX"]).encode()
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    command = f.read()
                with open("/proc/%s/environ" % entry, "rb") as f:
                    environment = f.read().split(b"\0")
                with open("/proc/%s/stat" % entry, "rb") as f:
                    state = f.read().rsplit(b")", 1)[1].split()[0]
            except OSError:
                continue
            if b"glyphrain.scr" in command.lower() and prefix in environment and state != b"Z":
                found.append(int(entry))
        return sorted(found)

    def close(self):
        """Ends the prefix's server (and whatever still runs in it) and both X servers."""
        if getattr(self, "env", None) and "WINEPREFIX" in self.env:
            subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True, timeout=60)
        for server in self._servers:
            if server.poll() is None:
                server.terminate()
                try:
                    server.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    server.kill()
                    server.wait()
        self._servers = []
