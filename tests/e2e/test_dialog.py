"""Configuration mode of the real saver: /c shows the dialog, Escape leaves the registry as it
was, Enter confirms and saves (the later settings too), the preview shows the stored colour, and
every way out ends the process with 0."""

import os
import subprocess
import time
import unittest

import harness

RED = (255, 40, 40)


def pixels_of(shot, box, colour):
    x0, y0, width, height = box
    return sum(1 for y in range(y0, y0 + height) for x in range(x0, x0 + width)
               if harness.pixel(shot, x, y) == colour)


class DialogTest(unittest.TestCase):
    def setUp(self):
        harness.reg("delete", harness.SETTINGS_KEY, "/f")

    def tearDown(self):
        harness.reg("delete", harness.SETTINGS_KEY, "/f")

    def open_dialog(self, args):
        process = harness.start(args, trace=False)
        self.addCleanup(self.stop, process)
        window = harness.wait_for_window(harness.DIALOG_TITLE)
        if window is None:
            self.fail("the configuration dialog did not appear")
        return process, window

    @staticmethod
    def stop(process):
        if process.poll() is None:
            process.kill()
        process.communicate()

    def close_with(self, process, window, key):
        """Presses the key in the dialog until the process ends; returns its exit code."""
        for _ in range(3):
            harness.x_tool(["xdotool", "windowfocus", "--sync", window, "key", key], check=False)
            try:
                process.communicate(timeout=5)
                return process.returncode
            except subprocess.TimeoutExpired:
                continue
        self.fail("the dialog did not end on " + key)

    def test_escape_ends_the_dialog_and_stores_nothing(self):
        for args in (["/c"], ["-C:1234567"], []):  # a handle naming no window still shows it
            with self.subTest(args=args):
                process, window = self.open_dialog(args)
                self.assertEqual(self.close_with(process, window, "Escape"), 0)
                self.assertEqual(harness.stored_settings(), {})

    def test_the_9x_family_gets_the_dialog_through_the_ansi_call(self):
        # Wine reports Windows 98 to this program alone. That family has only a failing stub of
        # the wide call, so the dialog comes from the ANSI one, whose caption is in the ANSI code
        # page (1252 here, which has no Chinese).
        version_key = "HKCU\\Software\\Wine\\AppDefaults\\glyphrain.scr"
        self.assertEqual(harness.reg("add", version_key, "/v", "Version", "/d", "win98", "/f")[0], 0)
        self.addCleanup(harness.reg, "delete", version_key, "/f")
        process = harness.start(["/c"], trace=False)
        self.addCleanup(self.stop, process)
        deadline = time.time() + 20
        window = None
        while window is None and time.time() < deadline:
            found = harness.x_tool(["xdotool", "search", "--name", "^Another Glyphrain Screen Saver v1\\.0 "],
                                   check=False).stdout.split()
            window = found[0].decode() if found else None
            time.sleep(0.1)
        self.assertIsNotNone(window, "the configuration dialog did not appear")
        # The lists of the program's texts are filled there too (through the ANSI calls, so
        # their Chinese shows as the code page's question marks): each shows its selection.
        read = subprocess.run(harness.wine_command() + [os.path.join(harness.BUILD,
                                                                    "dialog_texts.exe"), "read"],
                              capture_output=True, timeout=60)
        self.assertEqual(read.returncode, 0, read.stderr)
        shown = dict(line.split("\t")[0::2] for line in read.stdout.decode().splitlines()[1:])
        self.assertNotEqual(shown.get("1024", ""), "", "the glyph-size list shows nothing")
        self.assertNotEqual(shown.get("1025", ""), "", "the colour list shows nothing")
        process.communicate(timeout=30)  # the reader cancels the dialog
        self.assertEqual(process.returncode, 0)
        self.assertEqual(harness.stored_settings(), {})

    def test_enter_confirms_and_saves_the_dialog_state(self):
        harness.reg("add", harness.SETTINGS_KEY, "/v", "GlyphrainSpeed", "/t", "REG_DWORD", "/d", "7", "/f")
        harness.reg("add", harness.SETTINGS_KEY, "/v", "Messages", "/t", "REG_MULTI_SZ", "/d", r"WORLD\0HELLO", "/f")
        for name, value in (("RainColor", "0x2828ff"), ("GlyphSize", "4"), ("ShowClock", "1"),
                            ("EveryMonitor", "0")):
            harness.reg("add", harness.SETTINGS_KEY, "/v", name, "/t", "REG_DWORD", "/d", value,
                        "/f")
        process, window = self.open_dialog(["/c"])
        # The first message in sorted order is previewed at once, in the stored red on black;
        # the preview is posted, so it may reach the screen a moment after the window.
        box = harness.window_geometry(window)
        deadline = time.time() + 10
        while pixels_of(harness.screenshot(), box, RED) <= 20:
            self.assertLess(time.time(), deadline, "no preview in the dialog")
            time.sleep(0.2)
        if harness.BUILD:
            subprocess.run(["xwd", "-id", window, "-silent", "-out",
                            os.path.join(harness.BUILD, "dialog.xwd")], env=harness.wine_env())
        self.assertEqual(self.close_with(process, window, "Return"), 0)
        values = harness.stored_settings()
        self.assertEqual(values["GlyphrainSpeed"], ("REG_DWORD", "0x7"))
        self.assertEqual(values["MessageSpeed"], ("REG_DWORD", "0x96"))
        self.assertEqual(values["Density"], ("REG_DWORD", "0x20"))
        self.assertEqual(values["FontSize"], ("REG_DWORD", "0xc"))
        self.assertEqual(values["FontBold"], ("REG_DWORD", "0x1"))
        self.assertEqual(values["Preview"], ("REG_DWORD", "0x1"))
        self.assertEqual(values["Randomize"], ("REG_DWORD", "0x0"))
        self.assertEqual(values["FontName"], ("REG_SZ", "MS Sans Serif"))
        # The later settings as the dialog opened on them.
        self.assertEqual(values["RainColor"], ("REG_DWORD", "0x2828ff"))
        self.assertEqual(values["GlyphSize"], ("REG_DWORD", "0x4"))
        self.assertEqual(values["ShowClock"], ("REG_DWORD", "0x1"))
        self.assertEqual(values["EveryMonitor"], ("REG_DWORD", "0x0"))
        # The list's sorted order is what OK stores.
        self.assertEqual(values["Messages"], ("REG_MULTI_SZ", r"HELLO\0WORLD"))


if __name__ == "__main__":
    unittest.main()
