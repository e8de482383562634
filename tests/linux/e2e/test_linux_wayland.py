"""The real glyphrain on a real Wayland compositor: headless sway with two outputs of different
sizes, each a screen of its own (its own grid from its corner, black strips, a message centred
on it), a key that ends everything, an output added while it runs, swayidle starting it, and
the compositor going away. On KWin, which offers fractional scales, an output at 1.5 gets
cells of 21 physical pixels drawn one buffer pixel to each."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import linux_harness as h
import wayland_session as w

# Sizes that are not multiples of 14, so that both outputs have strips.
FIRST, SECOND, ADDED = (800, 600), (1000, 700), (646, 482)
MESSAGE_SETTINGS = ['"MessageSpeed"=dword:000001f4', '"FontSize"=dword:0000001e',
                    '"Messages"=hex(7):48,00,49,00,00,00,00,00']


class WaylandTest(unittest.TestCase):
    def setUp(self):
        self.sway = w.Sway()
        self.addCleanup(self.sway.close)
        self.addCleanup(lambda: self.assertEqual(w.end_leftovers(), 0, "processes were left"))
        self.sway.set_output("HEADLESS-1", *FIRST)
        self.blocks = h.sheet_blocks()

    def start_saver(self, args=()):
        saver = self.sway.start([h.GLYPHRAIN] + list(args))
        self.addCleanup(lambda: saver.poll() is None and h.finish(saver, 0))
        return saver

    def wait_for_rain(self, output, size, timeout=10):
        columns, rows = w.visible_grid(*size)
        return w.wait_until(
            lambda: w.rain_cells(self.sway.screenshot(output), columns, rows, self.blocks) >= 30,
            timeout, 0.3)

    def test_each_output_a_screen_of_its_own_and_a_key_ends_all(self):
        self.sway.write_settings(MESSAGE_SETTINGS)
        second = self.sway.add_output(*SECOND)
        outputs = {"HEADLESS-1": FIRST, second: SECOND}
        masks = {}
        for name, size in outputs.items():
            columns, rows = w.visible_grid(*size)
            masks[name] = h.expected_mask(self.sway, "HI", 30, columns, rows)
            self.assertGreater(len(masks[name]), 100, "too few ink cells to show a shape")
        # DISPLAY names no server: the Wayland session decides, not an X display.
        saver = self.start_saver()
        self.assertTrue(w.wait_until(lambda: len(w.front_end_processes()) == 3, 10),
                        "not one drawing process per output beside the coordinator")

        for name, size in outputs.items():
            self.assertTrue(self.wait_for_rain(name, size), "no rain on %s" % name)
        shown = set()
        deadline = time.time() + 45
        while time.time() < deadline and len(shown) < len(outputs):
            for name, size in outputs.items():
                shot = self.sway.screenshot(name)
                self.assertEqual(shot[:2], size)
                columns, rows = w.visible_grid(*size)
                self.assertTrue(h.region_is_black(shot, columns * h.CELL, 0, size[0], size[1]),
                                "%s: the right strip is not black" % name)
                self.assertTrue(h.region_is_black(shot, 0, rows * h.CELL, size[0], size[1]),
                                "%s: the bottom strip is not black" % name)
                self.assertGreaterEqual(w.rain_cells(shot, columns, rows, self.blocks), 30,
                                        "%s: no rain from its own corner" % name)
                # Every cell whole: what the buffers swap never shows half of one picture.
                self.assertEqual(w.stray_cells(shot, columns, rows, self.blocks), [], name)
                lit = h.highlight_cells(shot, columns, rows)
                mask = masks[name]
                # The text's shape, centred on the output.
                if h.screen.shows_shape(*h.screen.shape_shares(lit, mask, columns, rows)):
                    shown.add(name)
        self.assertEqual(shown, set(outputs), "the message did not show on every output")

        # A second start beside the running saver ends at once.
        second_start = self.sway.start([h.GLYPHRAIN])
        self.assertEqual(h.finish(second_start, 10), 0)
        self.assertEqual(len(w.front_end_processes()), 3)

        # An output added while it runs gets rain of its own.
        added = self.sway.add_output(*ADDED)
        self.assertTrue(self.wait_for_rain(added, ADDED), "no rain on the added output")

        self.sway.type_key("Escape")
        self.assertEqual(h.finish(saver), 0)
        self.assertEqual(w.front_end_processes(), [])

    def test_main_output_only_draws_the_first_output_alone(self):
        self.sway.write_settings(['"EveryMonitor"=dword:00000000'])
        second = self.sway.add_output(*SECOND)
        saver = self.start_saver()
        self.assertTrue(self.wait_for_rain("HEADLESS-1", FIRST), "no rain on the first output")
        self.assertTrue(h.alive_after(saver, 1.0))
        self.assertEqual(len(w.front_end_processes()), 2, "not the coordinator and one drawer")
        columns, rows = w.visible_grid(*SECOND)
        self.assertEqual(w.rain_cells(self.sway.screenshot(second), columns, rows, self.blocks), 0,
                         "the other output is drawn")
        self.sway.type_key("Escape")
        self.assertEqual(h.finish(saver), 0)
        self.assertEqual(w.front_end_processes(), [])

    def pointer_over_the_seam(self):
        """Two outputs side by side, the pointer 2 pixels left of the seam, the saver started
        under it."""
        self.second = self.sway.add_output(*SECOND)
        pointer = w.Pointer(self.sway)
        self.addCleanup(pointer.close)
        pointer.command("to %d 300 %d %d" % (FIRST[0] - 2, FIRST[0] + SECOND[0], SECOND[1]))
        saver = self.start_saver()
        self.assertTrue(self.wait_for_rain("HEADLESS-1", FIRST), "no rain")
        return pointer, saver

    def test_the_pointer_ends_it_past_3_pixels_from_where_first_seen_on_any_output(self):
        pointer, saver = self.pointer_over_the_seam()
        # Over the seam onto the other output and on: 2, then 3 pixels from the first sighting.
        for step in ("by 2 0", "by 1 0"):
            pointer.command(step)
            self.assertTrue(h.alive_after(saver, 0.7), "ended after '%s'" % step)
        # No cursor over the rain: it is now at the second output's left edge.
        shot = self.sway.screenshot(self.second, cursor=True)
        self.assertEqual(w.stray_cells(shot, *w.visible_grid(*SECOND), self.blocks), [])
        pointer.command("by 1 0")
        self.assertEqual(h.finish(saver), 0)
        self.assertEqual(w.front_end_processes(), [])

    def test_input_on_a_second_seat_ends_it(self):
        self.sway.command(["swaymsg", "seat", "seat1", "fallback", "false"])
        pointer = w.Pointer(self.sway, "seat1")
        self.addCleanup(pointer.close)
        pointer.command("to 100 100 %d %d" % FIRST)
        saver = self.start_saver()
        self.assertTrue(self.wait_for_rain("HEADLESS-1", FIRST), "no rain")
        pointer.command("by 20 20")
        self.assertEqual(h.finish(saver, 5), 0, "input on the second seat did not end it")

    def test_a_button_ends_it(self):
        pointer, saver = self.pointer_over_the_seam()
        pointer.command("click")
        self.assertEqual(h.finish(saver), 0)

    def test_outputs_of_one_size_rain_apart_and_sigterm_ends_all(self):
        twin = self.sway.add_output(*FIRST)
        columns, rows = w.visible_grid(*FIRST)
        saver = self.start_saver()
        for name in ("HEADLESS-1", twin):
            self.assertTrue(self.wait_for_rain(name, FIRST), "no rain on %s" % name)
        # The same rain read a frame or two apart would share most of its glyph cells.
        one, two = self.sway.screenshot("HEADLESS-1"), self.sway.screenshot(twin)
        black = bytes(h.CELL * h.CELL * 3)
        cells = [(h.cell(one, c, r), h.cell(two, c, r)) for r in range(rows) for c in range(columns)]
        lit = [(a, b) for a, b in cells if a != black or b != black]
        same = sum(1 for a, b in lit if a == b)
        self.assertLess(same / len(lit), 0.3, "two outputs of one size show the same rain")
        # The coordinator and each output's drawing process, named for their file.
        names = []
        for pid in w.front_end_processes():
            with open("/proc/%d/comm" % pid) as f:
                names.append(f.read().strip())
        self.assertEqual(names, ["glyphrain-wayla"] * 3)  # the kernel keeps 15 characters
        self.assertEqual(h.terminate(saver), 0)
        self.assertEqual(w.front_end_processes(), [])

    def test_an_output_given_a_new_size_gets_a_grid_of_that_size(self):
        saver = self.start_saver()
        self.assertTrue(self.wait_for_rain("HEADLESS-1", FIRST), "no rain")
        self.sway.command(["swaymsg", "output", "HEADLESS-1", "mode", "%dx%d" % ADDED])
        columns, rows = w.visible_grid(*ADDED)

        def new_grid():
            shot = self.sway.screenshot("HEADLESS-1")
            return (shot[:2] == ADDED and w.rain_cells(shot, columns, rows, self.blocks) >= 30 and
                    h.region_is_black(shot, columns * h.CELL, 0, ADDED[0], ADDED[1]) and
                    h.region_is_black(shot, 0, rows * h.CELL, ADDED[0], ADDED[1]) and
                    not w.stray_cells(shot, columns, rows, self.blocks))
        self.assertTrue(w.wait_until(new_grid, 10, 0.3), "no rain on the new size's grid")
        self.sway.type_key("Escape")
        self.assertEqual(h.finish(saver), 0)

    def test_an_output_at_scale_2_has_cells_of_28_physical_pixels(self):
        self.sway.command(["swaymsg", "output", "HEADLESS-1", "scale", "2"])
        saver = self.start_saver()
        # grim reads the output in its physical pixels. Cells of 28: their two-pixel black edges
        # stay black, their middles are lit.
        want = set(range(2, 26))
        # Until the saver's surface shows, the desktop does.
        self.assertTrue(w.wait_until(
            lambda: h.pixel(self.sway.screenshot("HEADLESS-1"), 0, 0) == (0, 0, 0), 10, 0.3))
        lit, _ = self.lit_residues(28, want)
        self.assertEqual(lit, want)
        self.sway.type_key("Escape")
        self.assertEqual(h.finish(saver), 0)

    def lit_residues(self, period, want, timeout=20, regridded=False):
        """The remainders mod period of the lit columns of the first output, once want are among
        them or after timeout; and how many colours the last picture held. After a change of the
        grid while it runs (regridded), the pictures count from the first that shows the new
        grid alone: the compositor may show the old buffer until the new one comes."""
        lit, shot = set(), None
        deadline = time.time() + timeout
        if regridded:
            def new_grid_alone():
                shown = h.screen.lit_column_residues(self.sway.screenshot("HEADLESS-1"), period)
                return shown and shown <= want
            w.wait_until(new_grid_alone, timeout, 0.3)
        while time.time() < deadline and not want <= lit:
            shot = self.sway.screenshot("HEADLESS-1")
            lit |= h.screen.lit_column_residues(shot, period)
            time.sleep(0.3)
        width, height, rgb = shot
        colours = {rgb[i:i + 3] for i in range(0, width * height * 3, 3)}
        return lit, len(colours)

    def test_a_fractional_scale_gives_cells_of_21_physical_pixels_one_buffer_pixel_each(self):
        # 900 x 600 at 1.5 is 600 x 400 in the layout, so the compositor places the surface on
        # whole pixels.
        self.sway.set_output("HEADLESS-1", 900, 600)
        self.sway.command(["swaymsg", "output", "HEADLESS-1", "scale", "1.5"])
        saver = self.start_saver()
        self.assertTrue(w.wait_until(
            lambda: h.pixel(self.sway.screenshot("HEADLESS-1"), 0, 0) == (0, 0, 0), 10, 0.3))
        # Cells of 21: a one-pixel black edge each side. A buffer the compositor scaled would
        # blend the sheet's few colours into thousands.
        lit, colours = self.lit_residues(21, set(range(1, 20)))
        self.assertEqual(lit, set(range(1, 20)))
        self.assertLessEqual(colours, 257)
        # The output's scale changes while it runs: the grid follows, cells of 28.
        self.sway.command(["swaymsg", "output", "HEADLESS-1", "scale", "2"])
        lit, colours = self.lit_residues(28, set(range(2, 26)), regridded=True)
        self.assertEqual(lit, set(range(2, 26)))
        self.assertLessEqual(colours, 257)
        self.sway.type_key("Escape")
        self.assertEqual(h.finish(saver), 0)

    def test_a_scaled_output_with_a_fixed_size_of_1_keeps_cells_of_14_physical_pixels(self):
        self.sway.command(["swaymsg", "output", "HEADLESS-1", "scale", "2"])
        saver = self.start_saver(["-glyph-size", "1"])
        # The grid is the mode's, 14 physical pixels a cell.
        self.assertTrue(self.wait_for_rain("HEADLESS-1", FIRST), "no rain in 14-pixel cells")
        shot = self.sway.screenshot("HEADLESS-1")
        columns, rows = w.visible_grid(*FIRST)
        self.assertEqual(shot[:2], FIRST)
        self.assertEqual(w.stray_cells(shot, columns, rows, self.blocks), [])
        self.assertTrue(h.region_is_black(shot, columns * h.CELL, 0, FIRST[0], FIRST[1]))
        self.sway.type_key("Escape")
        self.assertEqual(h.finish(saver), 0)

    def test_swayidle_starts_it_after_the_idle_time(self):
        idle = self.sway.start(["swayidle", "-w", "timeout", "1", h.GLYPHRAIN])
        self.addCleanup(lambda: idle.poll() is None and h.terminate(idle))
        self.assertTrue(self.wait_for_rain("HEADLESS-1", FIRST, 15), "swayidle did not start it")
        self.sway.type_key("a")
        self.assertTrue(w.wait_until(lambda: not w.front_end_processes(), 10),
                        "a key did not end the saver swayidle started")
        h.terminate(idle)

    def test_a_drawing_process_that_dies_is_started_again_unless_it_keeps_dying(self):
        second = self.sway.add_output(*SECOND)
        saver = self.sway.start([h.GLYPHRAIN], env={"LANG": h.ENGLISH})
        self.addCleanup(lambda: saver.poll() is None and h.finish(saver, 0))
        drawers = lambda: sorted(set(w.front_end_processes()) - {saver.pid})
        self.assertTrue(w.wait_until(lambda: len(drawers()) == 2, 10))
        self.assertTrue(self.wait_for_rain(second, SECOND), "no rain on %s" % second)
        # Killed once: started again, and the saver goes on on both outputs.
        killed = drawers()[-1]
        os.kill(killed, signal.SIGKILL)
        self.assertTrue(w.wait_until(lambda: len(drawers()) == 2 and killed not in drawers(), 5),
                        "the drawing process was not started again")
        self.assertIsNone(saver.poll(), "one output's drawing process ended the saver")
        for name, size in (("HEADLESS-1", FIRST), (second, SECOND)):
            self.assertTrue(self.wait_for_rain(name, size), "no rain again on %s" % name)
        # Killed each time it starts: given up after 5 quick restarts, saying so, with 1.
        kills = 0
        while saver.poll() is None and kills < 10:
            found = w.wait_until(lambda: len(drawers()) == 2 and killed not in drawers(), 3)
            if not found:
                break
            killed = drawers()[-1]
            os.kill(killed, signal.SIGKILL)
            kills += 1
        _, err = saver.communicate(timeout=10)
        self.assertEqual(saver.returncode, 1)
        self.assertIn(kills, (5, 6))
        self.assertIn(b"keeps ending", err)
        self.assertTrue(w.wait_until(lambda: not w.front_end_processes(), 5))

    def test_the_readmes_sway_recipe_locks_on_time_and_the_saver_ends_after_the_lock(self):
        # The README's recipe (timeout 300 'timeout 301 glyphrain' timeout 600 'swaylock -f'),
        # in seconds instead of minutes; the locker blue, to be told apart from the desktop.
        recipe = ["swayidle", "timeout", "2", "timeout 3 " + h.GLYPHRAIN,
                  "timeout", "4", "swaylock -f -c 0000ff"]
        idle = subprocess.Popen(self.sway.as_user() + recipe, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: idle.poll() is None and h.terminate(idle))
        started = time.time()

        def lockers():
            found = []
            for pid in h.processes_running("/usr/bin/swaylock"):
                try:
                    with open("/proc/%d/environ" % pid, "rb") as f:
                        if ("XDG_RUNTIME_DIR=" + self.sway.runtime).encode() in f.read():
                            found.append(pid)
                except OSError:
                    pass
            return found

        self.assertTrue(self.wait_for_rain("HEADLESS-1", FIRST, 10), "swayidle did not start it")
        # The lock comes at its time while the saver still runs, not when the user is back.
        self.assertTrue(w.wait_until(lockers, 6), "no lock while the saver ran")
        self.assertLess(time.time() - started, 6, "the lock came late")
        self.assertTrue(w.front_end_processes(), "the saver ended before the lock came")
        # Then the saver ends, and the locker is all there is on the screen.
        self.assertTrue(w.wait_until(lambda: not w.front_end_processes(), 5))
        blue = lambda: h.pixel(self.sway.screenshot("HEADLESS-1"), 400, 300) == (0, 0, 255)
        self.assertTrue(w.wait_until(blue, 5), "the locker does not show")
        self.assertTrue(lockers(), "the lock ended")

    def test_a_compositor_that_goes_away_ends_it_with_a_message(self):
        saver = self.start_saver()
        self.assertTrue(self.wait_for_rain("HEADLESS-1", FIRST), "no rain")
        self.sway.server.kill()
        self.sway.server.wait()
        _, err = saver.communicate(timeout=5)
        self.assertEqual(saver.returncode, 1)
        self.assertIn(b"the Wayland compositor went away", err)
        self.assertTrue(w.wait_until(lambda: not w.front_end_processes(), 5))

    def test_the_settings_dialog_opens_natively(self):
        # No Xwayland here: only a native window can show.
        dialog = self.sway.start([h.GLYPHRAIN, "-settings"])
        self.addCleanup(lambda: dialog.poll() is None and h.finish(dialog, 0))
        shown = w.wait_until(lambda: [shell for title, shell in self.sway.windows()
                                      if "Glyphrain" in title], 15)
        self.assertEqual(shown, ["xdg_shell"])
        h.terminate(dialog)

    def test_wayland_is_refused_with_x11_host_windows(self):
        out = self.sway.command([h.GLYPHRAIN, "-wayland", "-root"], check=False)
        self.assertEqual(out.returncode, 2)
        self.assertIn(b"-wayland cannot be combined", out.stderr)


class KWinFractionalScaleTest(unittest.TestCase):
    def test_an_output_at_1_5_has_cells_of_21_physical_pixels_one_buffer_pixel_each(self):
        kwin = w.KWin(1200, 900, 1.5)  # 1800 x 1350 physical pixels
        self.addCleanup(kwin.close)
        self.addCleanup(lambda: self.assertEqual(w.end_leftovers(), 0, "processes were left"))
        saver = kwin.start([h.GLYPHRAIN])
        self.addCleanup(lambda: saver.poll() is None and h.finish(saver, 0))
        lit, shot = set(), None
        want = set(range(1, 20))
        deadline = time.time() + 20
        while time.time() < deadline and not want <= lit:
            shot = kwin.screenshot()
            lit |= h.screen.lit_column_residues(shot, 21)
            time.sleep(0.3)
        width, height, rgb = shot
        self.assertEqual((width, height), (1800, 1350))
        # Cells of 21 with a one-pixel black edge each side, in the grid of 1800 pixels.
        self.assertEqual(lit, want)
        self.assertTrue(h.region_is_black(shot, (1800 // 21 - 1) * 21, 0, width, height))
        # A buffer the compositor scaled would blend the sheet's few colours into thousands.
        colours = {rgb[i:i + 3] for i in range(0, width * height * 3, 3)}
        self.assertLessEqual(len(colours), 257)
        self.assertEqual(h.terminate(saver), 0)


class BenchmarkTest(unittest.TestCase):
    def test_the_benchmark_counts_only_its_own_sessions_processes(self):
        sys.path.insert(0, os.path.join(h.SOURCE, "bench"))
        import wayland_vs_xmatrix as bench  # pylint: disable=import-outside-toplevel
        sleep = os.path.realpath(shutil.which("sleep"))
        own, other = tempfile.mkdtemp(), tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, own)
        self.addCleanup(shutil.rmtree, other)
        ours = subprocess.Popen([sleep, "30"], env={"XDG_RUNTIME_DIR": own})
        theirs = subprocess.Popen([sleep, "30"], env={"XDG_RUNTIME_DIR": other})
        for process in (ours, theirs):
            self.addCleanup(process.wait)
            self.addCleanup(process.kill)
        self.assertTrue(w.wait_until(lambda: os.readlink("/proc/%d/exe" % theirs.pid) == sleep, 5))
        self.assertEqual(bench.pids_of(own, path=sleep), [ours.pid])
        self.assertEqual(bench.pids_of(own, comm="sleep"), [ours.pid])


if __name__ == "__main__":
    unittest.main()
