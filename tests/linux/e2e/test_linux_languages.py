"""The Linux programs in the user's language, read from the catalogues of po/: the settings
dialog's caption and every text in each language (English where none fits), the layout each
takes, the order in which gettext reads LANGUAGE, LC_ALL, LC_MESSAGES and LANG, --help and an
error; and every text of the dialog fitting its control at scale 1, 1.5 and 2, measured by GTK
and Pango in the dialog's own font (a GTK module reads the running dialog back)."""

import json
import os
import subprocess
import sys
import unittest

import linux_harness as h

sys.path.insert(0, os.path.join(h.SOURCE, "tools"))
import dialog_template  # noqa: E402

PROBE = os.path.join(h.BUILD, "platform", "gtk", "libgtk_dialog_fit_probe.so")
TEMPLATE = dialog_template.read_template(
    os.path.join(h.SOURCE, "resources", "config_dialog.rc.in"),
    os.path.join(h.SOURCE, "resources", "resource.h"))
# GDK_SCALE scales the whole window, GDK_DPI_SCALE its fonts, as a desktop's scale does.
SCALES = {"1": {}, "1.5": {"GDK_DPI_SCALE": "1.5"}, "2": {"GDK_SCALE": "2"}}
SOURCE_TEXTS = {c.text for c in TEMPLATE.controls if c.text} | {TEMPLATE.caption}
ENGLISH = {text: text for text in SOURCE_TEXTS}
TEXT_CONTROLS = [c for c in TEMPLATE.controls if c.text]
OK_INDEX = next(i for i, c in enumerate(TEXT_CONTROLS) if c.id == 1)


def mnemonic(text):
    """The access key as GTK writes it (the dialog's own rule: & becomes _, && a plain &)."""
    return text.replace("_", "__").replace("&&", "\0").replace("&", "_").replace("\0", "&")


def expected(translations):
    """The caption and the texts of the controls in template order, as the dialog shows them."""
    return (translations[TEMPLATE.caption],
            [mnemonic(translations[c.text]) for c in TEXT_CONTROLS])


class Dialog:
    """One run of the dialog, read back by the probe: its caption and its texts' rooms."""

    def __init__(self, env):
        out = subprocess.run([h.GLYPHRAIN, "-settings"], env=dict(env, GTK_MODULES=PROBE),
                             capture_output=True, text=True, timeout=60)
        lines = [json.loads(line) for line in out.stdout.splitlines()]
        assert lines and "caption" in lines[0], out.stdout + out.stderr
        self.caption = lines[0]["caption"]
        # The controls with a text, then the lists of the program's texts by their widest item.
        self.controls = [line for line in lines[1:] if not line.get("item")]
        self.items = [line for line in lines[1:] if line.get("item")]
        self.texts = [c["mnemonic"] for c in self.controls]

    def layout(self):
        """The template's layout whose ratio of the first group box's width to the OK
        button's is nearest the dialog's."""
        ratio = self.controls[0]["box"][0] / self.controls[OK_INDEX]["box"][0]
        return min(dialog_template.LAYOUTS, key=lambda layout: abs(
            ratio - TEXT_CONTROLS[0].box[layout][2] / TEXT_CONTROLS[OK_INDEX].box[layout][2]))


class DialogLanguageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = h.Display(1024, 768)

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def open(self, locale, language=None, **variables):
        return Dialog(dict(h.in_locale(self.display.env, locale, language), **variables))

    def test_caption_and_texts_in_each_language_and_its_layout(self):
        for language, locale in h.LOCALES.items():
            with self.subTest(locale=locale):
                dialog = self.open(locale)
                self.assertEqual((dialog.caption, dialog.texts), expected(h.catalogue(language)))
                self.assertEqual(dialog.layout(), "compact" if language == "zh_CN" else "roomy")
        # Chinese (Simplified) keeps its caption byte for byte.
        self.assertEqual(self.open("zh_CN.UTF-8").caption, h.DIALOG_TITLE)

    def test_a_language_without_a_catalogue_gets_english(self):
        dialog = self.open("nl_NL.UTF-8")
        self.assertEqual((dialog.caption, dialog.texts), expected(ENGLISH))
        self.assertEqual(dialog.caption, "Another Glyphrain Screen Saver v1.0 Settings")
        self.assertEqual(dialog.layout(), "roomy")

    def test_the_variables_in_gettext_order(self):
        cases = [
            # LANGUAGE before the locale; its first language with a catalogue wins.
            (dict(locale="de_DE.UTF-8", language="nl:fr"), "fr"),
            # LC_ALL before LC_MESSAGES before LANG.
            (dict(locale="de_DE.UTF-8", LC_ALL="ja_JP.UTF-8", LC_MESSAGES="ru_RU.UTF-8"), "ja"),
            (dict(locale="de_DE.UTF-8", LC_MESSAGES="ru_RU.UTF-8"), "ru"),
            # gettext ignores LANGUAGE in the C locale.
            (dict(locale="C", language="de"), None),
        ]
        for variables, language in cases:
            with self.subTest(**variables):
                dialog = self.open(**variables)
                wanted = h.catalogue(language) if language else ENGLISH
                self.assertEqual(dialog.caption, wanted[TEMPLATE.caption])

    def test_every_text_fits_its_control_at_each_scale(self):
        overflows = []
        for locale in list(h.LOCALES.values()) + [h.ENGLISH]:
            for scale, variables in SCALES.items():
                dialog = self.open(locale, **variables)
                self.assertEqual(len(dialog.items), 2, "the glyph-size and colour lists")
                for c in dialog.controls + dialog.items:
                    wide = c["need"][0] - c["box"][0]
                    tall = c["need"][1] - c["box"][1]
                    if c["missing"]:
                        overflows.append("%s at %s: %r has %d characters no font has"
                                         % (locale, scale, c["text"], c["missing"]))
                    if wide > 0 or tall > 0:
                        overflows.append("%s at %s: %r (%s) needs %s px, has %s (%d px too wide, "
                                         "%d px too tall)" % (locale, scale, c["text"], c["kind"],
                                                              c["need"], c["box"], wide, tall))
        self.assertEqual(overflows, [], "\n".join(overflows))


class HelpAndErrorsTest(unittest.TestCase):
    def run_glyphrain(self, locale, *args):
        return subprocess.run([h.GLYPHRAIN] + list(args), capture_output=True, text=True,
                              env=h.in_locale(os.environ, locale), timeout=30)

    def test_help_in_each_language_and_plain_ascii_in_english(self):
        english = self.run_glyphrain(h.ENGLISH, "--help")
        self.assertEqual(english.returncode, 0)
        self.assertTrue(english.stdout.isascii())
        self.assertTrue(english.stdout.startswith("Usage: glyphrain [OPTION]...\n"))
        self.assertEqual(self.run_glyphrain("nl_NL.UTF-8", "--help").stdout, english.stdout)
        blocks = [text for text in h.catalogue("de") if text.startswith(("Usage:", "Options:",
                                                                         "Windows switches",
                                                                         "Environment:",
                                                                         "Exit status:"))]
        self.assertEqual(len(blocks), 5)
        for language, locale in h.LOCALES.items():
            with self.subTest(locale=locale):
                translations = h.catalogue(language)
                shown = self.run_glyphrain(locale, "--help")
                self.assertEqual(shown.returncode, 0)
                for block in blocks:
                    self.assertIn(translations[block], shown.stdout)
                # Each option's description, continued in its column.
                help_of_bold = translations["for this run: messages in bold"]
                self.assertIn("  -bold                " + help_of_bold + "\n", shown.stdout)
                self.assertNotIn("for this run", shown.stdout)

    def test_an_error_in_each_language(self):
        source = "-%s needs a whole number from %d to %d, not '%s'"
        hint = "Try 'glyphrain --help' for the options."
        for language, locale in list(h.LOCALES.items()) + [(None, h.ENGLISH)]:
            with self.subTest(locale=locale):
                texts = h.catalogue(language) if language else {source: source, hint: hint}
                done = self.run_glyphrain(locale, "-speed", "fast")
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stderr, "glyphrain: %s\n%s\n" % (
                    texts[source] % ("speed", 1, 10, "fast"), texts[hint]))

    def test_the_template_holds_every_text_and_each_catalogue_translates_it(self):
        done = subprocess.run([sys.executable, os.path.join(h.SOURCE, "tools", "update_pot.py"),
                               "--check"], capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)


if __name__ == "__main__":
    unittest.main()
