#!/usr/bin/env python3
"""Reads dialog 101 from its template, resources/config_dialog.rc.in, for the builds that make
the dialog of each language from it; run as a program, writes it as a C++ table for the GTK
dialog (both layouts, the string table, and the English source texts, which GTK looks up in
the catalogues at run time), so that its caption, texts, ids, geometry and styles are kept in one place.

usage: dialog_template.py config_dialog.rc.in resource.h out.inc"""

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


LAYOUTS = ("compact", "roomy")


def geometry(text):
    """A number of the template in each layout: "a|b" is a in the compact one and b in the
    roomy one; a plain number is the same in both."""
    parts = text.split("|")
    if len(parts) > len(LAYOUTS) or not all(re.fullmatch(r"-?\d+", p.strip()) for p in parts):
        fail("expected a number or compact|roomy numbers: " + text)
    values = [int(p) for p in parts]
    return tuple(values + [values[-1]] * (len(LAYOUTS) - len(values)))


class Control:
    """One control: kind, text (the source text), id, {layout: (x, y, w, h)}, styles; keyword,
    statement and arguments as the template writes them, with the places of the text and of
    the four numbers of its box among the arguments (text_at is None for a combo box)."""

    def __init__(self, kind, text, ident, box, styles):
        self.kind, self.text, self.id, self.styles = kind, text, ident, styles
        self.keyword, self.statement, self.arguments = None, None, None
        self.text_at, self.box_at = None, None
        numbers = [geometry(n) for n in box]
        self.box = {layout: tuple(n[i] for n in numbers) for i, layout in enumerate(LAYOUTS)}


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
        found = Control(KINDS[keyword], unquote(text), number(ident), (x, y, w, h), styles)
        found.text_at, found.box_at = 0, 2
    elif keyword == "COMBOBOX":
        ident, x, y, w, h = args[:5]
        found = Control("ComboBox", "", number(ident), (x, y, w, h), " | ".join(args[5:]))
        found.box_at = 1
    elif keyword == "CONTROL":
        text, ident, window_class, styles, x, y, w, h = args[:8]
        if unquote(window_class) != "msctls_trackbar32":
            fail("unknown control class " + window_class)
        found = Control("Trackbar", unquote(text), number(ident), (x, y, w, h), styles)
        found.text_at, found.box_at = 0, 4
    else:
        fail("unknown statement " + keyword)
    found.keyword, found.statement, found.arguments = keyword, statement, args
    return found


class Dialog:
    """Dialog 101: caption, {layout: (width, height)}, font (points, face), style, controls,
    and the string table's entries as [(id name, text)]."""


def read_strings(script):
    """The entries of the template's string table: the texts the system shows beside the
    dialog, such as the saver's name."""
    m = re.search(r"^STRINGTABLE\s*$\s*^BEGIN$(.*?)^END$", script, re.M | re.S)
    if not m:
        return []
    entries = []
    for line in m.group(1).splitlines():
        line = line.strip()
        if line and not line.startswith("//"):
            entry = re.fullmatch(r'(\w+)\s+(".*")', line)
            if not entry:
                fail("expected an id and a quoted text in the string table: " + line)
            entries.append((entry.group(1), unquote(entry.group(2))))
    return entries


def read_template(template_path, header_path):
    with open(template_path, encoding="utf-8") as f:
        script = f.read()
    with open(header_path, encoding="utf-8") as f:
        ids = read_ids(f.read())
    m = re.search(r"^IDD_CONFIG\s+DIALOGEX\s+\d+,\s*\d+,\s*([\d|]+),\s*([\d|]+)\s*$(.*?)"
                  r"^BEGIN$(.*?)^END$", script, re.M | re.S)
    if not m:
        fail("dialog IDD_CONFIG not found")
    width, height, header, body = m.groups()
    caption = re.search(r'^CAPTION\s+(".*")\s*$', header, re.M)
    font = re.search(r'^FONT\s+(\d+),\s*(".*")\s*$', header, re.M)
    style = re.search(r"^STYLE\s+(.*?)\s*$", header, re.M)
    if not caption or not font or not style:
        fail("the dialog needs a style, a caption and a font")
    dialog = Dialog()
    dialog.caption = unquote(caption.group(1))
    w, h = geometry(width), geometry(height)
    dialog.size = {layout: (w[i], h[i]) for i, layout in enumerate(LAYOUTS)}
    dialog.font = (int(font.group(1)), unquote(font.group(2)))
    dialog.style = style.group(1)
    dialog.controls = [control(s, ids) for s in statements(body)]
    dialog.strings = read_strings(script)
    for name, _ in dialog.strings:
        if name not in ids:
            fail("unknown string id " + name)
    dialog.ids = ids
    return dialog


def main():
    if len(sys.argv) != 4:
        fail("usage: dialog_template.py config_dialog.rc.in resource.h out.inc")
    dialog = read_template(sys.argv[1], sys.argv[2])
    # Each number is given for both layouts, {compact, roomy}; the texts are the catalogues'
    # source texts, which the dialog looks up in the user's language.
    def pair(values):
        return "{%s}" % ", ".join(str(v) for v in values)

    widths = [dialog.size[layout][0] for layout in LAYOUTS]
    heights = [dialog.size[layout][1] for layout in LAYOUTS]
    lines = ["// Generated from resources/config_dialog.rc.in by tools/dialog_template.py; "
             "do not edit.",
             "constexpr DialogTemplate kDialog101 = {",
             "    %s, %s, %s, %s, %s," % (c_string(dialog.caption), pair(widths), pair(heights),
                                         c_string(dialog.font[1]), dialog.font[0]),
             "};",
             "constexpr ControlTemplate kControls101[] = {"]
    for c in dialog.controls:
        boxes = ", ".join("{%d, %d, %d, %d}" % c.box[layout] for layout in LAYOUTS)
        lines.append("    {ControlKind::%s, %s, %d, {%s}, %s}," %
                     (c.kind, c_string(c.text), c.id, boxes, flags(c.styles)))
    lines.append("};")
    # The string table's texts the dialog shows, by id, likewise in English.
    lines.append("constexpr StringTemplate kStrings101[] = {")
    for name, text in dialog.strings:
        lines.append("    {%d, %s}," % (dialog.ids[name], c_string(text)))
    lines.append("};")
    with open(sys.argv[3], "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
