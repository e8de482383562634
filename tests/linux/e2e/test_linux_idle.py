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
