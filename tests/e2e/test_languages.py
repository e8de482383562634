"""The configuration dialog of the real glyphrain.scr in the user's language: its caption and
every control's text as the dialog's template and that language's catalogue give them, English
where no catalogue fits; and every text fitting its control in every language at 100 %, 150 %
and 200 % scale. Each locale runs in a prefix of its own (Wine's interface language follows it).

A new translation is checked by this suite: ctest --preset win64 -R e2e_languages."""

import os
import re
import subprocess
import sys
import unittest

import harness

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(SOURCE, "tools"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "release"))
import dialog_resources  # noqa: E402
import pe  # noqa: E402

HELPER = os.path.join(harness.BUILD, "dialog_texts.exe")
# Each locale, and the catalogue whose texts it gets (None: English). Dutch has none.
LOCALES = [
    ("en_US.UTF-8", None),
    ("zh_CN.UTF-8", "zh_CN"),
    ("de_DE.UTF-8", "de"),
    ("fr_FR.UTF-8", "fr"),
    ("es_ES.UTF-8", "es"),
    ("pt_BR.UTF-8", "pt_BR"),
    ("ru_RU.UTF-8", "ru"),
    ("ja_JP.UTF-8", "ja"),
    ("nl_NL.UTF-8", None),
]
DPIS = (96, 144, 192)
# The Chinese dialog is the original template, which cannot change; these of its texts do not
# fit their controls in Wine's fonts.
KNOWN_OVERFLOWS = {("zh_CN", "字体名称(&F):")}


def template():
    return dialog_resources.read_template(os.path.join(SOURCE, "resources", "config_dialog.rc.in"),
                                          os.path.join(SOURCE, "resources", "resource.h"))


def texts_of(code):
    if code is None:
        return dialog_resources.English()
    return dialog_resources.read_catalogue(os.path.join(SOURCE, "po", code + ".po"), "msgfmt")


def environment(locale):
    env = dict(os.environ)
    if locale:
        env["GLYPHRAIN_WINE_LOCALE"] = locale
    return env


def wine(args, locale, timeout=120):
    return subprocess.run(harness.wine_command() + args, env=environment(locale),
                          capture_output=True, timeout=timeout)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def fields(output):
    return [line.split("\t") for line in output.decode("utf-8").splitlines() if line]


class DialogLanguage(unittest.TestCase):
    def test_caption_and_every_text_are_in_the_user_language(self):
        dialog = template()
        for locale, code in LOCALES:
            with self.subTest(locale=locale):
                texts = texts_of(code)
                wine(["reg", "delete", harness.SETTINGS_KEY, "/f"], locale)
                saver = subprocess.Popen(harness.wine_command() + [harness.SCR, "/c"],
                                         env=environment(locale), stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
                try:
                    read = wine([HELPER, "read"], locale)
                    self.assertEqual(read.returncode, 0, read.stderr)
                    self.assertEqual(saver.wait(timeout=30), 0)
                finally:
                    if saver.poll() is None:
                        saver.kill()
                        saver.wait()
                lines = [line + [""] * (3 - len(line)) for line in fields(read.stdout)]
                self.assertEqual(lines[0][:2], ["caption", texts.gettext(dialog.caption)])
                if code == "zh_CN":
                    self.assertEqual(lines[0][1], "Another Glyphrain Screen Saver v1.0 配置")
                # A combo box's text is its edit field's or its selection's, not the template's.
                got = [(int(ident), text) for ident, kind, text in lines[1:]
                       if kind.lower() != "combobox"]
                want = [(c.id, texts.gettext(c.text) if c.text else "")
                        for c in dialog.controls if c.kind != "ComboBox"]
                self.assertEqual(got, want)


class TextsFit(unittest.TestCase):
    """Each text against the room its control leaves it (the client area less a check box's
    box or a button's frame), in the dialog's own font, measured in the locale of its language."""

    def test_every_text_fits_its_control_at_each_scale(self):
        languages = set(pe.read(harness.SCR).resources()[pe.RT_DIALOG, 101])
        where = {}
        for locale, code in LOCALES:
            language = dialog_resources.LANGUAGES[code] if code else dialog_resources.ENGLISH[1]
            where.setdefault(language, (locale, code or dialog_resources.ENGLISH[0]))
        # A language no locale above names is measured in the prefix of no locale.
        codes = {v: k for k, v in dialog_resources.LANGUAGES.items()}
        for language in languages - set(where):
            where[language] = (None, codes.get(language, "%04x" % language))
        worst = {}
        for language, (locale, code) in sorted(where.items()):
            try:
                for dpi in DPIS:
                    for line in self.measure(language, locale, dpi):
                        ident, kind, text, width, height, room_width, room_height = line
                        margin = (int(room_width) - int(width), int(room_height) - int(height))
                        measured = "%s %s %r at %d dpi: needs %sx%s, has %sx%s" % (
                            code, kind, text, dpi, width, height, room_width, room_height)
                        if (code, text) in KNOWN_OVERFLOWS:
                            print("known overflow: " + measured, file=sys.stderr)
                            continue
                        with self.subTest(code=code, dpi=dpi, control=ident):
                            self.assertGreaterEqual(min(margin), 0, measured)
                        if (code, dpi) not in worst or margin < worst[code, dpi][0]:
                            worst[code, dpi] = (margin, measured)
            finally:
                set_dpi(locale, 96)
        for (code, dpi), (margin, measured) in sorted(worst.items()):
            print("least room %s at %d dpi: %d x %d px (%s)" % (code, dpi, *margin, measured),
                  file=sys.stderr)

    def measure(self, language, locale, dpi):
        set_dpi(locale, dpi)
        done = wine([HELPER, "measure", windows_path(harness.SCR), "%04x" % language], locale)
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = fields(done.stdout)
        self.assertEqual(lines[-1][0], "font")
        self.assertEqual(int(lines[-1][2]), dpi, "the prefix's dots per inch")
        return lines[:-1]


def set_dpi(locale, dpi):
    """The next process of the locale's prefix sees these dots per inch."""
    done = wine(["reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t",
                 "REG_DWORD", "/d", str(dpi), "/f"], locale)
    if done.returncode != 0:
        raise RuntimeError("LogPixels not set: %r" % done.stderr)


class AccessKeys(unittest.TestCase):
    def test_each_language_has_unique_access_keys(self):
        dialog = template()
        codes = [None] + sorted(dialog_resources.LANGUAGES)
        for code in codes:
            texts = texts_of(code)
            if texts.pgettext(dialog_resources.LAYOUT_CONTEXT,
                              dialog_resources.LAYOUT_SOURCE) == "compact":
                continue  # the original Chinese template, whose keys repeat F
            with self.subTest(code=code):
                keys = [m.group(1).lower() for c in dialog.controls if c.text
                        for m in [re.search(r"&([^&])", texts.gettext(c.text))] if m]
                self.assertEqual(len(keys), len(set(keys)), keys)


if __name__ == "__main__":
    unittest.main()
