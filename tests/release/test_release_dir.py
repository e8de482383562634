"""The release folder as cmake/release.cmake writes it: both savers, each in the folder of its
architecture, the installer, their zip with the README and the licence, and sums that match."""

import hashlib
import os
import subprocess
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
SCR = os.environ.get("GLYPHRAIN_SCR", "")
SCR64 = os.environ.get("GLYPHRAIN_SCR64", "")
INSTALLER = os.environ.get("GLYPHRAIN_INSTALLER", "")
CMAKE = os.environ.get("GLYPHRAIN_CMAKE", "cmake")


class ReleaseDir(unittest.TestCase):
    def test_release_holds_the_files_their_zip_and_matching_sums(self):
        if not (SCR and SCR64 and INSTALLER):
            self.skipTest("GLYPHRAIN_SCR, GLYPHRAIN_SCR64 or GLYPHRAIN_INSTALLER not set")
        with tempfile.TemporaryDirectory() as tmp:
            dist = os.path.join(tmp, "dist")
            subprocess.run([CMAKE, "-DSCR=" + SCR, "-DSCR64=" + SCR64, "-DINSTALLER=" + INSTALLER,
                            "-DVERSION=9.8", "-DSOURCE_DIR=" + SOURCE, "-DDIST=" + dist,
                            "-P", os.path.join(SOURCE, "cmake", "release.cmake")],
                           check=True, capture_output=True)
            installer = os.path.basename(INSTALLER)
            zip_name = "glyphrain-9.8-windows.zip"
            savers = {"x86/glyphrain.scr": SCR, "x64/glyphrain.scr": SCR64}
            files = sorted(list(savers) + [installer, zip_name])
            found = sorted(os.path.relpath(os.path.join(folder, name), dist)
                           for folder, _, names in os.walk(dist) for name in names)
            self.assertEqual(found, sorted(files + ["SHA256SUMS"]))
            with zipfile.ZipFile(os.path.join(dist, zip_name)) as z:
                self.assertEqual(sorted(z.namelist()), sorted(
                    list(savers) + [installer, "README.txt", "LICENSE.txt"]))
                for name, path in savers.items():
                    with open(path, "rb") as f:
                        self.assertEqual(z.read(name), f.read(), name)
                    with open(os.path.join(dist, name), "rb") as f, open(path, "rb") as g:
                        self.assertEqual(f.read(), g.read(), name)
                with open(os.path.join(SOURCE, "LICENSE"), "rb") as f:
                    self.assertEqual(z.read("LICENSE.txt"), f.read())
            with open(os.path.join(dist, "SHA256SUMS")) as f:
                sums = [line.split("  ") for line in f.read().splitlines()]
            self.assertEqual(sorted(name for _, name in sums), files)
            for digest, name in sums:
                with open(os.path.join(dist, name), "rb") as f:
                    self.assertEqual(hashlib.sha256(f.read()).hexdigest(), digest, name)


if __name__ == "__main__":
    unittest.main()
