"""Saver mode of the real glyphrain.scr, started as the system starts it (/s) on the 1024x768
display: what it draws, what ends it and what does not."""

import subprocess
import time
import unittest

import harness
import screen

TITLE = harness.SAVER_TITLE
VERSION_KEY = "HKCU\\Software\\Wine\\AppDefaults\\glyphrain.scr"
# 72 x 54 cells of 14 pixels: the rain ends here, the rest of the 1024 x 768 screen stays black.
RAIN_RIGHT = 72 * 14
RAIN_BOTTOM = 54 * 14


_pointer_keeper = None


def setUpModule():
    # Xvfb resets itself, pointer position included, whenever its last client leaves; one idle
    # client keeps a pointer placed before the saver starts where it was put.
    global _pointer_keeper
    _pointer_keeper = subprocess.Popen(["xdotool", "sleep", "3600"], env=harness.wine_env())


def tearDownModule():
    _pointer_keeper.kill()
    _pointer_keeper.wait()


def xdotool(*args):
    return harness.x_tool(["xdotool"] + [str(a) for a in args], check=False)


def pointer():
    """The X pointer's position as (x, y)."""
    out = xdotool("getmouselocation", "--shell").stdout.decode()
    fields = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(fields["X"]), int(fields["Y"])


def wait_exit(process, timeout):
    """The exit code once the process has ended, or None if it still runs after timeout."""
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    return process.returncode


wait_until = harness.wait_until
lit_extent = harness.lit_extent


class SaverTest(unittest.TestCase):
    def setUp(self):
        self.saver = None

    def tearDown(self):
        if self.saver is not None and self.saver.poll() is None:
            xdotool("key", "Escape")
            if wait_exit(self.saver, 10) is None:
                self.saver.kill()
                self.saver.wait()
        # The next start must not meet this saver's window.
        wait_until(lambda: not xdotool("search", "--name", "^%s$" % TITLE).stdout.split(), 20)
        if self.saver is not None:
            self.saver.stdout.close()
            self.saver.stderr.close()

    def start_saver(self):
        """Starts the saver and waits until it draws rain, so its loop runs."""
        self.saver = harness.start(["/s"], trace=False)
        self.assertIsNotNone(harness.wait_for_window(TITLE, timeout=30), "no saver window")
        def rain():
            shot = harness.screenshot()
            return shot if screen.green_share(shot) > 0.002 else None

        shot = wait_until(rain, 20)
        self.assertIsNotNone(shot, "no rain on the screen")
        self.assertIsNone(self.saver.poll(), "the saver ended by itself")
        return shot

    def assert_keeps_running(self, seconds=1.5):
        self.assertIsNone(wait_exit(self.saver, seconds), "the saver ended")

    def assert_ends_with_zero(self):
        self.assertEqual(wait_exit(self.saver, 15), 0)

    def test_rain_fills_72_by_54_cells_changes_and_a_key_ends_it(self):
        shot = self.start_saver()
        # Wait until the rain has reached the last visible column and row; throughout, the 16
        # pixels at the right and the 12 at the bottom stay black.
        def extent():
            current = lit_extent(harness.screenshot())
            self.assertLessEqual(current[0], RAIN_RIGHT)
            self.assertLessEqual(current[1], RAIN_BOTTOM)
            return current if current[0] > RAIN_RIGHT - 14 and current[1] > RAIN_BOTTOM - 14 else None

        self.assertIsNotNone(wait_until(extent, 30, step=0.3),
                             "the rain never reached column 71 and row 53")
        self.assertIsNotNone(wait_until(lambda: harness.screenshot()[2] != shot[2], 5),
                             "the picture does not change")
        xdotool("key", "a")
        self.assert_ends_with_zero()

    def test_every_cell_shows_a_block_of_the_real_sheet_or_black(self):
        blocks = screen.sheet_blocks()
        self.assertEqual(len(blocks), 130)
        black = bytes(14 * 14 * 3)
        self.start_saver()
        time.sleep(2)
        shot = harness.screenshot()
        glyphs = 0
        for row in range(RAIN_BOTTOM // 14):
            for column in range(RAIN_RIGHT // 14):
                block = screen.cell(shot, column, row)
                if block != black:
                    self.assertIn(block, blocks, "cell (%d, %d)" % (column, row))
                    glyphs += 1
        self.assertGreater(glyphs, 200)

    def test_movement_of_three_pixels_keeps_it_four_end_it(self):
        self.start_saver()
        for dx, dy in ((1, 0), (1, 0), (0, 1)):  # 3 in total, in small steps
            xdotool("mousemove_relative", "--", dx, dy)
            self.assert_keeps_running(0.7)
        xdotool("mousemove_relative", "--", -2, 0)  # back towards the start: 1 in total
        self.assert_keeps_running(0.7)
        xdotool("mousemove_relative", "--", 0, 3)  # 4 from where it was first seen
        self.assert_ends_with_zero()

    def test_the_first_movement_ends_it(self):
        # The start position is where the cursor stood when the window appeared, so the very
        # first movement counts, whether or not the system sent a move of its own before it.
        for run in range(3):
            with self.subTest(run=run):
                self.start_saver()
                xdotool("mousemove_relative", "--", 100, 50)
                self.assert_ends_with_zero()
                self.tearDown()

    def test_a_click_ends_it_and_nudges_the_cursor(self):
        cases = (
            ((10, 10), (11, 9)),
            ((1023, 767), (1022, 766)),  # the bottom-right corner refuses the first move
            ((1023, 300), (1023, 299)),  # the right edge keeps x + 1, limited to the screen
        )
        for at, ends in cases:
            with self.subTest(at=at):
                xdotool("mousemove", *at)
                self.assertTrue(wait_until(lambda: pointer() == at, 5))
                self.start_saver()
                xdotool("click", 1)
                self.assert_ends_with_zero()
                self.assertEqual(pointer(), ends)
                self.tearDown()

    def test_right_and_middle_buttons_end_it(self):
        for button in (3, 2):
            with self.subTest(button=button):
                self.start_saver()
                xdotool("click", button)
                self.assert_ends_with_zero()
                self.tearDown()

    def test_second_start_while_it_runs_exits_at_once(self):
        self.start_saver()
        code, pieces = harness.run(["/s"], timeout=30)
        self.assertEqual(code, 0)
        self.assertEqual(pieces, [])
        self.assertIsNone(self.saver.poll(), "the first saver goes on")
        xdotool("key", "space")
        self.assert_ends_with_zero()

    def test_without_a_password_library_the_9x_family_refuses_to_close(self):
        # Wine reports Windows 98 to this program alone; it ships no PASSWORD.CPL.
        self.assertEqual(harness.reg("add", VERSION_KEY, "/v", "Version", "/d", "win98", "/f")[0], 0)
        try:
            self.start_saver()
            xdotool("key", "a")
            self.assert_keeps_running(2)
            xdotool("click", 1)
            xdotool("mousemove_relative", "--", 40, 40)
            self.assert_keeps_running(2)
            before = harness.screenshot()[2]
            self.assertIsNotNone(wait_until(lambda: harness.screenshot()[2] != before, 5),
                                 "the refused saver stopped drawing")
        finally:
            harness.reg("delete", VERSION_KEY, "/f")
            if self.saver is not None and self.saver.poll() is None:
                self.saver.kill()  # no key can end it now
                self.saver.wait()


if __name__ == "__main__":
    unittest.main()
