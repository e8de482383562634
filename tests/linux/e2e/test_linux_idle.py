"""glyphrain -idle TIME, the idle starter, on the desktops that have no saver host of their own
to start it: headless sway (its idle protocol, org_kde_kwin_idle) as an ordinary account, and
Xvfb (MIT-SCREEN-SAVER) with input through xdotool. Its run on GNOME's compositor is in
test_linux_gnome."""

import os
import signal
import subprocess
import time
import unittest

import linux_harness as h
import wayland_session as w
from test_linux_monitors import children


class SwayIdleTest(unittest.TestCase):
    def setUp(self):
        self.sway = w.Sway()
        self.addCleanup(self.sway.close)
        self.addCleanup(lambda: self.assertEqual(w.end_leftovers(), 0, "processes were left"))
        self.sway.set_output("HEADLESS-1", 800, 600)

    def test_starts_it_when_idle_and_again_after_a_key(self):
        starter = self.sway.start([h.GLYPHRAIN, "-idle", "2s"])
        self.addCleanup(lambda: h.finish(starter, 0))
        # Keys keep the session awake: nothing starts while they come.
        for _ in range(4):
            self.sway.type_key("a")
            time.sleep(0.5)
            self.assertEqual(w.front_end_processes(), [], "started while keys came")
        for run in range(2):
            self.assertTrue(w.wait_until(lambda: len(w.front_end_processes()) == 2, 10),
                            "not started when idle (run %d)" % run)
            self.sway.type_key("Escape")
            self.assertTrue(w.wait_until(lambda: not w.front_end_processes(), 5))
            self.assertIsNone(starter.poll(), "the starter ended with its saver")
        self.assertTrue(w.wait_until(lambda: len(w.front_end_processes()) == 2, 10))
        starter.send_signal(signal.SIGTERM)
        self.assertEqual(h.wait_for_exit(starter), 0)
        self.assertTrue(w.wait_until(lambda: not w.front_end_processes(), 5))

    def test_a_killed_saver_comes_back_after_the_idle_time_without_input(self):
        starter = self.sway.start([h.GLYPHRAIN, "-idle", "2s"])
        self.addCleanup(lambda: h.finish(starter, 0))
        for run in range(2):
            self.assertTrue(w.wait_until(lambda: len(w.front_end_processes()) == 2, 10),
                            "not started (run %d)" % run)
            os.kill(children(starter.pid)[0], signal.SIGKILL)
            self.assertTrue(w.wait_until(lambda: not w.front_end_processes(), 5))
            self.assertTrue(h.alive_after(starter, 1), "the starter ended")
            self.assertEqual(w.front_end_processes(), [], "started again before the idle time")
        self.assertTrue(w.wait_until(lambda: len(w.front_end_processes()) == 2, 10),
                        "not started again without input")
        starter.send_signal(signal.SIGTERM)
        self.assertEqual(h.wait_for_exit(starter), 0)


class X11IdleTest(unittest.TestCase):
    def setUp(self):
        self.display = h.Display(800, 600)
        self.addCleanup(self.display.close)

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + list(args), env=self.display.env, check=True)

    def test_input_postpones_it_a_key_ends_it_and_it_comes_again(self):
        starter = subprocess.Popen([h.GLYPHRAIN, "-idle", "2s"], env=self.display.env,
                                   stderr=subprocess.PIPE)
        self.addCleanup(lambda: h.finish(starter, 0))
        for step in range(8):
            self.xdotool("mousemove_relative", "--", "5" if step % 2 else "-5", "0")
            time.sleep(0.5)
            self.assertEqual(children(starter.pid), [], "started while the pointer moved")
        self.assertTrue(w.wait_until(lambda: children(starter.pid), 10), "not started when idle")
        saver = children(starter.pid)[0]
        # The front door beside the starter, which has become the X11 saver beside it.
        x11_saver = os.path.join(os.path.dirname(os.path.realpath(h.GLYPHRAIN)), "glyphrain-x11")
        self.assertTrue(w.wait_until(lambda: os.readlink("/proc/%d/exe" % saver) == x11_saver, 5))
        # The saver's window is up when it takes keys; a key ends it, and only it.
        self.assertTrue(w.wait_until(lambda: subprocess.run(
            ["xdotool", "search", "--name", h.SAVER_TITLE], env=self.display.env,
            capture_output=True).returncode == 0, 10))
        time.sleep(0.5)
        self.xdotool("key", "a")
        self.assertTrue(w.wait_until(lambda: not children(starter.pid), 5), "a key did not end it")
        self.assertTrue(w.wait_until(lambda: children(starter.pid), 10), "not started again")
        saver = children(starter.pid)[0]
        starter.send_signal(signal.SIGTERM)
        self.assertEqual(h.wait_for_exit(starter), 0)
        self.assertTrue(w.wait_until(lambda: not os.path.exists("/proc/%d" % saver), 5),
                        "the saver outlived its starter")

    def test_the_runs_get_every_option_but_its_own(self):
        # A -message spelt -idle is the saver's: only the starter's -idle TIME is taken out.
        starter = self.display.start(["-idle", "1s", "-message", "-idle", "-speed", "3"])
        self.addCleanup(lambda: h.finish(starter, 0))
        self.assertTrue(w.wait_until(lambda: children(starter.pid), 10), "not started when idle")
        saver = children(starter.pid)[0]
        with open("/proc/%d/cmdline" % saver, "rb") as f:
            words = f.read().split(b"\0")[1:-1]
        self.assertEqual(words, [b"-message", b"-idle", b"-speed", b"3"])
        time.sleep(1)
        self.assertTrue(os.path.exists("/proc/%d" % saver), "the saver ended")
        self.assertEqual(h.terminate(starter), 0)

    def test_it_ends_with_its_x_server_and_frees_the_display_for_the_next(self):
        starter = self.display.start(["-idle", "10"])
        self.addCleanup(lambda: h.finish(starter, 0))
        self.assertTrue(h.alive_after(starter, 1), "the starter ended")
        self.display.server.terminate()
        self.display.server.wait()
        self.assertEqual(h.wait_for_exit(starter, 5), 1, "the starter outlived its server")
        self.assertIn(b"the X server went away", starter.stderr.read())
        # A new server on the same display gets a starter of its own, not "runs already".
        self.display.server = subprocess.Popen(
            ["Xvfb", self.display.name, "-screen", "0", "800x600x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        socket = "/tmp/.X11-unix/X" + self.display.name[1:]
        self.assertTrue(w.wait_until(lambda: os.path.exists(socket), 10), "no new server")
        second = self.display.start(["-idle", "10"])
        self.addCleanup(lambda: h.finish(second, 0))
        self.assertTrue(h.alive_after(second, 1.5), "the new server's starter ended")
        self.assertEqual(h.terminate(second), 0)

    def test_an_end_signal_in_its_first_milliseconds_ends_it_with_0(self):
        # From half a millisecond after the start returns, as the front door's own test has it.
        failures = []
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            for delay_ms in (0.5, 2, 8, 50):
                starter = self.display.start(["-idle", "10"])
                time.sleep(delay_ms / 1000)
                starter.send_signal(sig)
                code = h.finish(starter, 5)
                if code != 0:
                    failures.append((sig.name, delay_ms, code))
        self.assertEqual(failures, [])

    def test_no_way_to_learn_the_idle_time_ends_it_with_1(self):
        env = {"PATH": "/usr/bin:/bin", "HOME": self.display.config}
        result = subprocess.run([h.GLYPHRAIN, "-idle", "1"], env=env, capture_output=True,
                                timeout=10)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"no way to learn how long it has been idle", result.stderr)
        result = subprocess.run([h.GLYPHRAIN, "-idle", "0"], env=env, capture_output=True,
                                timeout=10)
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"-idle needs minutes", result.stderr)


if __name__ == "__main__":
    unittest.main()
