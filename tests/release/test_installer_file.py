"""The installer as a file: a 32-bit Windows program carrying the saver's icon images and its
version information."""

import os
import struct
import unittest

import pe

HERE = os.path.dirname(os.path.abspath(__file__))
INSTALLER = os.environ.get("GLYPHRAIN_INSTALLER", "")
ICON = os.path.join(HERE, "..", "..", "resources", "glyphrain.ico")


class InstallerFile(unittest.TestCase):
    def setUp(self):
        if not INSTALLER:
            self.skipTest("GLYPHRAIN_INSTALLER not set")
        with open(INSTALLER, "rb") as f:
            self.data = f.read()

    def test_is_a_32_bit_program(self):
        self.assertEqual(pe.PeFile(self.data).machine, 0x14C)

    def test_carries_every_image_of_the_saver_icon(self):
        with open(ICON, "rb") as f:
            icon = f.read()
        count = struct.unpack_from("<H", icon, 4)[0]
        self.assertGreater(count, 0)
        for i in range(count):
            size, offset = struct.unpack_from("<II", icon, 6 + 16 * i + 8)
            self.assertIn(icon[offset:offset + size], self.data, "icon image %d" % i)

    def test_carries_its_version_information(self):
        version = os.path.basename(INSTALLER)[len("GlyphrainSetup-"):-len(".exe")]
        numbers = (version.split(".") + ["0", "0", "0"])[:4]
        for text in ("Glyphrain Screen Saver Setup", "Brixo", ".".join(numbers),
                     "GlyphrainSetup-%s.exe" % version):
            self.assertIn(text.encode("utf-16-le"), self.data, text)


if __name__ == "__main__":
    unittest.main()
