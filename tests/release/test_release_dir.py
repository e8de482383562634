"""The release folder as cmake/release.cmake writes it: the saver, the installer, their zip with
the README and the licence, and sums that match."""

import hashlib
import os
import subprocess
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
SCR = os.environ.get("GLYPHRAIN_SCR", "")
INSTALLER = os.environ.get("GLYPHRAIN_INSTALLER", "")
CMAKE = os.environ.get("GLYPHRAIN_CMAKE", "cmake")


class ReleaseDir(unittest.TestCase):
    def test_release_holds_the_files_their_zip_and_matching_sums(self):
        if not (SCR and INSTALLER):
            self.skipTest("GLYPHRAIN_SCR or GLYPHRAIN_INSTALLER not set")
        with tempfile.TemporaryDirectory() as tmp:
            dist = os.path.join(tmp, "dist")
            subprocess.run([CMAKE, "-DSCR=" + SCR, "-DINSTALLER=" + INSTALLER,
                            "-DVERSION=9.8", "-DSOURCE_DIR=" + SOURCE, "-DDIST=" + dist,
                            "-P", os.path.join(SOURCE, "cmake", "release.cmake")],
                           check=True, capture_output=True)
            installer = os.path.basename(INSTALLER)
            zip_name = "glyphrain-9.8-windows.zip"
            self.assertEqual(sorted(os.listdir(dist)),
                             sorted(["glyphrain.scr", installer, zip_name, "SHA256SUMS"]))
            with zipfile.ZipFile(os.path.join(dist, zip_name)) as z:
                self.assertEqual(sorted(z.namelist()), sorted(
                    ["glyphrain.scr", installer, "README.txt", "LICENSE.txt"]))
                with open(SCR, "rb") as f:
                    self.assertEqual(z.read("glyphrain.scr"), f.read())
                with open(os.path.join(SOURCE, "LICENSE"), "rb") as f:
                    self.assertEqual(z.read("LICENSE.txt"), f.read())
            with open(os.path.join(dist, "SHA256SUMS")) as f:
                sums = [line.split("  ") for line in f.read().splitlines()]
            self.assertEqual(sorted(name for _, name in sums),
                             sorted(["glyphrain.scr", installer, zip_name]))
            for digest, name in sums:
                with open(os.path.join(dist, name), "rb") as f:
                    self.assertEqual(hashlib.sha256(f.read()).hexdigest(), digest, name)


if __name__ == "__main__":
    unittest.main()
