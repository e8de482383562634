"""The writer of the language resources (tools/dialog_resources.py): each catalogue's texts in
its language's block, English for what a catalogue leaves untranslated or marks fuzzy, the
layout a catalogue picks, and a catalogue it cannot place or read stopping the build."""

import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
TOOL = os.path.join(SOURCE, "tools", "dialog_resources.py")
HEADER = '''msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\\n"
'''
GERMAN = HEADER + '''
msgid "Another Glyphrain Screen Saver v1.0 Settings"
msgstr "Einstellungen"

#, fuzzy
msgid "Rain &speed"
msgstr "Regen&tempo"

msgid "Slow"
msgstr ""

msgid "Cancel"
msgstr "Ab\\"brechen"
'''


def write(folder, name, text):
    with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
        f.write(text)


def generate(catalogues):
    """(exit code, generated script, error text) for these catalogues {file name: text}."""
    with tempfile.TemporaryDirectory() as folder:
        for name, text in catalogues.items():
            write(folder, name, text)
        write(folder, "LINGUAS", "# the catalogues here\n" +
              "\n".join(name[:-3] for name in catalogues) + "\n")
        out = os.path.join(folder, "out.rc")
        done = subprocess.run([sys.executable, TOOL,
                               os.path.join(SOURCE, "resources", "config_dialog.rc.in"),
                               os.path.join(SOURCE, "resources", "resource.h"), folder, out],
                              capture_output=True, text=True)
        script = ""
        if os.path.exists(out):
            with open(out, encoding="utf-8") as f:
                script = f.read()
        return done.returncode, script, done.stderr


def block(script, code):
    """The lines of one language's block."""
    start = script.index("// %s:" % code)
    end = script.find("\n// ", start + 1)
    return script[start:end if end > 0 else len(script)].splitlines()


class DialogResources(unittest.TestCase):
    def test_texts_fall_back_to_english_where_a_catalogue_has_none(self):
        code, script, error = generate({"de.po": GERMAN})
        self.assertEqual(code, 0, error)
        german = block(script, "de")
        self.assertIn("LANGUAGE 0x07, 0x01", german)
        self.assertIn('CAPTION "Einstellungen"', german)
        self.assertIn("IDD_CONFIG DIALOGEX 0, 0, 372, 200", german)  # roomy unless it says
        joined = "\n".join(german)
        self.assertIn('GROUPBOX        "Rain &speed"', joined)  # fuzzy: English
        self.assertIn('LTEXT           "Slow"', joined)  # untranslated: English
        self.assertIn('"Ab""brechen"', joined)
        self.assertIn('IDS_DESCRIPTION "Glyphrain Screen Saver"', joined)
        # English first, and the default language again after the last block.
        self.assertTrue(script.split("// ")[2].startswith("en_US: the roomy layout"))
        self.assertTrue(script.rstrip().endswith("LANGUAGE 0x09, 0x01"))

    def test_a_catalogue_picks_the_compact_layout(self):
        compact = HEADER + '\nmsgctxt "dialog layout"\nmsgid "roomy"\nmsgstr "compact"\n'
        code, script, error = generate({"zh_CN.po": compact})
        self.assertEqual(code, 0, error)
        chinese = block(script, "zh_CN")
        self.assertIn("LANGUAGE 0x04, 0x02", chinese)
        self.assertIn("IDD_CONFIG DIALOGEX 0, 0, 342, 200", chinese)

    def test_a_catalogue_it_cannot_place_or_read_stops_it(self):
        wrong_layout = HEADER + '\nmsgctxt "dialog layout"\nmsgid "roomy"\nmsgstr "wide"\n'
        for name, text, said in (("xx.po", HEADER, "LANGUAGES"),
                                 ("de.po", HEADER + '\nmsgid "Slow"\n', "de.po"),
                                 ("fr.po", wrong_layout, "layout")):
            with self.subTest(name=name, said=said):
                code, script, error = generate({name: text})
                self.assertNotEqual(code, 0)
                self.assertIn(said, error)
                self.assertEqual(script, "")


if __name__ == "__main__":
    unittest.main()
