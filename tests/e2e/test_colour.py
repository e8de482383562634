"""The rain's colour and the clock of the real glyphrain.scr under Wine: the stored RainColor
changes the saver's pixels, and ShowClock brings the time with no message stored."""

import subprocess
import time
import unittest

import harness
import screen

TITLE = harness.SAVER_TITLE


def set_dword(name, value):
    code, _ = harness.reg("add", harness.SETTINGS_KEY, "/v", name, "/t", "REG_DWORD", "/d",
                          str(value), "/f")
    assert code == 0, "reg add %s failed" % name


class ColourTest(unittest.TestCase):
    def setUp(self):
        self.saver = None
        harness.reg("delete", harness.SETTINGS_KEY, "/f")  # no message stored

    def tearDown(self):
        if self.saver is not None:
            if self.saver.poll() is None:
                harness.x_tool(["xdotool", "key", "Escape"], check=False)
                try:
                    self.saver.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    self.saver.kill()
                    self.saver.wait()
            self.saver.stdout.close()
            self.saver.stderr.close()
        harness.wait_until(lambda: not harness.x_tool(
            ["xdotool", "search", "--name", "^%s$" % TITLE], check=False).stdout.split(), 20)
        harness.reg("delete", harness.SETTINGS_KEY, "/f")

    def start_saver(self):
        self.saver = harness.start(["/s"], trace=False)
        self.assertIsNotNone(harness.wait_for_window(TITLE, timeout=30), "no saver window")

    def end_saver(self):
        harness.x_tool(["xdotool", "key", "Escape"], check=False)
        self.assertEqual(self.saver.wait(timeout=15), 0)
        self.saver.stdout.close()
        self.saver.stderr.close()
        self.saver = None
        harness.wait_until(lambda: not harness.x_tool(
            ["xdotool", "search", "--name", "^%s$" % TITLE], check=False).stdout.split(), 20)

    def test_a_stored_colour_tints_the_rain(self):
        # 0x00BBGGRR: red 255, green and blue 40, the "red" of the Linux option.
        set_dword("RainColor", 0x002828FF)
        self.start_saver()
        shares = harness.wait_until(
            lambda: (lambda s: s if s[0] > 0.002 else None)(
                screen.hue_shares(harness.screenshot())), 20)
        self.assertIsNotNone(shares, "no red rain on the screen")
        time.sleep(1)
        red, green, blue = screen.hue_shares(harness.screenshot())
        self.assertGreater(red, 0.002)
        self.assertLess(green + blue, red / 50, "other hues in red rain")
        harness.x_tool(["xdotool", "key", "Escape"], check=False)
        self.assertEqual(self.saver.wait(timeout=15), 0)

    def test_the_clock_materialises_with_no_message_stored(self):
        set_dword("MessageSpeed", 500)  # a cycle of 2.5 seconds
        set_dword("FontSize", 30)
        for clock, seconds in ((0, 8), (1, 30)):
            with self.subTest(clock=clock):
                set_dword("ShowClock", clock)
                self.start_saver()
                # A text's worth of highlight cells lit in two pictures 0.4 s apart: the
                # sweeping highlights of the rain alone move on.
                before = set()
                shown = False
                deadline = time.time() + seconds
                while time.time() < deadline and not shown:
                    lit = screen.highlight_cells(harness.screenshot(), 72, 54)
                    shown = len(lit & before) >= 100
                    before = lit
                    time.sleep(0.4)
                self.assertEqual(shown, clock == 1)
                self.end_saver()


if __name__ == "__main__":
    unittest.main()
