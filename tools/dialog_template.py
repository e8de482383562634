#!/usr/bin/env python3
"""Writes dialog 101 of resources/glyphrain.rc as a C++ table for the GTK dialog, so that its
caption, texts, ids, geometry and styles are kept in one place: the resource script.

usage: dialog_template.py glyphrain.rc resource.h out.inc"""

import re
import sys

KINDS = {
    "GROUPBOX": "GroupBox",
    "LTEXT": "Label",
    "CTEXT": "Label",
    "PUSHBUTTON": "Button",
    "DEFPUSHBUTTON": "DefaultButton",
    "AUTOCHECKBOX": "CheckBox",
}
# Styles the GTK dialog acts on; the others only shape the look of a Windows control.
FLAGS = {
    "WS_DISABLED": "kDisabled",
    "CBS_DROPDOWN": "kEditField",
    "CBS_SORT": "kSorted",
    "TBS_BOTH": "kTicksBothSides",
    "TBS_AUTOTICKS": "kAutoTicks",
    "WS_TABSTOP": "kTabStop",
    "BS_MULTILINE": "kMultiLine",
}
# Styles a statement implies without naming them.
IMPLIED = {
    "PUSHBUTTON": "WS_TABSTOP",
    "DEFPUSHBUTTON": "WS_TABSTOP",
    "AUTOCHECKBOX": "WS_TABSTOP",
}
DEFAULT_IDS = {"IDOK": 1, "IDCANCEL": 2, "-1": -1}


def fail(message):
    sys.exit("dialog_template.py: " + message)


def read_ids(header):
    ids = dict(DEFAULT_IDS)
    for m in re.finditer(r"^#define\s+(\w+)\s+(-?\d+)", header, re.M):
        ids[m.group(1)] = int(m.group(2))
    return ids


def statements(body):
    """The dialog's control statements, with continuation lines joined."""
    joined = []
    for line in body.splitlines():
        line = line.strip()
        if not line or line.startswith("//"):
            continue
        if joined and (joined[-1].endswith(",") or line.startswith("|")):
            joined[-1] += " " + line
        else:
            joined.append(line)
    return joined


def split_arguments(text):
    """Comma-separated arguments; quoted texts keep their commas."""
    parts, current, quoted = [], "", False
    for c in text:
        if c == '"':
            quoted = not quoted
        if c == "," and not quoted:
            parts.append(current.strip())
            current = ""
        else:
            current += c
    parts.append(current.strip())
    return parts


def unquote(text):
    if not (text.startswith('"') and text.endswith('"')):
        fail("expected a quoted text: " + text)
    return text[1:-1].replace('""', '"')


def c_string(text):
    """A C++ literal of the text; the generated file is UTF-8 like the sources."""
    if any(ord(c) < 0x20 for c in text):
        fail("control characters in a text: " + repr(text))
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def flags(styles):
    names = [FLAGS[s] for s in re.split(r"\s*\|\s*", styles) if s in FLAGS]
    return " | ".join(names) if names else "0"


def control(statement, ids):
    keyword, _, rest = statement.partition(" ")
    args = split_arguments(rest.strip())

    def number(text):
        if text not in ids and not re.fullmatch(r"-?\d+", text):
            fail("unknown id " + text)
        return ids[text] if text in ids else int(text)

    if keyword in KINDS:
        text, ident, x, y, w, h = args[:6]
        styles = " | ".join(args[6:] + [IMPLIED.get(keyword, "")])
        return KINDS[keyword], unquote(text), number(ident), (x, y, w, h), styles
    if keyword == "COMBOBOX":
        ident, x, y, w, h = args[:5]
        return "ComboBox", "", number(ident), (x, y, w, h), " | ".join(args[5:])
    if keyword == "CONTROL":
        text, ident, window_class, styles, x, y, w, h = args[:8]
        if unquote(window_class) != "msctls_trackbar32":
            fail("unknown control class " + window_class)
        return "Trackbar", unquote(text), number(ident), (x, y, w, h), styles
    fail("unknown statement " + keyword)


def main():
    if len(sys.argv) != 4:
        fail("usage: dialog_template.py glyphrain.rc resource.h out.inc")
    with open(sys.argv[1], encoding="utf-8") as f:
        script = f.read()
    with open(sys.argv[2], encoding="utf-8") as f:
        ids = read_ids(f.read())
    m = re.search(r"^IDD_CONFIG\s+DIALOGEX\s+\d+,\s*\d+,\s*(\d+),\s*(\d+)\s*$(.*?)^BEGIN$(.*?)^END$",
                  script, re.M | re.S)
    if not m:
        fail("dialog IDD_CONFIG not found")
    width, height, header, body = m.groups()
    caption = re.search(r'^CAPTION\s+(".*")\s*$', header, re.M)
    font = re.search(r'^FONT\s+(\d+),\s*(".*")\s*$', header, re.M)
    if not caption or not font:
        fail("the dialog needs a caption and a font")

    lines = ["// Generated from resources/glyphrain.rc by tools/dialog_template.py; do not edit.",
             "constexpr DialogTemplate kDialog101 = {",
             "    %s, %s, %s, %s, %s," % (c_string(unquote(caption.group(1))), width, height,
                                         c_string(unquote(font.group(2))), font.group(1)),
             "};",
             "constexpr ControlTemplate kControls101[] = {"]
    for statement in statements(body):
        kind, text, ident, (x, y, w, h), styles = control(statement, ids)
        lines.append("    {ControlKind::%s, %s, %d, %s, %s, %s, %s, %s}," %
                     (kind, c_string(text), ident, x, y, w, h, flags(styles)))
    lines.append("};")
    with open(sys.argv[3], "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


main()
