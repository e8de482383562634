"""The release folder as cmake/release.cmake writes it: both savers, each in the folder of its
architecture, the installer, their zip with the README and the licence, and sums that match."""

import hashlib
import os
import re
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
PANDOC = os.environ.get("GLYPHRAIN_PANDOC", "pandoc")
ZIP = os.environ.get("GLYPHRAIN_ZIP", "zip")


def write_release(dist, env=None):
    subprocess.run([CMAKE, "-DSCR=" + SCR, "-DSCR64=" + SCR64, "-DINSTALLER=" + INSTALLER,
                    "-DVERSION=9.8", "-DSOURCE_DIR=" + SOURCE, "-DDIST=" + dist,
                    "-DPANDOC=" + PANDOC, "-DZIP=" + ZIP,
                    "-P", os.path.join(SOURCE, "cmake", "release.cmake")],
                   check=True, capture_output=True, env=env)


class ReleaseDir(unittest.TestCase):
    def setUp(self):
        if not (SCR and SCR64 and INSTALLER):
            self.skipTest("GLYPHRAIN_SCR, GLYPHRAIN_SCR64 or GLYPHRAIN_INSTALLER not set")

    def test_release_holds_the_files_their_zip_and_matching_sums(self):
        with tempfile.TemporaryDirectory() as tmp:
            dist = os.path.join(tmp, "dist")
            write_release(dist)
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
                    self.assertEqual(z.read("LICENSE.txt"), f.read().replace(b"\n", b"\r\n"))
            with open(os.path.join(dist, "SHA256SUMS")) as f:
                sums = [line.split("  ") for line in f.read().splitlines()]
            self.assertEqual(sorted(name for _, name in sums), files)
            for digest, name in sums:
                with open(os.path.join(dist, name), "rb") as f:
                    self.assertEqual(hashlib.sha256(f.read()).hexdigest(), digest, name)

    def test_readme_is_plain_text_with_windows_line_ends(self):
        with tempfile.TemporaryDirectory() as tmp:
            write_release(tmp)
            with zipfile.ZipFile(os.path.join(tmp, "glyphrain-9.8-windows.zip")) as z:
                data = z.read("README.txt")
        # UTF-8 that Notepad knows by its mark; every line ends in CR LF.
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"))
        text = data[3:].decode("utf-8")
        self.assertNotIn("\n", text.replace("\r\n", ""))
        self.assertNotIn("\r", text.replace("\r\n", ""))
        lines = text.split("\r\n")
        # None of Markdown's marks: headings, emphasis, code marks, links, pictures.
        for mark in ("**", "`", "](", "<a ", "\\_"):
            self.assertEqual([line for line in lines if mark in line], [], mark)
        self.assertEqual([line for line in lines if line.startswith("#")], [])
        # The headings stand out, underlined; the installer is named.
        self.assertEqual(lines[:2], ["Glyphrain", "========="])
        self.assertIn("Installing on Windows\r\n---------------------", text)
        self.assertIn("GlyphrainSetup-", text)

    def test_readme_names_no_older_installer_by_this_release(self):
        # The older installers that put the 32-bit saver into SysWOW64 came before this
        # release, whose installer moves that copy.
        with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
            version = re.search(r"project\(glyphrain VERSION ([0-9.]+)", f.read()).group(1)
        with open(os.path.join(SOURCE, "README.md")) as f:
            paragraphs = f.read().split("\n\n")
        for paragraph in paragraphs:
            if "SysWOW64" in paragraph and " did" in paragraph:
                self.assertNotIn("%s did" % version, paragraph)

    def test_the_zip_is_the_same_in_any_time_zone_and_for_any_outer_time(self):
        zips = []
        with tempfile.TemporaryDirectory() as tmp:
            for n, (zone, epoch) in enumerate((("UTC", "1"), ("Asia/Kathmandu", "2000000000"))):
                dist = os.path.join(tmp, str(n))
                write_release(dist, dict(os.environ, TZ=zone, SOURCE_DATE_EPOCH=epoch))
                with open(os.path.join(dist, "glyphrain-9.8-windows.zip"), "rb") as f:
                    zips.append(f.read())
        self.assertTrue(zips[0] == zips[1], "the zips differ")


if __name__ == "__main__":
    unittest.main()
