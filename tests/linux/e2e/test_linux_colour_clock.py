"""The rain's colour and the clock on the real glyphrain: -color red draws red rain on the root
window, a stored RainColor is the same value, and -clock shows the current time materialising
within one message cycle with no message stored."""

import datetime
import locale
import time
import unittest

import linux_harness as h

COLUMNS, ROWS = 72, 54


class ColourClockTest(unittest.TestCase):
    def setUp(self):
        self.display = h.Display(1024, 768)
        self.addCleanup(self.display.close)

    def rain_hues(self, args):
        saver = self.display.start(args)
        self.addCleanup(lambda: saver.poll() is None and h.finish(saver, 0))
        shares = (0.0, 0.0, 0.0)
        deadline = time.time() + 20
        while time.time() < deadline and max(shares) < 0.02:
            time.sleep(0.3)
            shares = h.screen.hue_shares(self.display.picture())
        self.assertEqual(h.terminate(saver), 0)
        return shares

    def test_red_rain_by_option_and_blue_by_setting(self):
        red, green, blue = self.rain_hues(["-root", "-color", "red"])
        self.assertGreaterEqual(red, 0.02, "no red rain")
        self.assertLess(green + blue, red / 50, "other hues in red rain")
        # A display of its own: the root window keeps the red run's pixels.
        self.display = h.Display(1024, 768)
        self.addCleanup(self.display.close)
        self.display.write_settings(['"RainColor"=dword:00ff7828'])  # #2878FF, as "blue"
        red, green, blue = self.rain_hues(["-root"])
        self.assertGreaterEqual(blue, 0.02, "no blue rain from the stored RainColor")
        self.assertLess(red + green, blue / 50)

    def test_a_bad_colour_is_refused_in_the_users_language(self):
        done = self.display.run(["-root", "-color", "teal"])
        self.assertEqual(done.returncode, 2)
        self.assertIn(b"not 'teal'", done.stderr)
        german = self.display.run(["-color", "#12"], env=h.in_locale({}, "de_DE.UTF-8"))
        self.assertEqual(german.returncode, 2)
        self.assertIn("braucht green, blue".encode(), german.stderr)
        self.assertIn("»#12«".encode(), german.stderr)

    def test_the_clock_materialises_with_no_message_stored(self):
        # The fastest cycle (50 frames of 10 ms) and a large text.
        self.display.write_settings(['"MessageSpeed"=dword:000001f4', '"FontSize"=dword:0000001e'])
        locale.setlocale(locale.LC_TIME, h.ENGLISH)  # the locale the display's programs run in
        now = datetime.datetime.now()
        masks = [h.expected_mask(self.display, (now + datetime.timedelta(minutes=m)).strftime(
            "%I:%M %p"), 30, COLUMNS, ROWS) for m in (0, 1)]
        for mask in masks:
            self.assertGreater(len(mask), 100, "the time gave too few ink cells")
        saver = self.display.start(["-clock", "-speed", "1"])
        self.addCleanup(lambda: saver.poll() is None and h.finish(saver, 0))
        self.assertIsNotNone(self.display.saver_window(), "no saver window")
        best = (0.0, 1.0)
        deadline = time.time() + 40
        while time.time() < deadline:
            lit = h.highlight_cells(self.display.screenshot(), COLUMNS, ROWS)
            for mask in masks:
                inside, outside = h.screen.shape_shares(lit, mask, COLUMNS, ROWS)
                best = max(best, (inside, outside))
                if h.screen.shows_shape(inside, outside):
                    break
            else:
                continue
            break
        else:
            self.fail("no picture showed the time; best share inside %.2f, outside %.2f" % best)
        self.display.xdotool("key", "Escape")
        self.assertEqual(h.finish(saver), 0)


if __name__ == "__main__":
    unittest.main()
