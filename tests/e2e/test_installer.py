"""The installer under Wine, silent as deployment tools run it: where the saver lands, the
installed-programs entry, the current screen saver and what uninstalling puts back. It runs in
prefixes of its own (their own display size), so the other tests never see an installed saver:
a 32-bit one, as on 32-bit Windows, and a 64-bit one, as on x64 Windows, where the one 32-bit
installer puts the 64-bit saver into the native system folder."""

import contextlib
import os
import subprocess
import time
import unittest

import harness

INSTALLER = os.environ.get("GLYPHRAIN_INSTALLER", "")
SCR64 = os.environ.get("GLYPHRAIN_SCR64", "")
SIZE = "800x600"
DESKTOP = r"HKCU\Control Panel\Desktop"
UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Glyphrain Screen Saver"
SETTINGS = r"HKCU\Software\Brixo\Glyphrain Screen Saver"
SETUP = r"HKCU\Software\Brixo\Glyphrain Setup"
INSTALLED = r"C:\windows\system32\glyphrain.scr"
OLD_X64_COPY = r"C:\windows\SysWOW64\glyphrain.scr"
OTHER_SAVER = r"C:\windows\system32\other.scr"
# The system's list of file operations at the next restart, and the installed file as it names
# it.
SESSION_MANAGER = r"HKLM\System\CurrentControlSet\Control\Session Manager"
PENDING = "PendingFileRenameOperations"
PENDING_INSTALLED = "\\??\\" + INSTALLED


class Prefix:
    """A Wine prefix of the installer tests: win32 as 32-bit Windows, win64 as x64 Windows."""

    def __init__(self, arch):
        self.arch = arch
        # The uninstaller is a 32-bit program: x64 Windows keeps those in Program Files (x86).
        self.uninstaller = (r"C:\Program Files%s\Glyphrain Screen Saver\uninstall.exe" %
                            (" (x86)" if arch == "win64" else ""))

    def wine(self, args, timeout=120, **kwargs):
        # The registry as the installer, a 32-bit program, sees it (its uninstall entry lives in
        # the 32-bit view of HKLM on x64 Windows).
        if args[0] == "reg" and self.arch == "win64":
            args = args + ["/reg:32"]
        cmd = harness.wine_command(SIZE, self.arch) + args
        kwargs.setdefault("capture_output", True)
        return subprocess.run(cmd, timeout=timeout, **kwargs)

    def env(self):
        return harness.wine_env(SIZE, self.arch)

    def reg_values(self, key):
        """{name: (type, text)} of a key, or None when the key does not exist."""
        done = self.wine(["reg", "query", key])
        if done.returncode != 0:
            return None
        return harness.reg_values(done.stdout.decode("latin-1"))

    def reg_value(self, key, name):
        values = self.reg_values(key) or {}
        return values.get(name, (None, None))[1]

    def set_saver(self, path):
        if path is None:
            self.wine(["reg", "delete", DESKTOP, "/v", "SCRNSAVE.EXE", "/f"])
        else:
            self.wine(["reg", "add", DESKTOP, "/v", "SCRNSAVE.EXE", "/d", path, "/f"])

    def pending_operations(self):
        """The names in the list of file operations for the next restart, in order, each
        operation's file then its new name ("" for a delete)."""
        done = self.wine(["reg", "query", SESSION_MANAGER, "/v", PENDING])
        if done.returncode != 0:
            return []
        text = harness.reg_values(done.stdout.decode("latin-1")).get(PENDING, (None, ""))[1]
        names = text.split("\\0")
        return names[:len(names) - len(names) % 2]

    def unix_path(self, windows_path):
        """Where a C: path lies in the prefix, as the native (64-bit) view sees it; names
        compare without case, as Windows compares them."""
        path = os.path.join(self.env()["WINEPREFIX"], "drive_c")
        for name in windows_path[3:].split("\\"):
            found = [entry for entry in (os.listdir(path) if os.path.isdir(path) else [])
                     if entry.lower() == name.lower()]
            path = os.path.join(path, found[0] if found else name)
        return path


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


def file_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def shipped_bytes():
    return file_bytes(harness.SCR)


class InstallerRuns:
    """Installing and uninstalling in one prefix."""

    prefix = None

    def uninstaller_file(self):
        return self.prefix.unix_path(self.prefix.uninstaller)

    def install(self, *switches):
        done = self.prefix.wine([INSTALLER, "/S"] + list(switches))
        self.assertEqual(done.returncode, 0, done.stderr.decode("latin-1"))

    def uninstall(self):
        """Runs the silent uninstaller, if installed, and waits for it: it copies itself away
        and returns at once, and the copy removes the entry last."""
        if not os.path.exists(self.uninstaller_file()):
            return
        self.prefix.wine([self.prefix.uninstaller, "/S"])
        deadline = time.time() + 60
        while time.time() < deadline:
            if (not os.path.exists(self.uninstaller_file()) and
                    self.prefix.reg_values(UNINSTALL) is None):
                return
            time.sleep(0.5)
        self.fail("the uninstaller did not finish")

    def test_reinstall_cancels_the_delete_an_uninstall_left_for_the_restart(self):
        # Uninstalled while the saver runs, which holds its file: the file's delete waits for the
        # next restart, beside the uninstaller's own.
        self.install()
        with self.running_saver(INSTALLED) as saver:
            self.uninstall()
            harness.x_tool(["xdotool", "key", "a"], SIZE, arch=self.prefix.arch)
            self.assertEqual(harness.finish(saver, timeout=30)[0], 0)
        ours = lambda names: [n for n in names if n.lower() == PENDING_INSTALLED.lower()]
        before = self.prefix.pending_operations()
        self.assertTrue(ours(before), before)

        # Installing again takes that delete back and leaves every other operation.
        self.install()
        after = self.prefix.pending_operations()
        self.assertEqual(ours(after), [])
        self.assertEqual([n for n in after if n], [n for n in before if n and not ours([n])])
        # The restart keeps the new saver, which the settings and the programs' entry name.
        self.assertEqual(self.prefix.wine(["wineboot", "-r"]).returncode, 0)
        self.assertEqual(file_bytes(self.prefix.unix_path(INSTALLED)), self.installed_bytes())
        self.assertEqual(self.prefix.reg_value(UNINSTALL, "DisplayIcon"), INSTALLED + ",0")

    @contextlib.contextmanager
    def running_saver(self, path):
        """The saver at path started as the system starts it, once its window is there; killed
        afterwards if it still runs."""
        arch = self.prefix.arch
        saver = harness.start(["/s"], trace=False, size=SIZE, program=path, arch=arch)
        try:
            # A slow machine starts a program in a fresh prefix slowly: a minute, and then what
            # became of the saver.
            if harness.wait_for_window("Glyphrain Viewer", timeout=60, size=SIZE,
                                       arch=arch) is None:
                self.fail("no saver window, and the saver " +
                          ("still runs" if saver.poll() is None else
                           "ended with %d" % saver.returncode))
            yield saver
        finally:
            if saver.poll() is None:
                saver.kill()
            saver.communicate()

    def check_saver_runs(self, path):
        """The installed saver runs from its folder as the system starts it: rain on the screen,
        and a key ends it with 0."""
        arch = self.prefix.arch
        with self.running_saver(path) as saver:
            green = lambda shot: any(shot[2][i + 1] > 60 for i in range(0, len(shot[2]), 3 * 5))
            self.assertTrue(wait_for(lambda: green(harness.screenshot(SIZE, arch))), "no rain")
            harness.x_tool(["xdotool", "key", "a"], SIZE, arch=arch)
            code, _, _ = harness.finish(saver, timeout=30)
            self.assertEqual(code, 0)


class Installer(InstallerRuns, unittest.TestCase):
    """On 32-bit Windows: the 32-bit saver in System32."""

    prefix = Prefix("win32")

    def installed_bytes(self):
        return shipped_bytes()

    def setUp(self):
        if not INSTALLER:
            self.skipTest("GLYPHRAIN_INSTALLER not set")
        self.uninstall()
        self.prefix.wine(["reg", "delete", SETTINGS, "/f"])
        self.prefix.set_saver(OTHER_SAVER)

    def tearDown(self):
        self.uninstall()

    def end_every_program(self):
        """Ends whatever a failed interactive run left open in this test's own prefix."""
        subprocess.run(["wineserver", "-k"], env=self.prefix.env(), capture_output=True)

    def test_silent_install_puts_the_saver_in_the_system_folder_and_registers_it(self):
        self.install()
        with open(self.prefix.unix_path(INSTALLED), "rb") as f:
            self.assertEqual(f.read(), shipped_bytes())
        entry = self.prefix.reg_values(UNINSTALL)
        self.assertIsNotNone(entry)
        version = os.path.basename(INSTALLER)[len("GlyphrainSetup-"):-len(".exe")]
        self.assertEqual(entry["DisplayName"][1], "Glyphrain Screen Saver")
        self.assertEqual(entry["DisplayVersion"][1], version)
        self.assertEqual(entry["Publisher"][1], "Brixo")
        self.assertEqual(entry["DisplayIcon"][1], INSTALLED + ",0")
        self.assertEqual(entry["UninstallString"][1], '"%s"' % self.prefix.uninstaller)
        self.assertEqual(entry["QuietUninstallString"][1], '"%s" /S' % self.prefix.uninstaller)
        size_kb = int(entry["EstimatedSize"][1], 16)
        self.assertGreaterEqual(size_kb, len(shipped_bytes()) // 1024)
        self.assertLess(size_kb, 2048)
        # Silent without /CURRENT leaves the user's screen saver alone.
        self.assertEqual(self.prefix.reg_value(DESKTOP, "SCRNSAVE.EXE"), OTHER_SAVER)

        self.uninstall()
        self.assertFalse(os.path.exists(self.prefix.unix_path(INSTALLED)))
        self.assertFalse(os.path.exists(os.path.dirname(self.uninstaller_file())))
        self.assertIsNone(self.prefix.reg_values(UNINSTALL))
        self.assertEqual(self.prefix.reg_value(DESKTOP, "SCRNSAVE.EXE"), OTHER_SAVER)

    def test_current_saver_is_set_kept_over_a_reinstall_and_restored(self):
        # An older copy in place, and settings of the user's, which an upgrade keeps.
        with open(self.prefix.unix_path(INSTALLED), "wb") as f:
            f.write(b"MZ an older glyphrain.scr")
        self.prefix.wine(["reg", "add", SETTINGS, "/v", "Density", "/t", "REG_DWORD", "/d", "7",
                          "/f"])

        self.install("/CURRENT")
        self.assertEqual(self.prefix.reg_value(DESKTOP, "SCRNSAVE.EXE"), INSTALLED)
        self.install("/CURRENT")
        with open(self.prefix.unix_path(INSTALLED), "rb") as f:
            self.assertEqual(f.read(), shipped_bytes())
        self.assertEqual(self.prefix.reg_value(DESKTOP, "SCRNSAVE.EXE"), INSTALLED)
        self.assertEqual(self.prefix.reg_value(SETTINGS, "Density"), "0x7")

        self.check_saver_runs(INSTALLED)

        # Silent uninstall gives back the saver it replaced (not itself) and keeps settings.
        self.uninstall()
        self.assertEqual(self.prefix.reg_value(DESKTOP, "SCRNSAVE.EXE"), OTHER_SAVER)
        self.assertEqual(self.prefix.reg_value(SETTINGS, "Density"), "0x7")
        self.assertFalse(os.path.exists(self.prefix.unix_path(INSTALLED)))

    def test_uninstall_restores_no_saver_when_there_was_none(self):
        self.prefix.set_saver(None)
        self.install("/CURRENT")
        self.assertEqual(self.prefix.reg_value(DESKTOP, "SCRNSAVE.EXE"), INSTALLED)
        self.uninstall()
        self.assertIsNone(self.prefix.reg_value(DESKTOP, "SCRNSAVE.EXE"))

    def test_uninstall_leaves_a_saver_chosen_after_the_install(self):
        self.install("/CURRENT")
        self.prefix.set_saver(r"C:\windows\system32\chosen.scr")
        self.uninstall()
        self.assertEqual(self.prefix.reg_value(DESKTOP, "SCRNSAVE.EXE"),
                         r"C:\windows\system32\chosen.scr")


    def test_reinstall_cancels_a_delete_that_wininit_ini_holds(self):
        # The 95/98 family keeps the deletes for the next restart in wininit.ini's [Rename]
        # section; only the installed file's goes, every other line stays.
        ini = self.prefix.unix_path(r"C:\windows\wininit.ini")
        kept = ["; kept", "[Rename]", r"NUL=C:\windows\temp\other.tmp",
                r"C:\windows\new.dll=C:\windows\temp\new.dll", "[Other]",
                "NUL=" + INSTALLED]
        with open(ini, "w", newline="") as f:
            f.write("\r\n".join(kept[:2] + ["NUL=" + INSTALLED.upper()] + kept[2:]) + "\r\n")
        self.addCleanup(os.remove, ini)
        self.install()
        with open(ini, newline="") as f:
            self.assertEqual(f.read(), "\r\n".join(kept) + "\r\n")
        self.assertEqual(file_bytes(self.prefix.unix_path(INSTALLED)), shipped_bytes())

    def test_interactive_install_offers_the_current_saver_and_uninstall_asks_for_settings(self):
        self.prefix.wine(["reg", "add", SETTINGS, "/v", "Density", "/t", "REG_DWORD", "/d", "7",
                          "/f"])
        self.addCleanup(self.end_every_program)
        setup = harness.start([], trace=False, size=SIZE, program=INSTALLER,
                              arch=self.prefix.arch)
        self.addCleanup(lambda: setup.poll() is None and setup.kill())
        window = harness.wait_for_window("Glyphrain Screen Saver Setup", timeout=40, size=SIZE)
        self.assertIsNotNone(window, "the installer did not show")
        # Welcome, then the components page, whose offer to make Glyphrain current is ticked.
        press(window, "Return")
        time.sleep(1)
        press(window, "Return")
        self.assertTrue(wait_for(lambda: os.path.exists(self.uninstaller_file())))
        time.sleep(1)
        # The finish page: untick opening the settings (no control panel here), then Finish.
        press(window, "space")
        press(window, "Return")
        code, _, _ = harness.finish(setup, timeout=30)
        self.assertEqual(code, 0)
        self.assertEqual(self.prefix.reg_value(DESKTOP, "SCRNSAVE.EXE"), INSTALLED)

        # Not through pipes: the uninstaller's copy would hold them until it ends.
        self.prefix.wine([self.prefix.uninstaller], capture_output=False,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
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
        self.assertEqual(self.prefix.reg_value(SETTINGS, "Density"), "0x7")
        press(question[0], "y")
        self.assertTrue(wait_for(lambda: self.prefix.reg_values(UNINSTALL) is None))
        self.assertIsNone(self.prefix.reg_values(SETTINGS))
        self.assertEqual(self.prefix.reg_value(DESKTOP, "SCRNSAVE.EXE"), OTHER_SAVER)
        press(page[0], "Return")  # Close
        self.assertTrue(wait_for(lambda: not find_windows("^Glyphrain Screen Saver Uninstall")))


class InstallerOnX64(InstallerRuns, unittest.TestCase):
    """On x64 Windows (a 64-bit prefix, the installer running as the 32-bit program it is): the
    64-bit saver in the native System32, and an upgrade over an older install that had put the
    32-bit saver into SysWOW64."""

    prefix = Prefix("win64")

    def installed_bytes(self):
        return file_bytes(SCR64)

    def setUp(self):
        if not (INSTALLER and SCR64):
            self.skipTest("GLYPHRAIN_INSTALLER or GLYPHRAIN_SCR64 not set")
        self.reset()

    def reset(self):
        self.uninstall()
        for key in (SETTINGS, SETUP):
            self.prefix.wine(["reg", "delete", key, "/f"])
        old = self.prefix.unix_path(OLD_X64_COPY)
        if os.path.exists(old):
            os.remove(old)
        self.prefix.set_saver(OTHER_SAVER)

    def tearDown(self):
        self.uninstall()

    def put_older_install(self, made_current):
        """What an older installer left on x64 Windows: the 32-bit saver in SysWOW64, its
        uninstaller and entry, the user's settings, and, made current by it, the setting naming
        it and the saver it replaced."""
        with open(self.prefix.unix_path(OLD_X64_COPY), "wb") as f:
            f.write(shipped_bytes())
        self.prefix.wine(["reg", "add", SETTINGS, "/v", "Density", "/t", "REG_DWORD", "/d", "7",
                          "/f"])
        if made_current:
            for name, kind, data in (("MadeCurrent", "REG_DWORD", "1"),
                                     ("HadPrevious", "REG_DWORD", "1"),
                                     ("PreviousScreenSaver", "REG_SZ", OTHER_SAVER)):
                self.prefix.wine(["reg", "add", SETUP, "/v", name, "/t", kind, "/d", data, "/f"])
            self.prefix.set_saver(OLD_X64_COPY)

    def test_installs_the_64_bit_saver_into_the_native_system_folder(self):
        self.install("/CURRENT")
        installed = self.prefix.unix_path(INSTALLED)
        self.assertEqual(file_bytes(installed), file_bytes(SCR64))
        self.assertFalse(os.path.exists(self.prefix.unix_path(OLD_X64_COPY)))
        self.assertEqual(self.prefix.reg_value(DESKTOP, "SCRNSAVE.EXE"), INSTALLED)
        self.assertEqual(self.prefix.reg_value(UNINSTALL, "DisplayIcon"), INSTALLED + ",0")
        self.check_saver_runs(INSTALLED)

        self.uninstall()
        self.assertFalse(os.path.exists(installed))
        self.assertEqual(self.prefix.reg_value(DESKTOP, "SCRNSAVE.EXE"), OTHER_SAVER)

    def test_upgrade_moves_the_saver_and_the_setting_that_named_it(self):
        self.put_older_install(made_current=True)
        self.install()
        # The old copy is gone, the setting follows the saver, and what the older installer
        # remembered (the saver it replaced) and the user's settings stay.
        self.assertFalse(os.path.exists(self.prefix.unix_path(OLD_X64_COPY)))
        self.assertEqual(file_bytes(self.prefix.unix_path(INSTALLED)), file_bytes(SCR64))
        self.assertEqual(self.prefix.reg_value(DESKTOP, "SCRNSAVE.EXE"), INSTALLED)
        self.assertEqual(self.prefix.reg_value(SETUP, "PreviousScreenSaver"), OTHER_SAVER)
        self.assertEqual(self.prefix.reg_value(SETTINGS, "Density"), "0x7")

        self.uninstall()
        self.assertFalse(os.path.exists(self.prefix.unix_path(INSTALLED)))
        self.assertEqual(self.prefix.reg_value(DESKTOP, "SCRNSAVE.EXE"), OTHER_SAVER)
        self.assertEqual(self.prefix.reg_value(SETTINGS, "Density"), "0x7")

    def test_uninstall_after_an_upgrade_takes_back_the_setting_it_moved(self):
        # The user had picked the old copy by hand, with no older installer's record: the
        # upgrade, asked to make Glyphrain current or not, moves the setting to the new saver,
        # never remembering the old copy as the saver before; uninstalling then leaves no
        # setting that names a deleted file.
        for switches in ([], ["/CURRENT"]):
            with self.subTest(switches=switches):
                self.reset()
                self.put_older_install(made_current=False)
                self.prefix.set_saver(OLD_X64_COPY)
                self.install(*switches)
                self.assertEqual(self.prefix.reg_value(DESKTOP, "SCRNSAVE.EXE"), INSTALLED)
                self.assertIsNone(self.prefix.reg_value(SETUP, "PreviousScreenSaver"))
                self.assertNotEqual(self.prefix.reg_value(SETUP, "HadPrevious"), "0x1")

                self.uninstall()
                self.assertFalse(os.path.exists(self.prefix.unix_path(INSTALLED)))
                self.assertIsNone(self.prefix.reg_value(DESKTOP, "SCRNSAVE.EXE"))
                self.assertEqual(self.prefix.reg_value(SETTINGS, "Density"), "0x7")


if __name__ == "__main__":
    unittest.main()
