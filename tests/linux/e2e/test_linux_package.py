"""The Debian package as a user meets it: built, installed with apt-get, its files where the
hosts look; the settings dialog from the package writes a message; Debian's XScreenSaver daemon,
with Glyphrain selected, runs the hack in its own window, where the rain and the message show;
deactivated, the hack ends; a host that works as MATE's screen saver does runs the screensavers
entry's command in its window; removed, the package leaves no file behind.

Installing needs root; XScreenSaver refuses to run hacks as root, so the user's part runs as an
unprivileged user (nobody) with a home of its own."""

import glob
import os
import pwd
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import linux_harness as h

HACK = "/usr/libexec/xscreensaver/glyphrain"
# What the hack becomes on X11: the front door execs it, in the process the host started.
X11_SAVER = "/usr/libexec/xscreensaver/glyphrain-x11"
AUTOSTART = "/etc/xdg/autostart/glyphrain-idle.desktop"
EXPECTED_FILES = [
    HACK,
    X11_SAVER,
    "/usr/libexec/xscreensaver/glyphrain-settings",
    "/usr/libexec/xscreensaver/glyphrain-terminal",
    "/usr/libexec/xscreensaver/glyphrain-wayland",
    "/usr/libexec/xscreensaver/glyphrain-idle",
    "/usr/bin/glyphrain",
    "/usr/share/xscreensaver/config/glyphrain.xml",
    "/usr/share/applications/screensavers/glyphrain.desktop",
    "/usr/share/applications/glyphrain-settings.desktop",
    "/usr/share/man/man6/glyphrain.6.gz",
    "/usr/share/doc/glyphrain/copyright",
    "/usr/share/doc/glyphrain/changelog.gz",
] + ["/usr/share/locale/%s/LC_MESSAGES/glyphrain.mo" % language for language in h.LOCALES]
# Glyphrain chosen in XScreenSaver's preferences: its entry in the list (the name shown, then the
# option description's command, here with nothing else set) and the mode that runs it alone.
XSCREENSAVER_PREFERENCES = """\
mode:		one
selected:	0
programs:	"Glyphrain"  glyphrain -root \\n
lock:		False
splash:		False
fade:		False
unfade:		False
timeout:	0:30:00
cycle:		0:30:00
"""


def root_or_skip():
    if os.geteuid() == 0:
        return
    if os.environ.get("CI"):
        raise AssertionError("the package test needs root to install with apt-get, and CI runs "
                             "as root")
    raise unittest.SkipTest("the package test installs with apt-get and needs root: run "
                            "scripts/test.sh as root to include it")


def apt_get(*args):
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    return subprocess.run(["apt-get", "-o", "DPkg::Lock::Timeout=600", "-y", "-q"] + list(args),
                          env=env, capture_output=True, text=True, timeout=900)


def installed():
    out = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "glyphrain"], capture_output=True,
                         text=True)
    return "install ok installed" in out.stdout


def processes(program):
    """Living processes (not zombies) that run the program file; others' runs of a glyphrain
    from a build tree do not count."""
    found = []
    for entry in glob.glob("/proc/[0-9]*"):
        try:
            if os.path.realpath(os.readlink(entry + "/exe")) != program:
                continue
            with open(entry + "/stat") as f:
                fields = f.read()
        except OSError:
            continue
        if fields[fields.rindex(")") + 2] != "Z":
            found.append(int(entry[6:]))
    return found


def environment_of(pid):
    with open("/proc/%d/environ" % pid, "rb") as f:
        return dict(entry.decode(errors="replace").partition("=")[::2]
                    for entry in f.read().split(b"\0") if b"=" in entry)


def wait_until(condition, timeout, what):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    raise AssertionError("timed out waiting for " + what)


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        root_or_skip()
        if installed():
            raise unittest.SkipTest("glyphrain is installed on this machine already; the "
                                    "package test would remove it")
        cls.work = tempfile.mkdtemp(prefix="glyphrain-package-")
        os.chmod(cls.work, 0o755)

    @classmethod
    def tearDownClass(cls):
        if installed():
            apt_get("purge", "glyphrain")
        shutil.rmtree(cls.work, ignore_errors=True)

    def build_package(self):
        out = subprocess.run(["cpack", "-G", "DEB", "-B", self.work], cwd=h.BUILD,
                             capture_output=True, text=True, timeout=300)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                              check=True).stdout.strip()
        package = os.path.join(self.work, "glyphrain_%s_%s.deb" % (h.VERSION, arch))
        self.assertTrue(os.path.exists(package), os.listdir(self.work))
        return package

    def user(self):
        """The unprivileged user that runs the desktop's part, with a fresh home."""
        account = pwd.getpwnam("nobody")
        home = os.path.join(self.work, "home")
        os.makedirs(home)
        os.chown(home, account.pw_uid, account.pw_gid)
        as_user = ["setpriv", "--reuid=%d" % account.pw_uid, "--regid=%d" % account.pw_gid,
                   "--clear-groups", "env", "-C", home, "HOME=" + home, "XDG_CONFIG_HOME=",
                   "PATH=/usr/bin:/bin"]
        return home, as_user

    def test_install_choose_configure_run_and_remove(self):
        package = self.build_package()
        depends = subprocess.run(["dpkg-deb", "-f", package, "Depends"], capture_output=True,
                                 text=True, check=True).stdout
        for library in ("libc6", "libgtk-3-0", "libx11-6", "libpango-1.0-0", "libcairo2",
                        "libwayland-client0"):
            self.assertIn(library, depends)
        self.assertIn(h.CJK_FONT_PACKAGE, depends)

        out = apt_get("install", "--no-install-recommends", package)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        listed = subprocess.run(["dpkg", "-L", "glyphrain"], capture_output=True, text=True,
                                check=True).stdout.split()
        for path in EXPECTED_FILES:
            self.assertIn(path, listed)
            self.assertTrue(os.path.exists(path), path)
        self.assertEqual(os.path.realpath("/usr/bin/glyphrain"), HACK)
        with open("/usr/share/applications/screensavers/glyphrain.desktop") as f:
            entry = f.read()
        self.assertIn("\nExec=%s -root\n" % HACK, entry)
        self.assertIn("\nCategories=Screensaver;\n", entry)
        with open("/usr/share/applications/glyphrain-settings.desktop") as f:
            entry = f.read()
        for language in h.LOCALES:
            name = h.catalogue(language)["Glyphrain Screen Saver Settings"]
            self.assertIn("\nName[%s]=%s\n" % (language, name), entry)
        # The idle starter's autostart entry is there, and off until the user turns it on.
        self.assertIn(AUTOSTART, listed)
        with open(AUTOSTART) as f:
            entry = f.read()
        self.assertIn("\nExec=%s -idle 10\n" % HACK, entry)
        self.assertIn("\nHidden=true\n", entry)

        home, as_user = self.user()
        display = h.Display(1024, 768)
        try:
            self.configure_in_the_dialog(display, home, as_user)
            self.run_in_xscreensaver(display, home, as_user)
            self.run_as_mate_does(display, as_user)
        finally:
            display.close()

        # An administrator's edit of the autostart entry outlives removing the package; purging
        # takes it.
        with open(AUTOSTART, "a") as f:
            f.write("X-Edited-By-The-Administrator=true\n")
        out = apt_get("remove", "glyphrain")
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        self.assertFalse(os.path.exists(HACK))
        with open(AUTOSTART) as f:
            self.assertIn("\nX-Edited-By-The-Administrator=true\n", f.read())
        out = apt_get("purge", "glyphrain")
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        for path in listed:
            if not os.path.isdir(path):
                self.assertFalse(os.path.lexists(path), path + " is left behind")

    def configure_in_the_dialog(self, display, home, as_user):
        """The settings dialog from the package: a message, the fastest cycle and frames."""
        dialog = subprocess.Popen(as_user + ["DISPLAY=" + display.name, "LANG=" + h.DIALOG_LOCALE,
                                             "LANGUAGE=", "LC_ALL=", "LC_MESSAGES=",
                                             "glyphrain", "-settings"])
        try:
            window = display.wait_for_window(h.DIALOG_TITLE, dialog)
            time.sleep(0.5)
            x, y, width, height = display.geometry(window)
            # The message field, from its place in dialog units.
            display.click(x + round(240 * width / 342), y + round(28 * height / 200))
            display.type("HI")
            display.key("alt+a", "alt+s", "Home", "alt+m", "End", "alt+f", "End")
            display.key("Return")
            self.assertEqual(h.wait_for_exit(dialog), 0)
        finally:
            if dialog.poll() is None:
                dialog.kill()
                dialog.wait()
        stored = h.read_settings(os.path.join(home, ".config"))
        self.assertEqual((stored["Messages"], stored["GlyphrainSpeed"], stored["MessageSpeed"],
                          stored["FontSize"]), (["HI"], 1, 500, 30))

    def run_in_xscreensaver(self, display, home, as_user):
        with open(os.path.join(home, ".xscreensaver"), "w") as f:
            f.write(XSCREENSAVER_PREFERENCES)
        env = ["DISPLAY=" + display.name]
        daemon = subprocess.Popen(as_user + env + ["xscreensaver", "-no-splash"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_until(lambda: subprocess.run(as_user + env + ["xscreensaver-command", "-time"],
                                              capture_output=True).returncode == 0,
                       20, "the daemon to answer")
            subprocess.run(as_user + env + ["xscreensaver-command", "-activate"], check=True,
                           capture_output=True)
            [hack] = wait_until(lambda: processes(X11_SAVER), 20, "the hack to start")
            window = environment_of(hack).get("XSCREENSAVER_WINDOW", "")
            self.assertTrue(window, "the daemon gave the hack no window")
            window = str(int(window, 0))
            # The rain in the daemon's window, and the message in it.
            time.sleep(1.5)
            self.assertTrue(h.message_shows(display, window, 72, 54),
                            "the message never showed in the rain")
            self.assertEqual(processes(X11_SAVER), [hack])

            subprocess.run(as_user + env + ["xscreensaver-command", "-deactivate"], check=True,
                           capture_output=True)
            wait_until(lambda: not processes(X11_SAVER), 15, "the hack to end")
        finally:
            subprocess.run(as_user + env + ["xscreensaver-command", "-exit"],
                           capture_output=True)
            try:
                daemon.wait(15)
            except subprocess.TimeoutExpired:
                daemon.kill()
                daemon.wait()
        self.assertEqual(processes(X11_SAVER), [])
        self.assertEqual(processes("/usr/bin/xscreensaver"), [])
        self.assertEqual(processes("/usr/libexec/xscreensaver/xscreensaver-gfx"), [])

    def run_as_mate_does(self, display, as_user):
        """A host of the screensavers folder runs the entry's command with the window it made in
        XSCREENSAVER_WINDOW, and ends it with SIGTERM."""
        with open("/usr/share/applications/screensavers/glyphrain.desktop") as f:
            command = re.search(r"^Exec=(.*)$", f.read(), re.M).group(1).split()
        holder = h.PlainWindow(display.name, 640, 480)
        try:
            hack = subprocess.Popen(as_user + ["DISPLAY=" + display.name,
                                               "XSCREENSAVER_WINDOW=%d" % holder.id] + command)
            try:
                time.sleep(2)
                self.assertIsNone(hack.poll(), "the hack ended by itself")
                self.assertGreater(h.green_share(display.picture(str(holder.id))), 0.05,
                                   "no rain in the host's window")
                os.kill(hack.pid, signal.SIGTERM)
                self.assertEqual(h.wait_for_exit(hack), 0)
            finally:
                if hack.poll() is None:
                    hack.kill()
                    hack.wait()
        finally:
            holder.close()


if __name__ == "__main__":
    unittest.main()
