"""GNOME's compositor, headless, as the ordinary account nobody: mutter with two virtual
monitors on a session bus of its own, PipeWire beside it for the screen cast, and the tests'
gnome_tool.py for input, pictures and the idle time."""

import os
import pwd
import shutil
import subprocess

import linux_harness as h

MONITORS = ((1024, 768), (800, 600))
TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gnome_tool.py")
# The system's Python, which has the GObject bindings the tool needs.
SYSTEM_PYTHON = os.environ.get("GLYPHRAIN_SYSTEM_PYTHON", "/usr/bin/python3")
KEY_A, KEY_ENTER, BTN_LEFT = 30, 28, 272

wait_until = h.wait_until


class Tool(h.LineTool):
    def __init__(self, env):
        self.process = subprocess.Popen(env + [SYSTEM_PYTHON, TOOL], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "ok":
            raise RuntimeError("gnome_tool.py did not start")

    def ask(self, text):
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()
        words = self.process.stdout.readline().split()
        assert words[:1] == ["ok"], "gnome_tool.py: %s failed" % text
        return words[1:]


class Mutter:
    """dbus-daemon, pipewire, wireplumber and mutter --headless, each as nobody, ended in the
    reverse order by close()."""

    def __init__(self, sizes=MONITORS, fractional=False):
        folders = h.NobodyFolders("glyphrain-mutter-")
        self.account, self.work, self.user = folders.account, folders.work, folders.user
        self.runtime, self.home, self.config = folders.runtime, folders.home, folders.config
        bus = os.path.join(self.runtime, "bus")
        self.env = {"HOME": self.home, "PATH": "/usr/bin:/bin", "XDG_RUNTIME_DIR": self.runtime,
                    "XDG_CONFIG_HOME": self.config, "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + bus,
                    "WAYLAND_DISPLAY": "wayland-glyphrain"}
        self.sizes = sizes
        if fractional:
            self.offer_fractional_scales()
        self.log = open(os.path.join(self.work, "session.log"), "w")
        self.servers = []
        self.tool = None
        try:
            self.serve(["dbus-daemon", "--session", "--nofork", "--address=unix:path=" + bus])
            if not wait_until(lambda: os.path.exists(bus), 10):
                raise RuntimeError("the session bus did not start")
            self.serve(["pipewire"])
            # Its session manager gives up when PipeWire does not answer yet.
            if not wait_until(lambda: os.path.exists(os.path.join(self.runtime, "pipewire-0")),
                              10):
                raise RuntimeError("PipeWire did not start")
            self.serve(["wireplumber"])
            self.start_compositor()
        except BaseException:
            self.close()
            raise

    def offer_fractional_scales(self):
        """GNOME's own switch for fractional scales (1.25, 1.5 ...), set in a settings file of
        the session's, as GNOME's settings would set it."""
        folder = os.path.join(self.config, "glib-2.0", "settings")
        os.makedirs(folder)
        with open(os.path.join(folder, "keyfile"), "w") as f:
            f.write("[org/gnome/mutter]\nexperimental-features=['scale-monitor-framebuffer']\n")
        for path in (os.path.join(self.config, "glib-2.0"), folder,
                     os.path.join(folder, "keyfile")):
            os.chown(path, self.account.pw_uid, self.account.pw_gid)
        self.env["GSETTINGS_BACKEND"] = "keyfile"

    def start_compositor(self):
        """mutter on the session bus, with the tools' connection to it."""
        monitors = []
        for size in self.sizes:
            monitors += ["--virtual-monitor", "%dx%d" % size]
        self.serve(["mutter", "--headless", "--wayland", "--no-x11",
                    "--wayland-display=" + self.env["WAYLAND_DISPLAY"]] + monitors)
        if not wait_until(lambda: os.path.exists(
                os.path.join(self.runtime, self.env["WAYLAND_DISPLAY"])), 20):
            raise RuntimeError("headless mutter did not start")
        self.tool = Tool(self.as_user())

    def kill_compositor(self):
        """Ends mutter as a crash would, leaving the session bus and PipeWire running."""
        self.tool.close()
        self.tool = None
        mutter = self.servers.pop()
        mutter.kill()
        mutter.wait()
        # Its socket stays behind; the next one's is waited for.
        os.remove(os.path.join(self.runtime, self.env["WAYLAND_DISPLAY"]))

    def serve(self, command):
        self.servers.append(subprocess.Popen(self.as_user() + command, stdout=self.log,
                                             stderr=subprocess.STDOUT))

    def as_user(self, env=None):
        values = dict(self.env, **(env or {}))
        return self.user + ["env", "-i"] + ["%s=%s" % item for item in values.items()]

    def close(self):
        if self.tool is not None:
            self.tool.close()
        for server in reversed(self.servers):
            if server.poll() is None:
                server.terminate()
                try:
                    server.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    server.kill()
                    server.wait()
        self.log.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def start(self, command, env=None):
        return subprocess.Popen(self.as_user(env) + command, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)

    def monitors(self):
        return self.tool.ask("monitors")

    def display_config(self, method, *args):
        return subprocess.run(self.as_user() + [
            "gdbus", "call", "--session", "--dest", "org.gnome.Mutter.DisplayConfig",
            "--object-path", "/org/gnome/Mutter/DisplayConfig", "--method",
            "org.gnome.Mutter.DisplayConfig." + method] + list(args),
            capture_output=True, text=True, timeout=20, check=True).stdout

    def set_scale(self, width, height, scale):
        """Gives the one monitor, of this mode, this scale, as GNOME's display settings do."""
        serial = self.display_config("GetCurrentState").split()[1].rstrip(",")
        self.display_config("ApplyMonitorsConfig", serial, "1",
                            "[(0, 0, %s, 0, true, [('Meta-0', '%dx%d@60.000', @a{sv} {})])]"
                            % (float(scale), width, height), "@a{sv} {}")
        # The logical monitor of the state, "[(0, 0, SCALE, ...", once the change is made.
        wanted = "[(0, 0, %s," % float(scale)
        if not wait_until(lambda: wanted in self.display_config("GetCurrentState"), 10):
            raise RuntimeError("mutter did not take the scale %s" % scale)

    def screenshot(self, monitor):
        """One monitor as (width, height, RGB bytes), as mutter casts it (without the cursor)."""
        path = os.path.join(self.home, "shot.ppm")
        self.tool.ask("shot %s %s" % (monitor, path))
        with open(path, "rb") as f:
            return h.screen.parse_ppm(f.read())

    def key(self, code=KEY_A):
        self.tool.ask("key %d" % code)

    def button(self, code=BTN_LEFT):
        self.tool.ask("button %d" % code)

    def move(self, dx, dy):
        self.tool.ask("move %d %d" % (dx, dy))

    def inhibit(self, held):
        """Plays gnome-session holding an idle inhibitor, or none."""
        self.tool.ask("inhibit %d" % held)

    def idle_ms(self):
        return int(self.tool.ask("idle")[0])


def end_leftovers(executables):
    """Ends what a failed test left running of these files, of the account nobody only: the
    session's own, not those other suites run at the same time as root; returns how many were
    left."""
    return h.end_leftovers(executables, pwd.getpwnam("nobody").pw_uid)
