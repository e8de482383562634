"""A stored message materialises on the real screen in the shape its text rasterizes to."""

import time
import unittest

import linux_harness as h

COLUMNS, ROWS = 72, 54


class MessageTest(unittest.TestCase):
    def setUp(self):
        self.display = h.Display(1024, 768)
        self.addCleanup(self.display.close)

    def test_stored_message_materialises_in_its_shape(self):
        # The fastest cycle and a large text: the message shows within a few seconds.
        self.assert_materialises("HI", "HI", 30)

    def test_overlong_non_latin_message_is_cut_on_a_whole_character(self):
        # 64 letters, 126 bytes of UTF-8: the slot keeps the first 63 letters, whole, and the
        # saver draws them as the letters they are.
        stored = "AB" + "\u0416" * 62
        self.assert_materialises(stored, stored[:-1], 16)

    def assert_materialises(self, stored, shown, points):
        data = "".join("%02x" % b for b in (stored + "\0\0").encode("utf-16-le"))
        self.display.write_settings(['"MessageSpeed"=dword:000001f4',
                                     '"FontSize"=dword:%08x' % points,
                                     '"Messages"=hex(7):' + ",".join(
                                         data[i:i + 2] for i in range(0, len(data), 2))])
        mask = h.expected_mask(self.display, shown, points, COLUMNS, ROWS)
        self.assertGreater(len(mask), 100, "the text gave too few ink cells to show a shape")
        saver = self.display.start()
        self.addCleanup(lambda: saver.poll() is None and h.finish(saver, 0))
        self.assertIsNotNone(self.display.saver_window(), "no saver window")
        best = (0.0, 1.0)
        deadline = time.time() + 40
        while time.time() < deadline:
            lit = h.highlight_cells(self.display.screenshot(), COLUMNS, ROWS)
            inside, outside = h.screen.shape_shares(lit, mask, COLUMNS, ROWS)
            best = max(best, (inside, outside))
            if h.screen.shows_shape(inside, outside):
                break
        else:
            self.fail("no picture showed the message; best share inside %.2f, outside %.2f" % best)
        self.display.xdotool("key", "Escape")
        self.assertEqual(h.finish(saver), 0)


if __name__ == "__main__":
    unittest.main()
