"""The real glyphrain started as a user starts it: full screen in its own window."""

import time
import unittest

import linux_harness as h

COLUMNS, ROWS = 72, 54  # a 1024 x 768 screen: maxColumns 73 and maxRows 55, less one each


class StandaloneTest(unittest.TestCase):
    def setUp(self):
        self.display = h.Display(1024, 768)
        self.addCleanup(self.display.close)

    def start_saver(self, args=()):
        saver = self.display.start(args)
        self.addCleanup(lambda: saver.poll() is None and h.finish(saver, 0))
        self.assertIsNotNone(self.display.saver_window(), "no saver window")
        time.sleep(0.3)  # the grabs are in place
        return saver

    def test_rain_fills_exactly_72_by_54_cells_of_sheet_blocks(self):
        saver = self.start_saver()
        blocks = h.sheet_blocks()
        black = bytes(h.CELL * h.CELL * 3)
        columns_seen, rows_seen = set(), set()
        deadline = time.time() + 20
        while time.time() < deadline:
            shot = self.display.screenshot()
            self.assertTrue(h.region_is_black(shot, COLUMNS * h.CELL, 0, 1024, 768),
                            "the strip right of column 71 is not black")
            self.assertTrue(h.region_is_black(shot, 0, ROWS * h.CELL, 1024, 768),
                            "the strip below row 53 is not black")
            for c in range(COLUMNS):
                for r in range(ROWS):
                    picture = h.cell(shot, c, r)
                    if picture != black:
                        self.assertIn(picture, blocks, "cell %d,%d is no sheet block" % (c, r))
                        columns_seen.add(c)
                        rows_seen.add(r)
            if COLUMNS - 1 in columns_seen and ROWS - 1 in rows_seen and len(columns_seen) > 60:
                break
            time.sleep(0.5)
        self.assertIn(COLUMNS - 1, columns_seen)
        self.assertIn(ROWS - 1, rows_seen)
        self.assertGreater(len(columns_seen), 60)
        self.display.xdotool("key", "space")
        self.assertEqual(h.finish(saver), 0)

    def test_key_click_and_four_pixels_of_movement_end_it_three_do_not(self):
        cases = [
            ("a key", [["xdotool", "key", "a"]]),
            ("a click", [["xdotool", "click", "1"]]),
            ("a right click", [["xdotool", "click", "3"]]),
            ("4 pixels", [["xdotool", "mousemove", "503", "402"]]),
        ]
        for what, actions in cases:
            with self.subTest(what):
                self.display.xdotool("mousemove", "500", "400")
                saver = self.start_saver()
                # The first movement records where the cursor stands; 3 pixels from there stay.
                self.display.xdotool("mousemove", "501", "400")
                time.sleep(0.3)
                self.display.xdotool("mousemove", "502", "402")
                self.display.xdotool("click", "4")  # the wheel ends nothing
                self.assertTrue(h.alive_after(saver, 1.0), "ended before " + what)
                for action in actions:
                    self.display.command(action)
                code = h.finish(saver, 5)
                self.assertEqual(code, 0, what)
                self.assertIsNone(self.display.saver_window(timeout=0.5), "window left")

    def test_the_saver_maps_no_toolkit_and_no_font_before_a_message(self):
        # The settings dialog is another executable; fonts load when a message is laid out.
        saver = self.start_saver()
        with open("/proc/%d/maps" % saver.pid) as f:
            files = {line.split()[-1] for line in f if "/" in line}
        for path in files:
            name = path.rsplit("/", 1)[-1]
            self.assertFalse(name.startswith(("libgtk-", "libgdk-", "libgdk_pixbuf-", "libatk-")),
                             path)
            self.assertNotIn("/fontconfig/", path)  # its caches
            self.assertFalse(name.endswith((".ttf", ".otf", ".pfb", ".pcf.gz")), path)
        self.display.tool(["xdotool", "key", "space"])
        self.assertEqual(h.finish(saver), 0)

    def test_a_second_start_exits_at_once_and_nothing_goes_to_stderr(self):
        saver = self.start_saver()
        for args in ([], ["/s"], ["/c"], ["/p", "0"]):
            started = time.time()
            second = self.display.run(args, timeout=10)
            self.assertEqual(second.returncode, 0, args)
            self.assertLess(time.time() - started, 3, args)
            self.assertEqual(second.stdout + second.stderr, b"", args)
        self.assertIsNone(saver.poll(), "the first saver ended")
        self.display.xdotool("key", "Escape")
        out, err = saver.communicate(timeout=10)
        self.assertEqual(saver.returncode, 0)
        self.assertEqual(out + err, b"")  # the trace goes to the system log only

    def test_sigterm_ends_the_standalone_saver_with_0(self):
        saver = self.start_saver()
        self.assertEqual(h.terminate(saver), 0)
        self.assertIsNone(self.display.saver_window(timeout=0.5))


if __name__ == "__main__":
    unittest.main()
