"""The installer under Wine, silent as deployment tools run it: where the saver lands, the
installed-programs entry, the current screen saver and what uninstalling puts back. It runs in a
prefix of its own (its own display size), so the other tests never see an installed saver."""

import os
import subprocess
import time
import unittest

import harness

INSTALLER = os.environ.get("GLYPHRAIN_INSTALLER", "")
SIZE = "800x600"
DESKTOP = r"HKCU\Control Panel\Desktop"
UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Glyphrain Screen Saver"
SETTINGS = r"HKCU\Software\Brixo\Glyphrain Screen Saver"
INSTALLED = r"C:\windows\system32\glyphrain.scr"
UNINSTALLER = r"C:\Program Files\Glyphrain Screen Saver\uninstall.exe"
OTHER_SAVER = r"C:\windows\system32\other.scr"


def wine(args, timeout=120):
    cmd = [harness.WINE_RUN, "--home", harness.WINE_HOME, "--size", SIZE] + args
    return subprocess.run(cmd, capture_output=True, timeout=timeout)


def reg_values(key):
    """{name: (type, text)} of a key, or None when the key does not exist."""
    done = wine(["reg", "query", key])
    if done.returncode != 0:
        return None
    values = {}
    for line in done.stdout.decode("latin-1").splitlines():
        parts = line.strip().split("    ")
        if len(parts) >= 2 and parts[1].startswith("REG_"):
            values[parts[0]] = (parts[1], parts[2] if len(parts) > 2 else "")
    return values


def reg_value(key, name):
    values = reg_values(key) or {}
    return values.get(name, (None, None))[1]


def set_saver(path):
    if path is None:
        wine(["reg", "delete", DESKTOP, "/v", "SCRNSAVE.EXE", "/f"])
    else:
        wine(["reg", "add", DESKTOP, "/v", "SCRNSAVE.EXE", "/d", path, "/f"])


def unix_path(windows_path):
    drive_c = os.path.join(harness.wine_env(SIZE)["WINEPREFIX"], "drive_c")
    return os.path.join(drive_c, *windows_path[3:].split("\\"))


def find_windows(pattern):
    found = harness.x_tool(["xdotool", "search", "--onlyvisible", "--name", pattern], SIZE,
                           check=False)
    return [w.decode() for w in found.stdout.split()]


def wait_for(condition, timeout=30):
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.3)
    return None


def press(window, key):
    harness.x_tool(["xdotool", "windowfocus", "--sync", window, "key", key], SIZE, check=False)


def shipped_bytes():
    with open(harness.SCR, "rb") as f:
        return f.read()


class Installer(unittest.TestCase):
    def setUp(self):
        if not INSTALLER:
            self.skipTest("GLYPHRAIN_INSTALLER not set")
        self.uninstall()
        wine(["reg", "delete", SETTINGS, "/f"])
        set_saver(OTHER_SAVER)

    def tearDown(self):
        self.uninstall()

    def install(self, *switches):
        done = wine([INSTALLER, "/S"] + list(switches))
        self.assertEqual(done.returncode, 0, done.stderr.decode("latin-1"))

    def uninstall(self):
        """Runs the silent uninstaller, if installed, and waits for it: it copies itself away
        and returns at once, and the copy removes the entry last."""
        if not os.path.exists(unix_path(UNINSTALLER)):
            return
        wine([UNINSTALLER, "/S"])
        deadline = time.time() + 60
        while time.time() < deadline:
            if not os.path.exists(unix_path(UNINSTALLER)) and reg_values(UNINSTALL) is None:
                return
            time.sleep(0.5)
        self.fail("the uninstaller did not finish")

    @staticmethod
    def end_every_program():
        """Ends whatever a failed interactive run left open in this test's own prefix."""
        subprocess.run(["wineserver", "-k"], env=harness.wine_env(SIZE), capture_output=True)

    def test_silent_install_puts_the_saver_in_the_system_folder_and_registers_it(self):
        self.install()
        with open(unix_path(INSTALLED), "rb") as f:
            self.assertEqual(f.read(), shipped_bytes())
        entry = reg_values(UNINSTALL)
        self.assertIsNotNone(entry)
        version = os.path.basename(INSTALLER)[len("GlyphrainSetup-"):-len(".exe")]
        self.assertEqual(entry["DisplayName"][1], "Glyphrain Screen Saver")
        self.assertEqual(entry["DisplayVersion"][1], version)
        self.assertEqual(entry["Publisher"][1], "Brixo")
        self.assertEqual(entry["DisplayIcon"][1], INSTALLED + ",0")
        self.assertEqual(entry["UninstallString"][1], '"%s"' % UNINSTALLER)
        self.assertEqual(entry["QuietUninstallString"][1], '"%s" /S' % UNINSTALLER)
        size_kb = int(entry["EstimatedSize"][1], 16)
        self.assertGreaterEqual(size_kb, len(shipped_bytes()) // 1024)
        self.assertLess(size_kb, 2048)
        # Silent without /CURRENT leaves the user's screen saver alone.
        self.assertEqual(reg_value(DESKTOP, "SCRNSAVE.EXE"), OTHER_SAVER)

        self.uninstall()
        self.assertFalse(os.path.exists(unix_path(INSTALLED)))
        self.assertFalse(os.path.exists(os.path.dirname(unix_path(UNINSTALLER))))
        self.assertIsNone(reg_values(UNINSTALL))
        self.assertEqual(reg_value(DESKTOP, "SCRNSAVE.EXE"), OTHER_SAVER)

    def test_current_saver_is_set_kept_over_a_reinstall_and_restored(self):
        # An older copy in place, and settings of the user's, which an upgrade keeps.
        with open(unix_path(INSTALLED), "wb") as f:
            f.write(b"MZ an older glyphrain.scr")
        wine(["reg", "add", SETTINGS, "/v", "Density", "/t", "REG_DWORD", "/d", "7", "/f"])

        self.install("/CURRENT")
        self.assertEqual(reg_value(DESKTOP, "SCRNSAVE.EXE"), INSTALLED)
        self.install("/CURRENT")
        with open(unix_path(INSTALLED), "rb") as f:
            self.assertEqual(f.read(), shipped_bytes())
        self.assertEqual(reg_value(DESKTOP, "SCRNSAVE.EXE"), INSTALLED)
        self.assertEqual(reg_value(SETTINGS, "Density"), "0x7")

        # The installed saver runs from the system folder, as the system starts it.
        saver = harness.start(["/s"], trace=False, size=SIZE, program=INSTALLED)
        try:
            self.assertIsNotNone(harness.wait_for_window("Glyphrain Viewer", size=SIZE))
            # Rain on the screen: the saver's loop runs and takes keys.
            green = lambda shot: any(shot[2][i + 1] > 60 for i in range(0, len(shot[2]), 3 * 5))
            self.assertTrue(wait_for(lambda: green(harness.screenshot(SIZE))), "no rain")
            harness.x_tool(["xdotool", "key", "a"], SIZE)
            code, _, _ = harness.finish(saver, timeout=30)
            self.assertEqual(code, 0)
        finally:
            if saver.poll() is None:
                saver.kill()
                saver.wait()

        # Silent uninstall gives back the saver it replaced (not itself) and keeps settings.
        self.uninstall()
        self.assertEqual(reg_value(DESKTOP, "SCRNSAVE.EXE"), OTHER_SAVER)
        self.assertEqual(reg_value(SETTINGS, "Density"), "0x7")
        self.assertFalse(os.path.exists(unix_path(INSTALLED)))

    def test_uninstall_restores_no_saver_when_there_was_none(self):
        set_saver(None)
        self.install("/CURRENT")
        self.assertEqual(reg_value(DESKTOP, "SCRNSAVE.EXE"), INSTALLED)
        self.uninstall()
        self.assertIsNone(reg_value(DESKTOP, "SCRNSAVE.EXE"))

    def test_uninstall_leaves_a_saver_chosen_after_the_install(self):
        self.install("/CURRENT")
        set_saver(r"C:\windows\system32\chosen.scr")
        self.uninstall()
        self.assertEqual(reg_value(DESKTOP, "SCRNSAVE.EXE"), r"C:\windows\system32\chosen.scr")


    def test_interactive_install_offers_the_current_saver_and_uninstall_asks_for_settings(self):
        wine(["reg", "add", SETTINGS, "/v", "Density", "/t", "REG_DWORD", "/d", "7", "/f"])
        self.addCleanup(self.end_every_program)
        setup = harness.start([], trace=False, size=SIZE, program=INSTALLER)
        self.addCleanup(lambda: setup.poll() is None and setup.kill())
        window = harness.wait_for_window("Glyphrain Screen Saver Setup", timeout=40, size=SIZE)
        self.assertIsNotNone(window, "the installer did not show")
        # Welcome, then the components page, whose offer to make Glyphrain current is ticked.
        press(window, "Return")
        time.sleep(1)
        press(window, "Return")
        self.assertTrue(wait_for(lambda: os.path.exists(unix_path(UNINSTALLER))))
        time.sleep(1)
        # The finish page: untick opening the settings (no control panel here), then Finish.
        press(window, "space")
        press(window, "Return")
        code, _, _ = harness.finish(setup, timeout=30)
        self.assertEqual(code, 0)
        self.assertEqual(reg_value(DESKTOP, "SCRNSAVE.EXE"), INSTALLED)

        # Not through pipes: the uninstaller's copy would hold them until it ends.
        subprocess.run([harness.WINE_RUN, "--home", harness.WINE_HOME, "--size", SIZE,
                        UNINSTALLER], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=60)
        # The uninstaller's copy shows its confirmation page; its caption ends in a blank.
        page = wait_for(lambda: find_windows("^Glyphrain Screen Saver Uninstall $"), 40)
        self.assertTrue(page, "the uninstaller did not show")
        # The page may show before it takes input: Uninstall until the question comes.
        question = None
        for _ in range(5):
            press(page[0], "Return")
            question = wait_for(lambda: find_windows("^Glyphrain Screen Saver Uninstall$"), 6)
            if question:
                break
        self.assertTrue(question, "no question about the settings")
        self.assertEqual(reg_value(SETTINGS, "Density"), "0x7")
        press(question[0], "y")
        self.assertTrue(wait_for(lambda: reg_values(UNINSTALL) is None))
        self.assertIsNone(reg_values(SETTINGS))
        self.assertEqual(reg_value(DESKTOP, "SCRNSAVE.EXE"), OTHER_SAVER)
        press(page[0], "Return")  # Close
        self.assertTrue(wait_for(lambda: not find_windows("^Glyphrain Screen Saver Uninstall")))


if __name__ == "__main__":
    unittest.main()
