"""The shipped glyphrain.scr as a file: a program of its architecture, small, carrying every
resource the saver and the system read, and a manifest that names its own architecture."""

import gettext
import io
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest

import pe

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(SOURCE, "tools"))
import dialog_resources  # noqa: E402

SCR = os.environ.get("GLYPHRAIN_SCR", "")
ARCH = os.environ.get("GLYPHRAIN_SCR_ARCH", "i686")
WINDRES = os.environ.get("GLYPHRAIN_WINDRES", "")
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
        # Dialog 101 and string 1 in English and in the language of each catalogue; string 1
        # is the saver's name as the catalogue gives it.
        names = {dialog_resources.ENGLISH[1]: "Glyphrain Screen Saver"}
        for code, language in catalogue_languages().items():
            names[language] = catalogue(code).gettext("Glyphrain Screen Saver")
        self.assertEqual(set(resources[pe.RT_DIALOG, 101]), set(names))
        self.assertEqual(set(resources[pe.RT_STRING, 1]), set(names))
        for language, name in names.items():
            self.assertEqual(string_1(resources[pe.RT_STRING, 1][language]), name,
                             "language 0x%04x" % language)
        # The glyph sheet: a packed 8-bit bitmap of 364 x 70 pixels.
        (sheet,) = resources[pe.RT_BITMAP, 104].values()
        number = lambda start, end: int.from_bytes(sheet[start:end], "little")
        self.assertEqual((number(4, 8), number(8, 12), number(14, 16)), (364, 70, 8))

    def test_chinese_dialog_is_the_original_template_and_the_later_controls_after_it(self):
        if not WINDRES:
            self.skipTest("GLYPHRAIN_WINDRES not set")
        with tempfile.TemporaryDirectory() as folder:
            compiled = os.path.join(folder, "dialog.res")
            subprocess.run([WINDRES, "-c", "65001", "-I", os.path.join(SOURCE, "resources"),
                            "-O", "res", "-i", os.path.join(SOURCE, "tests", "release", "fixtures",
                                                            "dialog_zh_CN.rc"),
                            "-o", compiled], check=True)
            with open(compiled, "rb") as f:
                original = res_entries(f.read())
        chinese = dialog_resources.LANGUAGES["zh_CN"]
        shipped = dialog_parts(self.scr.resources()[pe.RT_DIALOG, 101][chinese])
        wanted = dialog_parts(original[pe.RT_DIALOG, 101, chinese])
        # The original header but for its count of controls and its height, which grows by
        # the row of the later controls; every original control byte for byte, in its order;
        # the later ones after them.
        self.assertEqual(shipped["header"], wanted["header"])
        self.assertEqual(shipped["width"], wanted["width"])
        self.assertEqual(shipped["height"], wanted["height"] + 18)
        self.assertEqual(shipped["items"][:len(wanted["items"])], wanted["items"])
        self.assertEqual(len(shipped["items"]), len(wanted["items"]) + 6)

    def test_manifest_names_its_own_architecture_and_asks_for_real_pixels(self):
        (manifest,) = self.scr.resources()[pe.RT_MANIFEST, 1].values()
        text = manifest.decode("utf-8")
        own = MANIFEST_ARCH[ARCH]
        # The saver's own identity and the Common Controls 6 it depends on.
        self.assertEqual(re.findall(r'processorArchitecture="([^"]*)"', text), [own, own])
        self.assertIn('name="Microsoft.Windows.Common-Controls" version="6.0.0.0"', text)
        self.assertIn(">true/pm</dpiAware>", text)
        self.assertIn(">PerMonitorV2, PerMonitor</dpiAwareness>", text)


def catalogue_languages():
    """{catalogue code: Windows language id} of the catalogues in po/."""
    codes = [name[:-3] for name in os.listdir(os.path.join(SOURCE, "po")) if name.endswith(".po")]
    return {code: dialog_resources.LANGUAGES[code] for code in codes}


def catalogue(code):
    mo = subprocess.run(["msgfmt", "-o", "-", os.path.join(SOURCE, "po", code + ".po")],
                        check=True, capture_output=True).stdout
    return gettext.GNUTranslations(io.BytesIO(mo))


def string_1(block):
    """String 1 of the first block of sixteen: the second entry, a length, then UTF-16."""
    first = int.from_bytes(block[:2], "little")
    at = 2 + 2 * first
    length = int.from_bytes(block[at:at + 2], "little")
    return block[at + 2:at + 2 + 2 * length].decode("utf-16-le")


def dialog_parts(data):
    """An extended dialog template (DLGTEMPLATEEX) in parts: its header with the count of
    controls and the height blanked out, its width and height, and each control's bytes."""
    count, _, _, width, height = struct.unpack_from("<Hhhhh", data, 16)

    def past_text(at):  # a name or ordinal (sz_Or_Ord) from at
        first = struct.unpack_from("<H", data, at)[0]
        if first == 0xFFFF:
            return at + 4
        while struct.unpack_from("<H", data, at)[0] != 0:
            at += 2
        return at + 2

    at = past_text(past_text(past_text(26)))  # menu, class, caption
    style = struct.unpack_from("<I", data, 12)[0]
    if style & 0x40:  # DS_SETFONT: points, weight, italic, character set, face
        at = past_text(at + 6)
    header = bytearray(data[:at])
    header[16:18] = header[24:26] = b"\0\0"
    items = []
    for _ in range(count):
        at = (at + 3) & ~3
        start = at
        at = past_text(past_text(at + 24))  # help id, styles, box, id; class; text
        extra = struct.unpack_from("<H", data, at)[0]
        at += 2 + extra
        items.append(bytes(data[start:at]))
    return {"header": bytes(header), "width": width, "height": height, "items": items}


def res_entries(data):
    """{(type, name, language): bytes} of a compiled resource file (.res); numbered types and
    names as ints."""
    found, at = {}, 0

    def key(offset):
        if struct.unpack_from("<H", data, offset)[0] == 0xFFFF:
            return struct.unpack_from("<H", data, offset + 2)[0], offset + 4
        end = offset
        while struct.unpack_from("<H", data, end)[0] != 0:
            end += 2
        return data[offset:end].decode("utf-16-le"), end + 2

    while at + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, at)
        kind, following = key(at + 8)
        name, following = key(following)
        following = (following + 3) & ~3
        language = struct.unpack_from("<H", data, following + 6)[0]
        found[kind, name, language] = data[at + header:at + header + size]
        at = (at + header + size + 3) & ~3
    return found


if __name__ == "__main__":
    unittest.main()
