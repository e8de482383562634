"""A headless sway run by an ordinary account (sway refuses root), for the real glyphrain on
Wayland: outputs made and sized with swaymsg, read back with grim, keys typed with wtype. And
KWin's virtual output, for the fractional scale it offers and sway 1.7 does not."""

import glob
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time

import linux_harness as h

POINTER = os.environ.get("GLYPHRAIN_WAYLAND_POINTER", "wayland_pointer")
WAYLAND_FRONT_END = os.path.join(os.path.dirname(os.path.realpath(h.GLYPHRAIN)),
                                 "glyphrain-wayland")


wait_until = h.wait_until


def visible_grid(width, height):
    """The columns and rows the saver draws on a screen of this size (its first size clamps
    them to one less than the grid's maxima)."""
    max_columns, max_rows = width // h.CELL, height // h.CELL + 1
    columns, rows = width // h.CELL + 1, height // h.CELL + 1
    return (min(columns, max_columns - 1), min(rows, max_rows - 1))


def rain_cells(shot, columns, rows, blocks):
    """How many cells of the grid show exactly a block of the glyph sheet."""
    return sum(1 for r in range(rows) for c in range(columns) if h.cell(shot, c, r) in blocks)


def stray_cells(shot, columns, rows, blocks):
    """The cells of the grid that show neither black nor exactly a block of the glyph sheet."""
    black = bytes(h.CELL * h.CELL * 3)
    return [(c, r) for r in range(rows) for c in range(columns)
            if h.cell(shot, c, r) not in blocks and h.cell(shot, c, r) != black]


class Sway:
    """sway with the headless backend and the pixman renderer, in folders of its own, as the
    unprivileged account nobody."""

    def __init__(self, xwayland=False, config=""):
        folders = h.NobodyFolders("glyphrain-sway-")
        self.account, self.work, self.user = folders.account, folders.work, folders.user
        self.runtime, self.home, self.config = folders.runtime, folders.home, folders.config
        conf = os.path.join(self.work, "sway.conf")
        with open(conf, "w") as f:
            f.write("xwayland %s\n%s" % ("enable" if xwayland else "disable", config))
        self.env = {"HOME": self.home, "PATH": "/usr/bin:/bin", "XDG_RUNTIME_DIR": self.runtime,
                    "XDG_CONFIG_HOME": self.config, "WLR_BACKENDS": "headless",
                    "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"}
        self.log = open(os.path.join(self.work, "sway.log"), "w")
        self.server = subprocess.Popen(self.as_user() + ["sway", "-c", conf],
                                       stdout=self.log, stderr=subprocess.STDOUT)
        sockets = wait_until(lambda: glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock")) and
                             glob.glob(os.path.join(self.runtime, "wayland-[0-9]")), 15)
        if not sockets or self.server.poll() is not None:
            self.close()
            raise RuntimeError("headless sway did not start")
        self.env["WAYLAND_DISPLAY"] = os.path.basename(
            glob.glob(os.path.join(self.runtime, "wayland-[0-9]"))[0])
        self.env["SWAYSOCK"] = glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock"))[0]
        self.next_x = 0

    def as_user(self, env=None):
        values = dict(self.env, **(env or {}))
        return self.user + ["env", "-i"] + ["%s=%s" % item for item in values.items()]

    def close(self):
        if self.server.poll() is None:
            self.server.terminate()
            try:
                self.server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()
        self.log.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def command(self, args, check=True, timeout=30):
        return subprocess.run(self.as_user() + args, capture_output=True, timeout=timeout,
                              check=check)

    def outputs(self):
        out = self.command(["swaymsg", "-t", "get_outputs", "-r"]).stdout
        return [o["name"] for o in json.loads(out)]

    def windows(self):
        """The (title, shell) of every window in the compositor's tree."""
        tree = json.loads(self.command(["swaymsg", "-t", "get_tree", "-r"]).stdout)
        found, nodes = [], [tree]
        while nodes:
            node = nodes.pop()
            if node.get("type") in ("con", "floating_con") and node.get("name"):
                found.append((node["name"], node.get("shell")))
            nodes += node.get("nodes", []) + node.get("floating_nodes", [])
        return found

    def set_output(self, name, width, height):
        """Gives the output a mode and places it right of the ones placed before."""
        self.command(["swaymsg", "output", name, "mode", "%dx%d" % (width, height), "position",
                   str(self.next_x), "0"])
        self.next_x += width

    def add_output(self, width, height):
        before = set(self.outputs())
        self.command(["swaymsg", "create_output"])
        name = wait_until(lambda: next(iter(set(self.outputs()) - before), None), 10)
        self.set_output(name, width, height)
        return name

    def screenshot(self, output, cursor=False):
        """One output as (width, height, RGB bytes), read back by grim, with the cursor when
        asked."""
        ppm = self.command(["grim", "-t", "ppm"] + (["-c"] if cursor else []) +
                        ["-o", output, "-"]).stdout
        return h.screen.parse_ppm(ppm)

    def type_key(self, key):
        # The pause lets the seat's new keyboard reach the clients before the key does.
        return self.command(["wtype", "-s", "500", "-k", key], check=False)

    def write_settings(self, lines):
        h.write_settings(self.config, lines)
        for p in (os.path.dirname(h.settings_path(self.config)), h.settings_path(self.config)):
            os.chown(p, self.account.pw_uid, self.account.pw_gid)

    def start(self, command, env=None):
        return subprocess.Popen(self.as_user(env) + command, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)


class Pointer(h.LineTool):
    """A virtual pointer on the compositor's seat, or the seat named (the test tool
    wayland_pointer)."""

    def __init__(self, sway, seat=None):
        self.process = subprocess.Popen(sway.as_user() + [POINTER] + ([seat] if seat else []),
                                        stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "ok":
            raise RuntimeError("no virtual pointer")


class KWin:
    """kwin_wayland's virtual backend with one output, given in the layout's size and a scale,
    on a session bus of its own, run as root (it takes no seat). The installed binary carries a
    file capability, which a container without it refuses to run, so a plain copy is run."""

    SHOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "kwin_shot.py")
    SYSTEM_PYTHON = os.environ.get("GLYPHRAIN_SYSTEM_PYTHON", "/usr/bin/python3")

    def __init__(self, width, height, scale):
        self.work = tempfile.mkdtemp(prefix="glyphrain-kwin-")
        runtime = os.path.join(self.work, "runtime")
        os.mkdir(runtime, 0o700)
        kwin = os.path.join(self.work, "kwin_wayland")
        shutil.copyfile(shutil.which("kwin_wayland"), kwin)
        os.chmod(kwin, 0o755)
        self.bus_file = os.path.join(self.work, "bus")
        self.env = {"HOME": self.work, "PATH": "/usr/bin:/bin", "XDG_RUNTIME_DIR": runtime,
                    "WAYLAND_DISPLAY": "wayland-glyphrain",
                    # Pictures for anyone on its bus, as for a desktop's own screenshot tool.
                    "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS": "1"}
        self.log = open(os.path.join(self.work, "kwin.log"), "w")
        self.server = subprocess.Popen(
            ["dbus-run-session", "--", "sh", "-c", 'echo "$DBUS_SESSION_BUS_ADDRESS" > "$0" && '
             'exec "$@"', self.bus_file, kwin, "--virtual", "--width", str(width), "--height",
             str(height), "--scale", str(scale), "--socket", self.env["WAYLAND_DISPLAY"],
             "--no-lockscreen", "--no-global-shortcuts", "--no-kactivities"],
            env=self.env, stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        if not wait_until(lambda: os.path.exists(os.path.join(runtime, "wayland-glyphrain")) and
                          os.path.getsize(self.bus_file) > 0 if os.path.exists(self.bus_file)
                          else False, 20) or self.server.poll() is not None:
            self.close()
            raise RuntimeError("KWin's virtual output did not start")
        with open(self.bus_file) as f:
            self.bus = f.read().strip()

    def close(self):
        if self.server.poll() is None:
            os.killpg(self.server.pid, signal.SIGTERM)  # KWin and the bus it runs on
            try:
                self.server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.server.pid, signal.SIGKILL)
                self.server.wait()
        self.log.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def start(self, command):
        return subprocess.Popen(command, env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)

    def screenshot(self):
        """The output in its physical pixels, as (width, height, RGB bytes)."""
        path = os.path.join(self.work, "shot.ppm")
        # KWin refuses a picture now and then while it is busy (more so on a loaded machine):
        # asked again, it gives one.
        for attempt in range(5):
            shot = subprocess.run([self.SYSTEM_PYTHON, self.SHOT, self.bus, path],
                                  capture_output=True, timeout=30, check=False)
            if shot.returncode == 0:
                with open(path, "rb") as f:
                    return h.screen.parse_ppm(f.read())
            time.sleep(0.5 * (attempt + 1))
        raise AssertionError("KWin gave no picture: %s" % shot.stderr.decode(errors="replace"))


def front_end_processes():
    """The ids of the processes running this build's glyphrain-wayland."""
    return h.processes_running(WAYLAND_FRONT_END)


def end_leftovers():
    """Ends what a failed test left of the front end; returns how many were left."""
    return h.end_leftovers([WAYLAND_FRONT_END])
