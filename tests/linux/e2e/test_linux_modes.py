"""The Windows switches and the Linux options of the real glyphrain, without a saver window."""

import os
import shutil
import tempfile
import time
import unittest

import linux_harness as h


class ModesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = h.Display(800, 600)

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    # The switches that open the settings dialog (/c, /c:N, -settings) are driven in
    # test_linux_dialog. Only the Windows switches that exist are taken for one: any other is
    # an unknown option, with the usage hint.
    def test_each_start_exits_as_it_must(self):
        cases = [
            # arguments, exit code, text expected on stdout, on stderr
            (["/p", "0"], 0, b"", b""),
            (["/p"], 0, b"", b""),
            (["/a"], 0, b"", b""),
            (["-A:77"], 0, b"", b""),
            (["--help"], 0, b"-window-id ID", b""),
            (["--version"], 0, b"glyphrain %s\n" % h.VERSION.encode(), b""),
            (["-bogus"], 2, b"", b"unknown option '-bogus'"),
            (["-v"], 2, b"", b"unknown option '-v'\nTry 'glyphrain --help' for the options."),
            (["-V"], 2, b"", b"unknown option '-V'"),
            (["-q"], 2, b"", b"unknown option '-q'"),
            (["-x"], 2, b"", b"unknown option '-x'"),
            (["/x:12"], 2, b"", b"unknown option '/x:12'"),
            (["-window-id"], 2, b"", b"needs a value"),
            (["-window-id", "12z"], 2, b"", b"decimal or 0x hexadecimal"),
            (["word"], 2, b"", b"unexpected argument 'word'"),
        ]
        for args, code, out, err in cases:
            with self.subTest(args=args):
                started = time.time()
                result = self.display.run(args)
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertLess(time.time() - started, 5)
                self.assertIn(out, result.stdout)
                self.assertIn(err, result.stderr)
                if not err:
                    self.assertEqual(result.stderr, b"")
                self.assertIsNone(self.display.saver_window(timeout=0))

    def test_without_a_display_the_saver_says_so(self):
        result = h.subprocess.run([h.GLYPHRAIN], env=dict(self.display.env, DISPLAY=":9999"),
                                  capture_output=True, timeout=20)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"cannot open the X display", result.stderr)

    def test_without_its_settings_executable_the_dialog_switches_say_so(self):
        # glyphrain alone in a folder, glyphrain-settings on the search path beside it: the
        # dialog is looked for next to the running executable only.
        folder = tempfile.mkdtemp(prefix="glyphrain-alone-")
        self.addCleanup(shutil.rmtree, folder, True)
        alone = os.path.join(folder, "glyphrain")
        shutil.copy(h.GLYPHRAIN, alone)
        env = dict(self.display.env,
                   PATH=os.path.dirname(os.path.abspath(h.GLYPHRAIN)) + ":" + os.environ["PATH"])
        for args in (["-settings"], ["/c"], ["/c:1234"], ["-C"]):
            with self.subTest(args=args):
                result = h.subprocess.run([alone] + args, env=env, capture_output=True,
                                          timeout=20)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(b"cannot run " + folder.encode() + b"/glyphrain-settings",
                              result.stderr)
                self.assertIsNone(self.display.saver_window(timeout=0))


if __name__ == "__main__":
    unittest.main()
