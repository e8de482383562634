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


if __name__ == "__main__":
    unittest.main()
