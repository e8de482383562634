"""The real glyphrain started as a screen-saver host starts it: inside a window it is given."""

import signal
import time
import unittest

import linux_harness as h


def lit_cells(shot, columns, rows):
    black = bytes(h.CELL * h.CELL * 3)
    return {(c, r) for c in range(columns) for r in range(rows) if h.cell(shot, c, r) != black}


class HostedTest(unittest.TestCase):
    def setUp(self):
        self.display = h.Display(1024, 768)
        self.addCleanup(self.display.close)
        self.display.write_settings(['"GlyphrainSpeed"=dword:00000002'])

    def host(self, width, height):
        probe = self.display.probe(width, height)
        self.addCleanup(probe.close)
        return probe

    def wait_for_rain(self, columns, rows, minimum=20, timeout=10):
        deadline = time.time() + timeout
        while time.time() < deadline:
            shot = self.display.screenshot()
            lit = lit_cells(shot, columns, rows)
            if len(lit) >= minimum:
                return shot, lit
            time.sleep(0.3)
        self.fail("no rain in the window")

    def test_draws_into_the_window_follows_its_size_and_ends_on_sigterm(self):
        for how in ("-window-id decimal", "-window-id hex", "XSCREENSAVER_WINDOW"):
            with self.subTest(how):
                probe = self.host(420, 280)
                if how == "-window-id decimal":
                    saver = self.display.start(["-window-id", str(probe.window)])
                elif how == "-window-id hex":
                    saver = self.display.start(["-window-id", hex(probe.window)])
                else:
                    saver = self.display.start(
                        ["-root"], env={"XSCREENSAVER_WINDOW": hex(probe.window)})
                shot, lit = self.wait_for_rain(31, 21)
                # Drawing stays inside the window: 420 / 14 + 1 = 31 columns, all but one seen.
                self.assertTrue(h.region_is_black(shot, 434, 0, 1024, 768))
                self.assertIsNone(self.display.saver_window(timeout=0), "a window of its own")
                # The host owns input: nothing of it ends the saver.
                self.display.xdotool("key", "a", "click", "1", "mousemove", "900", "700")
                self.assertTrue(h.alive_after(saver, 0.5), "input ended a hosted saver")

                probe.command("resize 700 500")
                deadline = time.time() + 15
                while time.time() < deadline:
                    wide = lit_cells(self.display.screenshot(), 51, 36)
                    if any(c >= 31 for c, _ in wide) and any(r >= 21 for _, r in wide):
                        break
                    time.sleep(0.3)
                else:
                    self.fail("the rain did not grow into the larger window")

                started = time.time()
                self.assertEqual(h.terminate(saver, signal.SIGTERM if how != "XSCREENSAVER_WINDOW"
                                             else signal.SIGINT), 0)
                self.assertLess(time.time() - started, 1.5)
                probe.close()

    def test_the_picture_survives_being_covered_and_uncovered(self):
        probe = self.host(400, 300)
        self.display.write_settings(['"GlyphrainSpeed"=dword:0000000a', '"Density"=dword:00000032'])
        saver = self.display.start(["-window-id", str(probe.window)])
        self.addCleanup(lambda: saver.poll() is None and h.finish(saver, 0))
        # Rain over most of the covered 200 x 200 corner (14 x 14 cells).
        deadline = time.time() + 20
        while time.time() < deadline:
            before = lit_cells(self.display.screenshot(), 14, 14)
            if len(before) >= 60:
                break
            time.sleep(0.5)
        self.assertGreaterEqual(len(before), 60)
        probe.command("cover")
        time.sleep(0.3)
        probe.command("uncover")
        # Without the picture kept, the corner would be black but for the few cells drawn since.
        # The repaint follows the exposure a moment later on a loaded machine: a few frames at
        # most are waited for.
        deadline = time.time() + 0.5
        while True:
            after = lit_cells(self.display.screenshot(), 14, 14)
            if len(after) > 0.7 * len(before) or time.time() > deadline:
                break
            time.sleep(0.05)
        self.assertGreater(len(after), 0.7 * len(before))
        self.assertEqual(h.terminate(saver), 0)

    def test_input_held_by_another_client_changes_nothing(self):
        # The host owns input, so a grab held elsewhere is no reason to stop.
        holder = h.GrabHolder(self.display, "both")
        self.addCleanup(holder.close)
        probe = self.host(420, 280)
        saver = self.display.start(["-window-id", str(probe.window)])
        self.addCleanup(lambda: saver.poll() is None and h.finish(saver, 0))
        self.wait_for_rain(31, 21)
        saver.send_signal(signal.SIGTERM)
        _, err = saver.communicate(timeout=5)
        self.assertEqual((saver.returncode, err), (0, b""))

    def test_a_window_that_does_not_exist_is_reported(self):
        result = self.display.run(["-window-id", "0x7ffffff"])
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"no window 0x7ffffff", result.stderr)


if __name__ == "__main__":
    unittest.main()
