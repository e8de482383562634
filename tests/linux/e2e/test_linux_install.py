"""Installing by hand: cmake --install into any prefix puts the hack, its option description,
the desktop entries and the manual page where the package has them, the entries naming the hack
where it was put."""

import os
import shutil
import subprocess
import tempfile
import unittest

import linux_harness as h
from test_linux_package import EXPECTED_FILES, HACK


class InstallTest(unittest.TestCase):
    """cmake --install by hand, into any prefix: the same files, the entries naming the hack
    where it was put."""

    def test_install_into_a_prefix(self):
        prefix = tempfile.mkdtemp(prefix="glyphrain-prefix-")
        try:
            out = subprocess.run(["cmake", "--install", h.BUILD, "--prefix", prefix],
                                 capture_output=True, text=True, timeout=120)
            self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
            for path in EXPECTED_FILES:
                self.assertTrue(os.path.exists(prefix + path[len("/usr"):]), path)
            hack = prefix + HACK[len("/usr"):]
            self.assertEqual(os.path.realpath(prefix + "/bin/glyphrain"), hack)
            with open(prefix + "/share/applications/screensavers/glyphrain.desktop") as f:
                self.assertIn("\nExec=%s -root\n" % hack, f.read())
            with open(prefix + "/share/applications/glyphrain-settings.desktop") as f:
                self.assertIn("\nExec=%s -settings\n" % hack, f.read())
            done = subprocess.run([prefix + "/bin/glyphrain", "--help"], capture_output=True)
            self.assertEqual(done.returncode, 0)
            # The installed programs find the catalogues installed beside them (German).
            german = subprocess.run([prefix + "/bin/glyphrain", "--help"], capture_output=True,
                                    env=h.in_locale(os.environ, "de_DE.UTF-8"), text=True)
            self.assertTrue(german.stdout.startswith("Aufruf: glyphrain"), german.stdout)
            # Through the link, the dialog is found beside the hack (here it finds no display).
            env = h.in_locale(dict(os.environ, DISPLAY=":9999", XDG_CONFIG_HOME=prefix),
                              h.ENGLISH)
            env.pop("WAYLAND_DISPLAY", None)
            dialog = subprocess.run([prefix + "/bin/glyphrain", "-settings"], env=env,
                                    capture_output=True, timeout=30)
            self.assertNotIn(b"cannot run", dialog.stderr)
            self.assertIn(b"X display", dialog.stderr)
            # The terminal saver too (here it finds no terminal).
            saver = subprocess.run([prefix + "/bin/glyphrain", "-terminal"], env=env,
                                   stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
            self.assertNotIn(b"cannot run", saver.stderr)
            self.assertIn(b"not a terminal", saver.stderr)
        finally:
            shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
