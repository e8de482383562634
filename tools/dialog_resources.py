#!/usr/bin/env python3
"""Writes the language resources of glyphrain.scr: for English and for each catalogue in po/,
dialog 101 in that language's layout and texts and string 1 (the saver's name), each under a
LANGUAGE statement, so that Windows picks the user's language itself. English is the template's
own text; an entry a catalogue leaves untranslated (or marks fuzzy) stays English.

usage: dialog_resources.py [--msgfmt PROGRAM] config_dialog.rc.in resource.h po-folder out.rc"""

import argparse
import gettext
import io
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dialog_template import read_template  # noqa: E402

# The Windows language id of each catalogue. Windows' lookup matches the whole id (primary
# language and region), so each is the id that Windows and Wine report for that language's
# usual locale; Spanish is Spain's modern sort, which es_ES gives.
LANGUAGES = {
    "zh_CN": 0x0804,  # Chinese (Simplified, PRC)
    "de": 0x0407,     # German (Germany)
    "fr": 0x040C,     # French (France)
    "es": 0x0C0A,     # Spanish (Spain, modern sort)
    "pt_BR": 0x0416,  # Portuguese (Brazil)
    "ru": 0x0419,     # Russian
    "ja": 0x0411,     # Japanese
}
# The template's own language, and the one Windows takes when none fits the user's.
ENGLISH = ("en_US", 0x0409)
LAYOUT_CONTEXT, LAYOUT_SOURCE = "dialog layout", "roomy"


def fail(message):
    sys.exit("dialog_resources.py: " + message)


class English:
    """The template's texts as they are."""

    def gettext(self, text):
        return text

    def pgettext(self, context, text):
        return text


def read_catalogue(path, msgfmt):
    """The catalogue compiled by msgfmt, which checks it and leaves fuzzy and untranslated
    entries out, so that they fall back to English."""
    done = subprocess.run([msgfmt, "--check-format", "--check-header", "-o", "-", path],
                          capture_output=True)
    if done.returncode != 0:
        fail("%s: %s" % (path, done.stderr.decode("utf-8", "replace").strip()))
    return gettext.GNUTranslations(io.BytesIO(done.stdout))


def rc_string(text):
    """A quoted text of a resource script (UTF-8, read with code page 65001)."""
    if any(ord(c) < 0x20 for c in text):
        fail("control characters in a text: " + repr(text))
    return '"' + text.replace("\\", "\\\\").replace('"', '""') + '"'


def language_block(dialog, code, language, texts):
    layout = texts.pgettext(LAYOUT_CONTEXT, LAYOUT_SOURCE)
    if layout not in dialog.size:
        fail("%s: the layout is %r, which is none of %s" % (code, layout, ", ".join(dialog.size)))
    width, height = dialog.size[layout]
    lines = ["// %s: the %s layout" % (code, layout),
             "LANGUAGE 0x%02X, 0x%02X" % (language & 0x3FF, language >> 10),
             "IDD_CONFIG DIALOGEX 0, 0, %d, %d" % (width, height),
             "STYLE " + dialog.style,
             "CAPTION " + rc_string(texts.gettext(dialog.caption)),
             "FONT %d, %s" % (dialog.font[0], rc_string(dialog.font[1])),
             "BEGIN"]
    for c in dialog.controls:
        arguments = list(c.arguments)
        if c.text_at is not None and c.text:
            arguments[c.text_at] = rc_string(texts.gettext(c.text))
        arguments[c.box_at:c.box_at + 4] = [str(n) for n in c.box[layout]]
        lines.append("    %-15s %s" % (c.keyword, ", ".join(arguments)))
    lines += ["END", "STRINGTABLE", "BEGIN"]
    lines += ["    %s %s" % (name, rc_string(texts.gettext(text))) for name, text in dialog.strings]
    lines += ["END", ""]
    return lines


def read_linguas(folder):
    """The languages of folder/LINGUAS, gettext's list of the catalogues there, one per line."""
    path = os.path.join(folder, "LINGUAS")
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as error:
        fail("%s: %s" % (path, error.strerror))
    codes = []
    for line in lines:
        codes += line.split("#", 1)[0].split()
    return sorted(codes)


def main():
    parser = argparse.ArgumentParser(description="Writes dialog 101 and string 1 per language.")
    parser.add_argument("--msgfmt", default="msgfmt")
    parser.add_argument("template")
    parser.add_argument("header")
    parser.add_argument("catalogues")
    parser.add_argument("output")
    args = parser.parse_args()
    dialog = read_template(args.template, args.header)
    lines = ["// Generated from resources/config_dialog.rc.in and po/ by "
             "tools/dialog_resources.py; do not edit.",
             "#pragma code_page(65001)", ""]
    lines += language_block(dialog, ENGLISH[0], ENGLISH[1], English())
    codes = read_linguas(args.catalogues)
    for code in codes:
        if code not in LANGUAGES:
            fail("po/%s.po: no Windows language id for %r: add one to LANGUAGES in %s" %
                 (code, code, os.path.basename(__file__)))
        texts = read_catalogue(os.path.join(args.catalogues, code + ".po"), args.msgfmt)
        lines += language_block(dialog, code, LANGUAGES[code], texts)
    # What follows this script in the including one keeps the default language.
    lines += ["LANGUAGE 0x%02X, 0x%02X" % (ENGLISH[1] & 0x3FF, ENGLISH[1] >> 10), ""]
    text = "\n".join(lines)
    if os.path.exists(args.output):
        with open(args.output, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(args.output + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(args.output + ".tmp", args.output)


if __name__ == "__main__":
    main()
