#!/usr/bin/env python3
"""Writes po/glyphrain.pot, the template of every text a user reads: the Linux programs' texts
(xgettext over their sources, marked _() and N_()), the desktop entries' names and comments
(xgettext), and the dialog's texts with its layout choice and the saver's name on Windows (from
resources/config_dialog.rc.in).

usage: update_pot.py [--check]
--check writes nothing: it fails when po/glyphrain.pot lacks a text of the sources or has one
they no longer hold, or when a catalogue of po/LINGUAS lacks a translation of one of them."""

import glob
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import dialog_template  # noqa: E402

PROGRAMS = ["unix", "x11", "wayland", "terminal", "idle", "gtk"]
# Test programs and helpers of the tests print nothing a user reads.
NOT_SHIPPED = re.compile(r"(_test|x11_probe|xvfb_environment|wayland_pointer)\.cpp$")


def sources():
    found = []
    for folder in PROGRAMS:
        for path in sorted(glob.glob(os.path.join("platform", folder, "*.cpp"))):
            if not NOT_SHIPPED.search(path):
                found.append(path)
    return found


def po_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


def dialog_pot():
    template = "resources/config_dialog.rc.in"
    dialog = dialog_template.read_template(template, "resources/resource.h")
    entries = ['msgctxt "dialog layout"\nmsgid "roomy"\nmsgstr ""']
    seen = set()
    texts = [dialog.caption] + [c.text for c in dialog.controls] + [t for _, t in dialog.strings]
    for text in texts:
        if text and text not in seen:
            seen.add(text)
            entries.append("msgid %s\nmsgstr \"\"" % po_string(text))
    header = 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
    return header + "\n" + "\n\n".join("#: %s\n%s" % (template, e) for e in entries) + "\n"


def make_pot(out):
    with tempfile.TemporaryDirectory() as work:
        code = os.path.join(work, "code.pot")
        desktop = os.path.join(work, "desktop.pot")
        dialog = os.path.join(work, "dialog.pot")
        common = ["xgettext", "--from-code=UTF-8", "--package-name=glyphrain", "--no-wrap",
                  "--msgid-bugs-address=glyphrain@example.org"]
        subprocess.run(common + ["--language=C++", "--keyword=_", "--keyword=N_",
                                 "-o", code] + sources(), check=True)
        subprocess.run(common + ["--language=Desktop", "-o", desktop] +
                       sorted(glob.glob("data/*.desktop.in")), check=True)
        with open(dialog, "w", encoding="utf-8") as f:
            f.write(dialog_pot())
        subprocess.run(["msgcat", "--no-wrap", "--use-first", "-o", out, code, dialog, desktop],
                       check=True)


def entries(path):
    """{(context, msgid): msgstr} of a PO file, the header and fuzzy entries left out."""
    with open(path, encoding="utf-8") as f:
        blocks = f.read().split("\n\n")
    found = {}
    for block in blocks:
        fields, current, fuzzy = {}, None, False
        for line in block.splitlines():
            if line.startswith("#,") and "fuzzy" in line:
                fuzzy = True
            m = re.match(r'^(msgctxt|msgid|msgstr)\s+(".*")$', line)
            if m:
                current = m.group(1)
                fields[current] = eval(m.group(2))  # a C string literal, as PO writes them
            elif line.startswith('"') and current:
                fields[current] += eval(line)
        if "msgid" in fields and fields["msgid"] and not fuzzy:
            found[(fields.get("msgctxt"), fields["msgid"])] = fields.get("msgstr", "")
    return found


def check():
    with tempfile.TemporaryDirectory() as work:
        fresh = os.path.join(work, "glyphrain.pot")
        make_pot(fresh)
        wanted = entries(fresh)
    problems = []
    kept = entries("po/glyphrain.pot")
    for key in sorted(set(wanted) - set(kept), key=str):
        problems.append("po/glyphrain.pot lacks %r (run the glyphrain_pot target)" % (key,))
    for key in sorted(set(kept) - set(wanted), key=str):
        problems.append("po/glyphrain.pot holds %r, which no source has" % (key,))
    with open("po/LINGUAS", encoding="utf-8") as f:
        languages = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    for language in languages:
        catalogue = entries("po/%s.po" % language)
        for key in sorted(wanted, key=str):
            # A catalogue without a layout entry takes the roomy layout.
            if key[0] != "dialog layout" and not catalogue.get(key):
                problems.append("po/%s.po has no translation of %r" % (language, key))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


def main():
    os.chdir(ROOT)
    if sys.argv[1:] == ["--check"]:
        sys.exit(check())
    if sys.argv[1:]:
        sys.exit(__doc__)
    make_pot("po/glyphrain.pot")


if __name__ == "__main__":
    main()
