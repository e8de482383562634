"""The real glyphrain.scr /s on two monitors side by side (1024 x 768, and 800 x 600 to its
right): a saver window and a grid of its own on each, rain on both, and input on either ending
both, with nothing left running, also when the saver is killed; a change of the display while it
runs starts the other monitor's run again for what the display now is."""

import os
import re
import signal
import time
import unittest

import harness
import screen

MAIN, OTHER = harness.TwoMonitors.MAIN, harness.TwoMonitors.OTHER
CELL = screen.CELL
VERSION_KEY = "HKCU\\Software\\Wine\\AppDefaults\\glyphrain.scr"
POST_TOOL = os.path.join(harness.BUILD, "post_message.exe")
WM_DISPLAYCHANGE = 0x007E

# A monitor's run, by its command line: "/s monitor ..." (the arguments NUL- or blank-separated).
MONITOR_RUN = re.compile(rb"[\0 ]/s[\0 ]monitor[\0 ]")

_monitors = None


def read_command(pid):
    with open("/proc/%d/cmdline" % pid, "rb") as f:
        return f.read()


def setUpModule():
    global _monitors
    if os.environ.get("GLYPHRAIN_WINE_ARCH") == "win32":
        # Without it the 32-bit Wine sees one monitor, the whole screen.
        assert os.path.exists("/usr/lib/i386-linux-gnu/libXinerama.so.1"), \
            "libxinerama1:i386 is missing (scripts/deps.sh installs it)"
    _monitors = harness.TwoMonitors()


def tearDownModule():
    _monitors.close()


def crop(shot, area):
    width, _, rgb = shot
    x0, y0, w, h = area
    return screen.Picture(w, h, b"".join(rgb[((y0 + y) * width + x0) * 3:
                                             ((y0 + y) * width + x0 + w) * 3] for y in range(h)))


def grid_extent(area):
    """Where a monitor's own grid ends: maxColumns - 1 and maxRows - 1 cells of its size."""
    _, _, width, height = area
    return (width // CELL - 1) * CELL, (height // CELL) * CELL


class MonitorsTest(unittest.TestCase):
    def setUp(self):
        _monitors.run(["reg", "delete", harness.SETTINGS_KEY, "/f"])
        self.saver = None

    def tearDown(self):
        if self.saver is not None:
            if self.saver.poll() is None:
                _monitors.tool(["xdotool", "key", "Escape"])
                try:
                    self.saver.wait(timeout=10)
                except Exception:
                    self.saver.kill()
                    self.saver.wait()
        for pid in _monitors.saver_processes():  # what a failed test left
            os.kill(pid, signal.SIGKILL)
        harness.wait_until(lambda: not _monitors.windows(), 20)

    def start_saver(self, windows=(MAIN, OTHER)):
        """Starts the saver and waits until its windows stand where they must: each starts as a
        small window and is then placed."""
        self.saver = _monitors.start(["/s"])
        found = harness.wait_until(lambda: _monitors.windows() == sorted(windows), 30)
        self.assertTrue(found, "not one saver window per monitor: %r" % (_monitors.windows(),))

    def assert_every_run_ends(self):
        try:
            self.assertEqual(self.saver.wait(timeout=15), 0)
        except Exception:
            self.fail("the saver did not end")
        self.assertIsNotNone(harness.wait_until(lambda: not _monitors.saver_processes(), 15),
                             "a monitor's run outlived the saver")
        self.assertEqual(_monitors.windows(), [])

    def test_each_monitor_has_a_window_and_a_grid_of_its_own_and_a_key_ends_both(self):
        self.start_saver()
        self.assertEqual(len(_monitors.saver_processes()), 2)
        reached = {MAIN: False, OTHER: False}

        def rain_fills_each_grid():
            shot = _monitors.screenshot()
            for area in (MAIN, OTHER):
                right, bottom = harness.lit_extent(crop(shot, area))
                grid_right, grid_bottom = grid_extent(area)
                # Each grid ends where its own monitor's size says; past it all stays black.
                self.assertLessEqual(right, grid_right, area)
                self.assertLessEqual(bottom, grid_bottom, area)
                if right > grid_right - CELL and bottom > grid_bottom - CELL:
                    reached[area] = True
            return all(reached.values())

        self.assertIsNotNone(harness.wait_until(rain_fills_each_grid, 40, step=0.3),
                             "the rain never filled each monitor's grid: %r" % reached)
        # Still one window on each monitor (Wine would stretch one window over both).
        self.assertEqual(_monitors.windows(), [MAIN, OTHER])
        # A second start beside the running saver exits at once.
        self.assertEqual(_monitors.run([harness.SCR, "/s"], timeout=30), 0)
        self.assertEqual(len(_monitors.saver_processes()), 2)
        _monitors.tool(["xdotool", "key", "a"])
        self.assert_every_run_ends()

    def test_input_on_the_other_monitor_ends_both(self):
        start = (OTHER[0] + 300, 300)
        cases = (
            ("a click", ["xdotool", "click", "1"]),
            ("4 pixels", ["xdotool", "mousemove", str(start[0] + 2), str(start[1] + 2)]),
        )
        for what, action in cases:
            with self.subTest(what):
                _monitors.tool(["xdotool", "mousemove", str(start[0]), str(start[1])])
                self.start_saver()
                # The pointer seen where it stands, and 3 pixels from there, end nothing.
                time.sleep(0.5)
                _monitors.tool(["xdotool", "mousemove", str(start[0] + 1), str(start[1] + 2)])
                time.sleep(0.7)
                self.assertIsNone(self.saver.poll(), "ended before " + what)
                self.assertEqual(len(_monitors.windows()), 2)
                _monitors.tool(action)
                self.assert_every_run_ends()
                self.tearDown()

    def test_the_owner_verifies_the_password_for_every_monitor(self):
        # The 95/98 family without a password library refuses every close, whichever monitor
        # the input came from: the other monitor's run asks the owner and ends nothing itself.
        self.assertEqual(_monitors.run(["reg", "add", VERSION_KEY, "/v", "Version", "/d", "win98",
                                        "/f"]), 0)
        self.addCleanup(_monitors.run, ["reg", "delete", VERSION_KEY, "/f"])
        _monitors.tool(["xdotool", "mousemove", str(OTHER[0] + 300), "300"])
        self.start_saver()
        time.sleep(0.5)
        _monitors.tool(["xdotool", "click", "1"])
        _monitors.tool(["xdotool", "key", "a"])
        time.sleep(2)
        self.assertIsNone(self.saver.poll(), "the saver closed without the password")
        self.assertEqual(_monitors.windows(), [MAIN, OTHER])
        self.assertEqual(len(_monitors.saver_processes()), 2)
        self.saver.kill()  # no input can end it now

    def test_a_killed_saver_leaves_no_run_behind(self):
        self.start_saver()
        runs = _monitors.saver_processes()
        self.assertEqual(len(runs), 2)
        owner = [pid for pid in runs if not MONITOR_RUN.search(read_command(pid))]
        self.assertEqual(len(owner), 1)
        os.kill(owner[0], signal.SIGKILL)
        self.assertIsNotNone(harness.wait_until(lambda: not _monitors.saver_processes(), 15),
                             "a monitor's run outlived the killed saver")
        self.assertIsNotNone(harness.wait_until(lambda: not _monitors.windows(), 10))

    def test_a_monitors_run_without_its_owner_ends_at_once(self):
        # The form the saver writes for its runs, typed by hand: no owner window to pass input
        # to, so it ends at once instead of covering the monitor for good.
        for owner in ("0", "12345"):
            with self.subTest(owner=owner):
                started = time.time()
                code = _monitors.run([harness.SCR, "/s", "monitor", "1024", "0", "800", "600",
                                      owner, "4"], timeout=30)
                self.assertEqual(code, 0)
                self.assertLess(time.time() - started, 20)
                self.assertEqual(_monitors.windows(), [])

    def test_a_display_change_starts_the_other_monitors_run_again_and_a_key_still_ends_all(self):
        self.start_saver()
        before = set(_monitors.saver_processes())
        self.assertEqual(len(before), 2)
        # What the system sends every top-level window when a monitor comes, goes or changes.
        self.assertEqual(_monitors.run([POST_TOOL, str(WM_DISPLAYCHANGE), "24",
                                        str(768 << 16 | 1024)]), 0)
        started = harness.wait_until(
            lambda: len(set(_monitors.saver_processes()) - before) == 1 and
            len(_monitors.saver_processes()) == 2 and _monitors.windows() == [MAIN, OTHER], 30)
        self.assertTrue(started, "no new run for the other monitor: %r" % (_monitors.windows(),))
        # The owner goes on; the new run rains on its monitor.
        self.assertIsNone(self.saver.poll())
        self.assertIsNotNone(harness.wait_until(
            lambda: screen.green_share(crop(_monitors.screenshot(), OTHER)) > 0.002, 20),
            "no rain on the other monitor after the change")
        _monitors.tool(["xdotool", "key", "a"])
        self.assert_every_run_ends()

    def test_main_monitor_only_shows_one_window(self):
        self.assertEqual(_monitors.run(["reg", "add", harness.SETTINGS_KEY, "/v", "EveryMonitor",
                                        "/t", "REG_DWORD", "/d", "0", "/f"]), 0)
        self.start_saver(windows=[MAIN])
        self.assertIsNotNone(harness.wait_until(
            lambda: screen.green_share(crop(_monitors.screenshot(), MAIN)) > 0.002, 20))
        self.assertEqual(len(_monitors.saver_processes()), 1)
        self.assertEqual(len(_monitors.windows()), 1)
        _monitors.tool(["xdotool", "key", "space"])
        self.assert_every_run_ends()


if __name__ == "__main__":
    unittest.main()
