"""The real glyphrain on GNOME's compositor: headless mutter with two monitors of different
sizes, run as an ordinary account. The monitors are read back through mutter's screen cast;
keys, buttons and pointer moves come through its remote-desktop
interface, as a desktop's own devices would. A monitor at a scale of 2 gets cells of 28 physical
pixels, also when its scale changes while the saver runs; with GNOME's fractional scales on, one
at 1.5 gets cells of 21, drawn in the monitor's own pixels."""

import os
import signal
import time
import unittest

import gnome_session as g
import linux_harness as h
import wayland_session as w
from test_linux_monitors import children

KEY_ESCAPE = 1
SETTINGS = os.path.join(os.path.dirname(os.path.realpath(h.GLYPHRAIN)), "glyphrain-settings")
IDLE = os.path.join(os.path.dirname(os.path.realpath(h.GLYPHRAIN)), "glyphrain-idle")


class GnomeSaverTest(unittest.TestCase):
    def setUp(self):
        self.mutter = g.Mutter()
        self.addCleanup(self.mutter.close)
        self.addCleanup(lambda: self.assertEqual(
            g.end_leftovers([w.WAYLAND_FRONT_END, SETTINGS, IDLE]), 0, "processes were left"))
        self.blocks = h.sheet_blocks()

    def start_saver(self):
        saver = self.mutter.start([h.GLYPHRAIN])
        self.addCleanup(lambda: h.finish(saver, 0))
        self.assertTrue(g.wait_until(lambda: len(w.front_end_processes()) == 3, 10),
                        "not one drawing process per monitor beside the coordinator")
        return saver

    def assert_rain_everywhere(self):
        """Every monitor shows rain over its whole grid, and nothing else: no panel, nothing of
        the desktop in the strips. (The cast leaves the cursor out: headless mutter does not
        always tell a window that appears under a still pointer that the pointer is over it,
        and so does not let it hide the cursor until later; the sway suite checks the cursor.)"""
        for monitor, size in zip(self.mutter.monitors(), g.MONITORS):
            columns, rows = w.visible_grid(*size)
            shot = None

            def rain():
                nonlocal shot
                shot = self.mutter.screenshot(monitor)
                return w.rain_cells(shot, columns, rows, self.blocks) >= 30

            self.assertTrue(g.wait_until(rain, 15, 0.3), "no rain on %s" % monitor)
            self.assertEqual(shot[:2], size)
            self.assertEqual(w.stray_cells(shot, columns, rows, self.blocks), [],
                             "something other than rain on %s" % monitor)
            self.assertTrue(h.region_is_black(shot, columns * h.CELL, 0, size[0], size[1]))
            self.assertTrue(h.region_is_black(shot, 0, rows * h.CELL, size[0], size[1]))

    def test_covers_both_monitors_and_input_ends_it(self):
        for name, act in (("key", lambda: self.mutter.key(g.KEY_A)),
                          ("button", lambda: self.mutter.button(g.BTN_LEFT)),
                          ("pointer", lambda: self.mutter.move(40, 0))):
            with self.subTest(name):
                saver = self.start_saver()
                self.assert_rain_everywhere()
                if name == "pointer":
                    # Three pixels from where it was first seen are not yet a movement; slow
                    # single steps, which the compositor does not accelerate.
                    for step in ((1, 0), (0, 1), (-1, 0)):
                        self.mutter.move(*step)
                        time.sleep(0.3)
                    self.assertTrue(h.alive_after(saver, 1.5), "a small move ended it")
                act()
                self.assertEqual(h.wait_for_exit(saver), 0)
                self.assertTrue(g.wait_until(lambda: not w.front_end_processes(), 5))

    def test_sigterm_ends_everything_with_0(self):
        saver = self.start_saver()
        self.assert_rain_everywhere()
        saver.send_signal(signal.SIGTERM)
        self.assertEqual(h.wait_for_exit(saver), 0)
        self.assertTrue(g.wait_until(lambda: not w.front_end_processes(), 5))

    def test_settings_open_natively(self):
        # There is no X server at all: a dialog that shows is a Wayland window.
        monitor = self.mutter.monitors()[0]
        before = self.mutter.screenshot(monitor)
        dialog = self.mutter.start([h.GLYPHRAIN, "-settings"])
        self.addCleanup(lambda: h.finish(dialog, 0))
        self.assertTrue(g.wait_until(lambda: self.mutter.screenshot(monitor)[2] != before[2],
                                     15, 0.5), "no dialog on the screen")
        self.mutter.key(KEY_ESCAPE)
        self.assertEqual(h.wait_for_exit(dialog), 0)


    def test_the_idle_starter_runs_it_after_each_idle_period(self):
        saver_running = lambda: len(w.front_end_processes()) == 3
        self.mutter.key(g.KEY_A)
        starter = self.mutter.start([h.GLYPHRAIN, "-idle", "3s"])
        self.addCleanup(lambda: h.finish(starter, 0))
        for run in range(2):
            # Not before the idle time: two seconds after the last key nothing runs.
            self.assertTrue(h.alive_after(starter, 2), "the starter ended")
            self.assertEqual(w.front_end_processes(), [], "started before the idle time")
            self.assertTrue(g.wait_until(saver_running, 10), "not started when idle")
            if run == 0:
                self.assert_rain_everywhere()
                second = self.mutter.start([h.GLYPHRAIN, "-idle", "3s"])
                _, said = second.communicate(timeout=10)
                self.assertEqual(second.returncode, 0)
                self.assertIn(b"runs already in this session", said)
            # A key ends that run only; the starter waits for the next idle period.
            self.mutter.key(g.KEY_A)
            self.assertTrue(g.wait_until(lambda: not w.front_end_processes(), 5))
        self.assertTrue(g.wait_until(saver_running, 10), "not started again")
        starter.send_signal(signal.SIGTERM)
        self.assertEqual(h.wait_for_exit(starter), 0)
        self.assertTrue(g.wait_until(lambda: not w.front_end_processes(), 5),
                        "the saver outlived its starter")


    def test_the_idle_starter_waits_while_gnome_session_holds_an_idle_inhibitor(self):
        self.mutter.inhibit(True)
        self.mutter.key(g.KEY_A)
        starter = self.mutter.start([h.GLYPHRAIN, "-idle", "2s"])
        self.addCleanup(lambda: h.finish(starter, 0))
        # Twice the idle time and more: asked at the idle time, and again after each one.
        self.assertTrue(h.alive_after(starter, 6), "the starter ended")
        self.assertEqual(w.front_end_processes(), [], "started while inhibited")
        self.mutter.inhibit(False)
        self.assertTrue(g.wait_until(lambda: len(w.front_end_processes()) == 3, 10),
                        "not started once the inhibitor was gone")
        starter.send_signal(signal.SIGTERM)
        self.assertEqual(h.wait_for_exit(starter), 0)

    def start_starter(self):
        starter = self.mutter.start([h.GLYPHRAIN, "-idle", "2s"])
        self.addCleanup(lambda: h.finish(starter, 0))
        self.assertTrue(g.wait_until(lambda: len(w.front_end_processes()) == 3, 10),
                        "not started when idle")
        return starter

    def end_starter(self, starter):
        starter.send_signal(signal.SIGTERM)
        self.assertEqual(h.wait_for_exit(starter), 0)
        self.assertTrue(g.wait_until(lambda: not w.front_end_processes(), 5))

    def test_the_idle_starter_starts_a_killed_saver_again_after_the_idle_time(self):
        # As on X11: a saver killed while the user stays away comes back, without input.
        starter = self.start_starter()
        os.kill(children(starter.pid)[0], signal.SIGKILL)
        self.assertTrue(g.wait_until(lambda: not w.front_end_processes(), 5))
        self.assertTrue(h.alive_after(starter, 1), "the starter ended")
        self.assertEqual(w.front_end_processes(), [], "started again before the idle time")
        self.assertTrue(g.wait_until(lambda: len(w.front_end_processes()) == 3, 10),
                        "not started again without input")
        self.end_starter(starter)

    def test_the_idle_starter_follows_a_new_mutter_on_the_same_bus(self):
        starter = self.start_starter()
        self.mutter.kill_compositor()
        self.assertTrue(g.wait_until(lambda: not w.front_end_processes(), 5))
        time.sleep(3)  # past the idle time: only the monitor's new owner can start it now
        self.mutter.start_compositor()
        self.assertTrue(g.wait_until(lambda: len(w.front_end_processes()) == 3, 20),
                        "not started on the new mutter")
        self.assert_rain_everywhere()
        self.assertIsNone(starter.poll(), "the starter ended with its compositor")
        self.end_starter(starter)


class GnomeScaleTest(unittest.TestCase):
    SIZE = (1920, 1080)  # mutter offers a scale of 2 from a mode this large

    def test_a_monitor_at_scale_2_has_cells_of_28_physical_pixels_and_a_change_is_followed(self):
        mutter = g.Mutter(sizes=(self.SIZE,))
        self.addCleanup(mutter.close)
        self.addCleanup(lambda: self.assertEqual(g.end_leftovers([w.WAYLAND_FRONT_END]), 0,
                                                 "processes were left"))
        monitor = mutter.monitors()[0]

        def residues(want):
            lit = set()
            deadline = time.time() + 20
            while time.time() < deadline and not want <= lit:
                lit |= h.screen.lit_column_residues(mutter.screenshot(monitor), 28)
                time.sleep(0.3)
            return lit

        saver = mutter.start([h.GLYPHRAIN])
        self.addCleanup(lambda: h.finish(saver, 0))
        # Until the saver's surface shows, the desktop does.
        self.assertTrue(g.wait_until(
            lambda: h.pixel(mutter.screenshot(monitor), 0, 0) == (0, 0, 0), 10, 0.3))
        # At 1 cells of 14 leave no column of 28 unlit.
        self.assertEqual(residues(set(range(28))), set(range(28)))
        # Scaled to 2 while it runs, as GNOME's display settings do it.
        mutter.set_scale(*self.SIZE, 2)
        time.sleep(1)
        self.assertTrue(g.wait_until(lambda: h.screen.lit_column_residues(
            mutter.screenshot(monitor), 28) <= set(range(2, 26)), 15, 0.3),
            "the old cells stayed")
        self.assertEqual(residues(set(range(2, 26))), set(range(2, 26)))
        mutter.key(g.KEY_A)
        self.assertEqual(h.wait_for_exit(saver), 0)

    def test_a_monitor_at_1_5_has_cells_of_21_physical_pixels_one_buffer_pixel_each(self):
        mutter = g.Mutter(sizes=(self.SIZE,), fractional=True)
        self.addCleanup(mutter.close)
        self.addCleanup(lambda: self.assertEqual(g.end_leftovers([w.WAYLAND_FRONT_END]), 0,
                                                 "processes were left"))
        mutter.set_scale(*self.SIZE, 1.5)
        monitor = mutter.monitors()[0]
        saver = mutter.start([h.GLYPHRAIN])
        self.addCleanup(lambda: h.finish(saver, 0))
        # Until the saver's surface shows, the desktop does.
        self.assertTrue(g.wait_until(
            lambda: h.pixel(mutter.screenshot(monitor), 0, 0) == (0, 0, 0), 10, 0.3))
        lit, shot = set(), None
        want = set(range(1, 20))
        deadline = time.time() + 20
        while time.time() < deadline and not want <= lit:
            shot = mutter.screenshot(monitor)
            lit |= h.screen.lit_column_residues(shot, 21)
            time.sleep(0.3)
        # Cells of 21 with a one-pixel black edge each side.
        self.assertEqual(lit, want)
        # A buffer the compositor scaled would blend the sheet's few colours into thousands.
        width, height, rgb = shot
        self.assertLessEqual(len({rgb[i:i + 3] for i in range(0, width * height * 3, 3)}), 257)
        mutter.key(g.KEY_A)
        self.assertEqual(h.wait_for_exit(saver), 0)


if __name__ == "__main__":
    unittest.main()
