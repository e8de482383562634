"""The options that set the saver's settings for one run, on the real glyphrain: what they
refuse, that they show in the picture, and that nothing of them is saved."""

import os
import shutil
import signal
import subprocess
import time
import unittest

import linux_harness as h


class RunOptionsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = h.Display(1024, 768)

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def setUp(self):
        self.home = h.settings_home()
        self.env = dict(self.display.env, XDG_CONFIG_HOME=self.home)

    def tearDown(self):
        shutil.rmtree(self.home, ignore_errors=True)

    def test_values_outside_a_setting_range_are_refused(self):
        cases = [["-speed", "0"], ["-speed", "11"], ["--speed", "x"], ["-density", "4"],
                 ["-density", ""], ["-message-speed", "501"], ["-font-size", "7"],
                 ["-font-size", "99999999999"], ["-font-size"], ["-message"],
                 ["-message", "m"] * 17]
        for args in cases:
            with self.subTest(args=args):
                done = subprocess.run([h.GLYPHRAIN] + args, env=self.env, capture_output=True,
                                      timeout=20)
                self.assertEqual(done.returncode, 2)
                self.assertIn(args[0].lstrip("-").encode(), done.stderr)
                self.assertEqual(done.stdout, b"")
        self.assertFalse(os.path.exists(h.settings_path(self.home)))

    def test_a_message_given_for_the_run_shows_and_is_not_saved(self):
        h.write_settings(self.home, ['"Density"=dword:00000014'])
        with open(h.settings_path(self.home), "rb") as f:
            stored = f.read()
        fast = ["-speed", "1", "-message-speed", "500", "-font-size", "30", "-no-random"]
        for args, shows in ((fast, False), (fast + ["-message", "HI"], True)):
            with self.subTest(args=args):
                window = h.PlainWindow(self.display.name, 1024, 768)
                hack = subprocess.Popen([h.GLYPHRAIN, "-window-id", str(window.id)] + args,
                                        env=self.env)
                try:
                    time.sleep(1.5)
                    self.assertEqual(h.message_shows(self.display, str(window.id), 72, 54,
                                                      tries=12), shows)
                    hack.send_signal(signal.SIGTERM)
                    self.assertEqual(h.wait_for_exit(hack), 0)
                finally:
                    if hack.poll() is None:
                        hack.kill()
                        hack.wait()
                    window.close()
        with open(h.settings_path(self.home), "rb") as f:
            self.assertEqual(f.read(), stored)


if __name__ == "__main__":
    unittest.main()
