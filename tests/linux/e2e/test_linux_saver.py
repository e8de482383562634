"""The real glyphrain started as a user starts it: full screen in its own window."""

import os
import signal
import subprocess
import time
import unittest

import linux_harness as h

COLUMNS, ROWS = 72, 54  # a 1024 x 768 screen: maxColumns 73 and maxRows 55, less one each
SELECTION = "_GLYPHRAIN_SAVER_S0"  # the standalone saver's claim on screen 0


def saver_windows(display):
    return display.xdotool("search", "--name", "^%s$" % h.SAVER_TITLE, check=False).split()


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

    def lit_residues(self, want, args=()):
        """The column remainders mod 28 of the running saver's rain, once want are among them or
        after 20 s; the saver is ended by a key."""
        saver = self.start_saver(args)
        lit = set()
        deadline = time.time() + 20
        while time.time() < deadline and not want <= lit:
            lit |= h.screen.lit_column_residues(self.display.screenshot(), 28)
            time.sleep(0.5)
        self.display.xdotool("key", "space")
        self.assertEqual(h.finish(saver), 0)
        return lit

    def test_xft_dpi_192_gives_cells_of_28_pixels_unless_the_size_is_fixed(self):
        self.display.command(["xrdb", "-merge", "-"], input=b"Xft.dpi: 192\n")
        # Cells of 28: their two-pixel black edges stay black, their middles are lit.
        lit = self.lit_residues(set(range(2, 26)))
        self.assertTrue(set(range(12, 16)) <= lit, sorted(lit))
        self.assertEqual(lit & {0, 1, 26, 27}, set(), sorted(lit))
        # A fixed size of 1 stands over the desktop's scale: cells of 14 leave no edge.
        self.assertEqual(self.lit_residues(set(range(28)), ["-glyph-size", "1"]), set(range(28)))

    def test_key_click_and_four_pixels_of_movement_end_it_three_do_not(self):
        cases = [
            ("a key", [["xdotool", "key", "a"]]),
            ("a click", [["xdotool", "click", "1"]]),
            ("a right click", [["xdotool", "click", "3"]]),
            ("4 pixels", [["xdotool", "mousemove", "502", "402"]]),
        ]
        for what, actions in cases:
            with self.subTest(what):
                self.display.xdotool("mousemove", "500", "400")
                saver = self.start_saver()
                # Where the cursor stood as the saver appeared is the start, so the first
                # movement counts; 3 pixels from there stay.
                self.display.xdotool("mousemove", "501", "400")
                time.sleep(0.3)
                self.display.xdotool("mousemove", "502", "401")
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
        self.display.xdotool("key", "space")
        self.assertEqual(h.finish(saver), 0)

    def test_a_second_start_exits_at_once_and_nothing_goes_to_stderr(self):
        self.assertEqual(self.display.command([h.PROBE, "ask", SELECTION]).stdout, b"none\n")
        saver = self.start_saver()
        # The claim on the screen answers a client that asks for its contents at once.
        self.assertEqual(self.display.command([h.PROBE, "ask", SELECTION]).stdout, b"refused\n")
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

    def test_a_fifo_as_the_settings_file_is_not_waited_on(self):
        folder = os.path.join(self.display.config, "glyphrain")
        os.makedirs(folder)
        os.mkfifo(os.path.join(folder, "settings.reg"))
        saver = self.start_saver()
        self.assertEqual(h.terminate(saver), 0)

    def test_input_held_by_another_client_leaves_the_screen_uncovered_and_exits_1(self):
        for what in ("keyboard", "pointer", "both"):
            with self.subTest(what):
                holder = h.GrabHolder(self.display, what)
                self.addCleanup(holder.close)
                started = time.time()
                saver = self.display.start()
                # While it waits for the input, nothing covers the screen.
                time.sleep(0.5)
                self.assertEqual(saver_windows(self.display), [], "a window while waiting")
                out, err = saver.communicate(timeout=10)
                self.assertEqual(saver.returncode, 1, err)
                self.assertGreater(time.time() - started, 0.9, "gave up before a second")
                self.assertIn(b"glyphrain: cannot grab the", err)
                self.assertEqual(out, b"")
                self.assertEqual(saver_windows(self.display), [])
                holder.close()

    def test_an_end_signal_while_it_waits_for_the_input_ends_it_with_0(self):
        holder = h.GrabHolder(self.display, "both")
        self.addCleanup(holder.close)
        saver = self.display.start()
        time.sleep(0.3)
        started = time.time()
        saver.send_signal(signal.SIGTERM)
        self.assertEqual(saver.communicate(timeout=5), (b"", b""))
        self.assertEqual(saver.returncode, 0)
        self.assertLess(time.time() - started, 0.5, "the wait went on")

    def test_a_grab_let_go_within_the_second_is_waited_for(self):
        holder = h.GrabHolder(self.display, "both")
        self.addCleanup(holder.close)
        saver = self.display.start()
        self.addCleanup(lambda: saver.poll() is None and h.finish(saver, 0))
        time.sleep(0.4)
        holder.command("release")
        self.assertIsNotNone(self.display.saver_window(), "no saver window")
        self.display.xdotool("key", "a")
        self.assertEqual(h.finish(saver, 5), 0)

    def test_of_two_simultaneous_starts_one_runs_and_one_movement_ends_it(self):
        for attempt in range(20):
            with self.subTest(attempt=attempt):
                self.display.xdotool("mousemove", "500", "400")
                pair = [self.display.start(), self.display.start()]
                for saver in pair:
                    self.addCleanup(lambda s=saver: s.poll() is None and h.finish(s, 0))
                deadline = time.time() + 5
                while time.time() < deadline and all(s.poll() is None for s in pair):
                    time.sleep(0.02)
                ended = [s for s in pair if s.poll() is not None]
                self.assertEqual(len(ended), 1, "both run, or both ended")
                self.assertEqual(ended[0].returncode, 0)
                self.assertEqual(ended[0].communicate(), (b"", b""))
                survivor = next(s for s in pair if s.poll() is None)
                self.assertIsNotNone(self.display.saver_window(), "no saver window")
                self.assertEqual(len(saver_windows(self.display)), 1)
                time.sleep(0.2)
                self.display.xdotool("mousemove", "501", "400")
                time.sleep(0.2)
                self.display.xdotool("mousemove", "600", "500")
                self.assertEqual(h.finish(survivor, 5), 0)
                self.assertEqual(saver_windows(self.display), [])


def reaches_its_own_code(process):
    """Reads the loader's trace until the loader hands over to the program's own code."""
    for line in process.stderr:
        if b"transferring control" in line:
            return True
    return False


class EarlySignalTest(unittest.TestCase):
    def test_an_end_signal_in_the_first_milliseconds_ends_it_with_0(self):
        display = h.Display(640, 480)
        self.addCleanup(display.close)
        # A signal that comes while the dynamic loader still works kills any program; from the
        # program's first instruction on, it must end saver mode with 0.
        env = dict(display.env, LD_DEBUG="files")
        for args in ([], ["-root"]):
            for sig in (signal.SIGTERM, signal.SIGINT):
                for delay in (0, 0.001, 0.002, 0.004, 0.008, 0.016):
                    with self.subTest(args=args, signal=sig.name, delay=delay):
                        saver = subprocess.Popen([h.GLYPHRAIN] + args, env=env,
                                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                        self.assertTrue(reaches_its_own_code(saver))
                        time.sleep(delay)
                        saver.send_signal(sig)
                        saver.communicate(timeout=10)
                        self.assertEqual(saver.returncode, 0)
                        self.assertEqual(saver_windows(display), [])


if __name__ == "__main__":
    unittest.main()
