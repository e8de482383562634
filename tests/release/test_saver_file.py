"""The shipped glyphrain.scr as a file: a program of its architecture, small, carrying every
resource the saver and the system read, and a manifest that names its own architecture."""

import os
import re
import unittest

import pe

SCR = os.environ.get("GLYPHRAIN_SCR", "")
ARCH = os.environ.get("GLYPHRAIN_SCR_ARCH", "i686")
# Each build's own architecture, as side-by-side assemblies name it.
MANIFEST_ARCH = {"i686": "x86", "x86_64": "amd64"}
MOST_BYTES = 200 * 1024


class SaverFile(unittest.TestCase):
    def setUp(self):
        if not SCR:
            self.skipTest("GLYPHRAIN_SCR not set")
        self.scr = pe.read(SCR)

    def test_is_a_small_program_of_its_architecture(self):
        self.assertEqual(self.scr.arch, ARCH)
        self.assertLess(len(self.scr.data), MOST_BYTES)

    def test_carries_the_resources_the_saver_and_the_system_read(self):
        resources = self.scr.resources()
        for kind, name in ((pe.RT_DIALOG, 101), (pe.RT_BITMAP, 104), (pe.RT_GROUP_CURSOR, 105),
                           (pe.RT_GROUP_ICON, 106), (pe.RT_VERSION, 1), (pe.RT_MANIFEST, 1)):
            self.assertIn((kind, name), resources, "resource %d of type %d" % (name, kind))
        # String 1 is the second entry of the first block of sixteen: a length, then UTF-16.
        (block,) = resources[pe.RT_STRING, 1].values()
        first = int.from_bytes(block[:2], "little")
        at = 2 + 2 * first
        length = int.from_bytes(block[at:at + 2], "little")
        self.assertEqual(block[at + 2:at + 2 + 2 * length].decode("utf-16-le"),
                         "Glyphrain Screen Saver")
        # The glyph sheet: a packed 8-bit bitmap of 364 x 70 pixels.
        (sheet,) = resources[pe.RT_BITMAP, 104].values()
        number = lambda start, end: int.from_bytes(sheet[start:end], "little")
        self.assertEqual((number(4, 8), number(8, 12), number(14, 16)), (364, 70, 8))

    def test_manifest_names_its_own_architecture_and_asks_for_real_pixels(self):
        (manifest,) = self.scr.resources()[pe.RT_MANIFEST, 1].values()
        text = manifest.decode("utf-8")
        own = MANIFEST_ARCH[ARCH]
        # The saver's own identity and the Common Controls 6 it depends on.
        self.assertEqual(re.findall(r'processorArchitecture="([^"]*)"', text), [own, own])
        self.assertIn('name="Microsoft.Windows.Common-Controls" version="6.0.0.0"', text)
        self.assertIn(">true/pm</dpiAware>", text)
        self.assertIn(">PerMonitorV2, PerMonitor</dpiAwareness>", text)


if __name__ == "__main__":
    unittest.main()
