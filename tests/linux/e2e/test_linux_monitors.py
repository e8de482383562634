"""The real glyphrain on an X screen of two monitors (RandR monitors on one Xvfb screen): each
monitor a screen of its own, one saver for input and ending."""

import ctypes
import os
import signal
import subprocess
import time
import unittest

import linux_harness as h

# Side by side, neither a multiple of 14 cells in either direction.
LEFT = (0, 0, 1000, 760)
RIGHT = (1000, 0, 890, 900)
SCREEN = (1890, 900)


def grid(monitor):
    """The visible columns and rows of a screen of the monitor's size: maxColumns - 1 and
    maxRows - 1."""
    _, _, width, height = monitor
    return width // h.CELL - 1, height // h.CELL


def add_monitor(display, name, monitor, output="none"):
    x, y, width, height = monitor
    display.tool(["xrandr", "--setmonitor", name, "%d/300x%d/200+%d+%d" % (width, height, x, y),
                  output])


def set_monitors(display, monitors):
    """Makes the screen's monitors these; the first takes the screen's output."""
    for i, monitor in enumerate(monitors):
        add_monitor(display, "M%d" % i, monitor, "screen" if i == 0 else "none")
    listed = display.tool(["xrandr", "--listmonitors"]).stdout.decode()
    assert listed.startswith("Monitors: %d" % len(monitors)), listed


def crop(shot, monitor):
    """The monitor's part of a screenshot, as a screenshot of its own."""
    width, _, rgb = shot
    x0, y0, w, hh = monitor
    return w, hh, b"".join(rgb[((y0 + y) * width + x0) * 3:((y0 + y) * width + x0 + w) * 3]
                           for y in range(hh))


class _CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def cursor_is_invisible(display):
    """True when the cursor shown where the pointer stands has no pixel at all."""
    xlib, xfixes = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXfixes.so.3")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    connection = xlib.XOpenDisplay(display.env["DISPLAY"].encode())
    try:
        image = xfixes.XFixesGetCursorImage(connection)
        shown = image.contents
        invisible = not any(shown.pixels[i] >> 24 for i in range(shown.width * shown.height))
        xlib.XFree(image)
        return invisible
    finally:
        xlib.XCloseDisplay(connection)


def children(pid):
    """The processes whose parent is pid."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == pid:
                found.append(int(entry))
    return found


def gone(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


class MonitorsTest(unittest.TestCase):
    def setUp(self):
        self.display = h.Display(*SCREEN)
        self.addCleanup(self.display.close)
        set_monitors(self.display, [LEFT, RIGHT])

    def start_saver(self, runs=1):
        saver = self.display.start()
        self.addCleanup(lambda: saver.poll() is None and h.finish(saver, 0))
        self.assertIsNotNone(self.display.saver_window(), "no saver window")
        deadline = time.time() + 10
        while len(children(saver.pid)) < runs and time.time() < deadline:
            time.sleep(0.1)
        self.assertEqual(len(children(saver.pid)), runs, "one run per other monitor")
        time.sleep(0.5)  # the grabs are in place and the runs draw
        return saver

    def assert_all_end(self, saver, runs):
        self.assertEqual(h.finish(saver, 10), 0)
        for pid in runs:
            self.assertTrue(gone(pid), "a monitor's run was left running")
        self.assertIsNone(self.display.saver_window(timeout=0.5), "a window was left")

    def test_each_monitor_has_its_own_grid_and_black_strips(self):
        saver = self.start_saver()
        blocks = h.sheet_blocks()
        black = bytes(h.CELL * h.CELL * 3)
        seen = {LEFT: set(), RIGHT: set()}
        deadline = time.time() + 25
        while time.time() < deadline:
            shot = self.display.screenshot()
            for monitor in (LEFT, RIGHT):
                part = crop(shot, monitor)
                columns, rows = grid(monitor)
                _, _, width, height = monitor
                self.assertTrue(h.region_is_black(part, columns * h.CELL, 0, width, height),
                                "the strip right of the grid of %r is not black" % (monitor,))
                self.assertTrue(h.region_is_black(part, 0, rows * h.CELL, width, height),
                                "the strip below the grid of %r is not black" % (monitor,))
                # Cells of the monitor's own grid, from its own corner, hold whole sheet blocks.
                for c in range(columns):
                    for r in range(rows):
                        picture = h.cell(part, c, r)
                        if picture != black:
                            self.assertIn(picture, blocks, "cell %d,%d of %r" % (c, r, monitor))
                            seen[monitor].add((c, r))
            if all(any(c == grid(m)[0] - 1 for c, _ in seen[m]) and
                   any(r == grid(m)[1] - 1 for _, r in seen[m]) for m in seen):
                break
            time.sleep(0.5)
        for monitor in (LEFT, RIGHT):
            columns, rows = grid(monitor)
            self.assertIn(columns - 1, {c for c, _ in seen[monitor]},
                          "last column of %r" % (monitor,))
            self.assertIn(rows - 1, {r for _, r in seen[monitor]}, "last row of %r" % (monitor,))
        self.display.tool(["xdotool", "key", "space"])
        self.assertEqual(h.finish(saver), 0)

    def test_a_stored_message_is_centred_on_each_monitor(self):
        self.display.write_settings(['"MessageSpeed"=dword:000001f4', '"FontSize"=dword:0000001e',
                                     '"Messages"=hex(7):48,00,49,00,00,00,00,00'])
        masks = {m: h.expected_mask(self.display, "HI", 30, *grid(m)) for m in (LEFT, RIGHT)}
        saver = self.start_saver()
        shown = set()
        best = {LEFT: (0.0, 1.0), RIGHT: (0.0, 1.0)}
        deadline = time.time() + 60
        while shown != {LEFT, RIGHT} and time.time() < deadline:
            shot = self.display.screenshot()
            for monitor in {LEFT, RIGHT} - shown:
                columns, rows = grid(monitor)
                mask = masks[monitor]
                lit = h.highlight_cells(crop(shot, monitor), columns, rows)
                inside, outside = h.screen.shape_shares(lit, mask, columns, rows)
                best[monitor] = max(best[monitor], (inside, outside))
                # The text's shape centred on this monitor's own grid, not across the seam.
                if h.screen.shows_shape(inside, outside):
                    shown.add(monitor)
        for monitor in (LEFT, RIGHT):
            self.assertIn(monitor, shown, "no message on %r; best inside %.2f, outside %.2f"
                          % ((monitor,) + best[monitor]))
        self.display.tool(["xdotool", "key", "Escape"])
        self.assertEqual(h.finish(saver), 0)

    def test_input_anywhere_ends_every_monitor_and_a_second_start_exits(self):
        cases = [
            ("a key", ["xdotool", "key", "a"]),
            ("a click on the other monitor", ["xdotool", "click", "3"]),
            ("4 pixels on the other monitor", ["xdotool", "mousemove", "1502", "402"]),
            ("SIGTERM", None),
        ]
        for what, action in cases:
            with self.subTest(what):
                self.display.tool(["xdotool", "mousemove", "1500", "400"])
                saver = self.start_saver()
                runs = children(saver.pid)
                # Where the pointer stood as the saver appeared is the start; 3 pixels from
                # there stay.
                self.display.tool(["xdotool", "mousemove", "1501", "400"])
                time.sleep(0.3)
                self.display.tool(["xdotool", "mousemove", "1502", "401"])
                second = self.display.run([], timeout=10)
                self.assertEqual((second.returncode, second.stderr), (0, b""))
                self.assertTrue(h.alive_after(saver, 0.7), "ended before " + what)
                self.assertEqual(children(saver.pid), runs, "a run ended early")
                if action is None:
                    saver.terminate()
                else:
                    self.display.tool(action)
                self.assert_all_end(saver, runs)

    def test_main_monitor_only_draws_the_first_monitor_alone(self):
        self.display.write_settings(['"EveryMonitor"=dword:00000000'])
        saver = self.start_saver(runs=0)
        self.assertEqual(self.display.geometry(self.display.saver_window()), LEFT)
        self.assertTrue(h.wait_until(
            lambda: not h.region_is_black(crop(self.display.screenshot(), LEFT), 0, 0,
                                          LEFT[2], LEFT[3]), 10), "no rain on the first monitor")
        self.assertTrue(h.alive_after(saver, 1.0))
        self.assertEqual(children(saver.pid), [], "a run for the other monitor")
        self.assertTrue(h.region_is_black(crop(self.display.screenshot(), RIGHT), 0, 0,
                                          RIGHT[2], RIGHT[3]), "the other monitor is drawn")
        self.display.tool(["xdotool", "key", "a"])
        self.assertEqual(h.finish(saver), 0)

    def test_the_cursor_is_hidden_on_every_monitor(self):
        for where in ((500, 400), (1500, 400)):
            with self.subTest(where):
                self.display.tool(["xdotool", "mousemove"] + [str(v) for v in where])
                self.assertFalse(cursor_is_invisible(self.display), "no cursor to hide")
                saver = self.start_saver()
                runs = children(saver.pid)
                self.assertTrue(cursor_is_invisible(self.display), "a cursor shows")
                self.display.tool(["xdotool", "key", "a"])
                self.assert_all_end(saver, runs)

    def test_every_run_carries_the_saver_s_name(self):
        saver = self.start_saver()
        for pid in [saver.pid] + children(saver.pid):
            with open("/proc/%d/comm" % pid) as f:
                self.assertEqual(f.read().strip(), "glyphrain-x11")
        found = subprocess.run(["pgrep", "-c", "-P", str(saver.pid), "glyphrain"],
                               capture_output=True).stdout.strip()
        self.assertEqual(found, b"1", "pgrep glyphrain misses a monitor's run")
        self.assertEqual(h.terminate(saver), 0)

    def test_a_killed_run_is_started_again_and_one_that_keeps_dying_ends_all(self):
        saver = self.start_saver()
        killed = []
        for _ in range(5):  # started again up to five times in quick succession
            [run] = children(saver.pid)
            os.kill(run, signal.SIGKILL)
            killed.append(run)
            again = h.wait_until(lambda: [p for p in children(saver.pid) if p not in killed], 5)
            self.assertTrue(again, "the run was not started again")
            self.assertTrue(gone(run), "the killed run was not reaped")
        # The run started again draws: its monitor does not stay on its last frame.
        def changing():
            before = crop(self.display.screenshot(), RIGHT)
            time.sleep(0.3)
            return crop(self.display.screenshot(), RIGHT) != before
        self.assertTrue(h.wait_until(changing, 5), "the monitor froze")
        # Once more within moments of its start: it keeps ending, and the saver gives up.
        [run] = children(saver.pid)
        os.kill(run, signal.SIGKILL)
        _, err = saver.communicate(timeout=10)
        self.assertEqual(saver.returncode, 1)
        self.assertIn(b"keeps ending", err)
        self.assertTrue(gone(run))
        self.assertIsNone(self.display.saver_window(timeout=0.5), "a window was left")

    def test_the_runs_end_with_a_killed_saver(self):
        saver = self.start_saver()
        runs = children(saver.pid)
        saver.kill()
        h.finish(saver)
        deadline = time.time() + 5
        while not all(gone(pid) for pid in runs) and time.time() < deadline:
            time.sleep(0.1)
        self.assertTrue(all(gone(pid) for pid in runs), "a monitor's run outlived the saver")

    def test_monitors_removed_and_added_while_it_runs_are_followed(self):
        saver = self.start_saver()
        first = children(saver.pid)
        self.display.tool(["xrandr", "--delmonitor", "M1"])
        deadline = time.time() + 10
        while not gone(first[0]) and time.time() < deadline:
            time.sleep(0.1)
        self.assertTrue(gone(first[0]), "the removed monitor's run goes on")
        # Ended, it stays a child until the saver reaps it, which a loaded machine may delay.
        self.assertTrue(h.wait_until(lambda: children(saver.pid) == [], 5),
                        "runs left: %s" % children(saver.pid))
        # A new, narrower monitor where the right one was: a new run, and its own grid.
        narrow = (1000, 0, 600, 500)
        add_monitor(self.display, "M2", narrow)
        columns, rows = grid(narrow)
        deadline = time.time() + 15
        lit = set()
        while time.time() < deadline:
            part = crop(self.display.screenshot(), narrow)
            self.assertTrue(h.region_is_black(part, columns * h.CELL, 0, 600, 500))
            black = bytes(h.CELL * h.CELL * 3)
            lit = {(c, r) for c in range(columns) for r in range(rows)
                   if h.cell(part, c, r) != black}
            if len(lit) >= 30:
                break
            time.sleep(0.3)
        self.assertGreaterEqual(len(lit), 30, "no rain on the added monitor")
        self.assertEqual(len(children(saver.pid)), 1)
        # A storm of changes: it goes on, and every run it started ends with it.
        runs = set(children(saver.pid))
        for i in range(12):
            self.display.tool(["xrandr", "--delmonitor", "M2"])
            add_monitor(self.display, "M2", (1000, 0, 400 + 37 * i, 300 + 41 * i))
            runs.update(children(saver.pid))
        self.assertTrue(h.alive_after(saver, 1.0), "the saver ended in the storm")
        runs.update(children(saver.pid))
        self.assertEqual(len(children(saver.pid)), 1)
        self.display.tool(["xdotool", "key", "Escape"])
        self.assert_all_end(saver, runs)


    def test_a_first_monitor_made_larger_gets_a_grid_of_its_new_size(self):
        saver = self.start_saver()
        # The right monitor goes and the left one takes the whole screen.
        self.display.tool(["xrandr", "--delmonitor", "M1"])
        self.display.tool(["xrandr", "--delmonitor", "M0"])
        whole = (0, 0) + SCREEN
        add_monitor(self.display, "M0", whole, "screen")
        columns, rows = grid(whole)
        blocks = h.sheet_blocks()
        black = bytes(h.CELL * h.CELL * 3)
        seen = set()
        deadline = time.time() + 25
        while time.time() < deadline and not (columns - 1 in {c for c, _ in seen} and
                                              rows - 1 in {r for _, r in seen}):
            shot = self.display.screenshot()
            self.assertTrue(h.region_is_black(shot, columns * h.CELL, 0, *SCREEN))
            # Past the old grid only whole blocks of the new one: no old rain, no half cell.
            for c in range(grid(LEFT)[0], columns):
                for r in range(rows):
                    picture = h.cell(shot, c, r)
                    if picture != black:
                        self.assertIn(picture, blocks, "cell %d,%d" % (c, r))
                        seen.add((c, r))
            time.sleep(0.3)
        self.assertIn(columns - 1, {c for c, _ in seen}, "no rain in the new last column")
        self.assertIn(rows - 1, {r for _, r in seen}, "no rain in the new last row")
        self.assertEqual(children(saver.pid), [])
        self.display.tool(["xdotool", "key", "Escape"])
        self.assertEqual(h.finish(saver), 0)


class SameSizeMonitorsTest(unittest.TestCase):
    def test_the_rain_differs_between_two_monitors_of_one_size(self):
        display = h.Display(1400, 700)
        self.addCleanup(display.close)
        a, b = (0, 0, 700, 700), (700, 0, 700, 700)
        set_monitors(display, [a, b])
        saver = display.start()
        self.addCleanup(lambda: saver.poll() is None and h.finish(saver, 0))
        self.assertIsNotNone(display.saver_window())
        time.sleep(2)
        columns, rows = grid(a)
        black = bytes(h.CELL * h.CELL * 3)
        shot = display.screenshot()
        left, right = crop(shot, a), crop(shot, b)
        lit_left = {(c, r) for c in range(columns) for r in range(rows)
                    if h.cell(left, c, r) != black}
        lit_right = {(c, r) for c in range(columns) for r in range(rows)
                     if h.cell(right, c, r) != black}
        self.assertGreater(len(lit_left), 50)
        self.assertGreater(len(lit_right), 50)
        # Independent rain: far from the same cells lit on both.
        self.assertLess(len(lit_left & lit_right), 0.8 * min(len(lit_left), len(lit_right)))
        display.tool(["xdotool", "key", "Escape"])
        self.assertEqual(h.finish(saver), 0)


class MonitorLayoutsTest(unittest.TestCase):
    def start(self, screen, monitors):
        display = h.Display(*screen)
        self.addCleanup(display.close)
        set_monitors(display, monitors)
        saver = display.start()
        self.addCleanup(lambda: saver.poll() is None and h.finish(saver, 0))
        self.assertIsNotNone(display.saver_window(), "no saver window")
        return display, saver

    def test_seventeen_monitors_all_rain(self):
        monitors = [(i * 100, 0, 100, 300) for i in range(17)]
        display, saver = self.start((1700, 300), monitors)
        self.assertTrue(h.wait_until(lambda: len(children(saver.pid)) == 16, 10),
                        "not one run per other monitor")

        def dry():
            shot = display.screenshot()
            return [m for m in monitors if h.green_share(crop(shot, m)) < 0.01]
        self.assertTrue(h.wait_until(lambda: not dry(), 15), "no rain on %s" % dry())
        self.assertEqual(h.terminate(saver), 0)

    def test_a_clone_at_another_resolution_is_drawn_once(self):
        display, saver = self.start(SCREEN, [LEFT, (0, 0, 640, 480)])
        time.sleep(1)
        self.assertEqual(children(saver.pid), [], "the clone got a run of its own")
        self.assertTrue(h.wait_until(
            lambda: h.green_share(crop(display.screenshot(), LEFT)) > 0.02, 10), "no rain")
        self.assertEqual(h.terminate(saver), 0)


if __name__ == "__main__":
    unittest.main()
