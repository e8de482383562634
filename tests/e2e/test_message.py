"""A message stored for the saver materialises on the real screen in its text's shape."""

import os
import subprocess
import time
import unittest

import harness
import screen

KEY = harness.SETTINGS_KEY
MASK_TOOL = os.path.join(harness.BUILD, "message_mask.exe")
COLUMNS, ROWS = 72, 54


def expected_mask(text, points):
    """The cells the rasterizer marks as ink for this text on this system."""
    cmd = harness.wine_command() + [MASK_TOOL, text, str(points), str(COLUMNS), str(ROWS)]
    out = subprocess.run(cmd, capture_output=True, timeout=60, check=True).stdout.decode()
    lines = out.split()
    return {(c, r) for r, line in enumerate(lines) for c, mark in enumerate(line) if mark == "#"}


# Where the message field's text shows, relative to the dialog's window.
MESSAGE_FIELD = (236, 56, 230, 16)


def dark_pixels(shot, origin, box):
    """How many pixels of the box (x, y, width, height from origin) are dark: text."""
    x0, y0 = origin[0] + box[0], origin[1] + box[1]
    return sum(1 for y in range(y0, y0 + box[3]) for x in range(x0, x0 + box[2])
               if max(harness.pixel(shot, x, y)) < 100)


class MessageTest(unittest.TestCase):
    def setUp(self):
        harness.reg("delete", KEY, "/f")
        # The fastest cycle, a large bold text: the message shows within a few seconds.
        harness.reg("add", KEY, "/v", "MessageSpeed", "/t", "REG_DWORD", "/d", "500", "/f")
        harness.reg("add", KEY, "/v", "FontSize", "/t", "REG_DWORD", "/d", "30", "/f")

    def tearDown(self):
        harness.reg("delete", KEY, "/f")

    def assert_message_shows(self, text, points):
        """Runs the saver until a picture shows the message in the shape of its mask."""
        mask = expected_mask(text, points)
        self.assertGreater(len(mask), 100, "the text gave too few ink cells to show a shape")
        saver = harness.start(["/s"], trace=False)
        best = (0.0, 1.0)
        try:
            self.assertIsNotNone(harness.wait_for_window(harness.SAVER_TITLE, timeout=30), "no saver window")
            deadline = time.time() + 40
            while time.time() < deadline:
                lit = screen.highlight_cells(harness.screenshot(), COLUMNS, ROWS)
                inside, outside = screen.shape_shares(lit, mask, COLUMNS, ROWS)
                if inside > best[0]:
                    best = (inside, outside)
                if screen.shows_shape(inside, outside):
                    break
            else:
                self.fail("no picture showed the message; best share inside %.2f, outside %.2f"
                          % best)
            self.assertIsNone(saver.poll(), "the saver ended by itself")
        finally:
            harness.x_tool(["xdotool", "key", "Escape"], check=False)
            try:
                code = saver.wait(timeout=15)
            except subprocess.TimeoutExpired:
                saver.kill()
                code = saver.wait()
            saver.stdout.close()
            saver.stderr.close()
        self.assertEqual(code, 0)

    def test_stored_message_materialises_in_its_shape(self):
        harness.reg("add", KEY, "/v", "Messages", "/t", "REG_MULTI_SZ", "/d", "HI", "/f")
        self.assert_message_shows("HI", 30)

    def test_message_added_in_the_dialog_shows_in_the_next_run(self):
        dialog = harness.start(["/c"], trace=False)
        try:
            window = harness.wait_for_window(harness.DIALOG_TITLE, timeout=30)
            self.assertIsNotNone(window, "the configuration dialog did not appear")
            # Into the message field, as a user would: click it, type, Add (Alt+A), then OK. The
            # window may show before it takes input, so the typing is repeated until the field
            # shows text.
            for _ in range(5):
                harness.x_tool(["xdotool", "windowfocus", "--sync", window], check=False)
                harness.x_tool(["xdotool", "mousemove", "--window", window, "300", "65",
                                "click", "1"])
                harness.x_tool(["xdotool", "key", "ctrl+a", "BackSpace"])
                harness.x_tool(["xdotool", "type", "--delay", "50", "OK"])
                time.sleep(0.3)
                if dark_pixels(harness.screenshot(), harness.window_geometry(window)[:2], MESSAGE_FIELD) > 10:
                    break
            else:
                self.fail("the message field never took the typed text")
            harness.x_tool(["xdotool", "key", "alt+a"])
            time.sleep(0.3)
            harness.x_tool(["xdotool", "key", "Return"])
            dialog.wait(timeout=20)
        finally:
            if dialog.poll() is None:
                dialog.kill()
            dialog.communicate()
        self.assertEqual(dialog.returncode, 0)
        self.assertEqual(harness.stored_settings()["Messages"], ("REG_MULTI_SZ", "OK"))
        self.assert_message_shows("OK", 30)


if __name__ == "__main__":
    unittest.main()
