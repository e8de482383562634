"""The shipped glyphrain.scr imports only what the oldest Windows of its architecture exports:
every import is in imports.txt with the Windows that first exports it, none newer than Windows 98
or NT 4.0 for the 32-bit saver, none newer than the first x64 Windows for the 64-bit one."""

import os
import re
import subprocess
import unittest

import pe

HERE = os.path.dirname(os.path.abspath(__file__))
SCR = os.environ.get("GLYPHRAIN_SCR", "")
ARCH = os.environ.get("GLYPHRAIN_SCR_ARCH", "i686")
OBJDUMP = os.environ.get("GLYPHRAIN_OBJDUMP", "%s-w64-mingw32-objdump" % ARCH)

# Per architecture: the list's columns that hold its first Windows, each column's releases in
# order, and the oldest release (per column) the saver must load on; newer ones export
# everything these do.
FAMILIES = {
    "i686": [("9x", ["95", "98", "ME"], "98"),
             ("NT", ["NT3.1", "NT3.5", "NT3.51", "NT4.0", "2000", "XP", "VISTA", "7", "8", "10"],
              "NT4.0")],
    "x86_64": [("x64", ["XP64", "VISTA", "7", "8", "10"], "XP64")],
}
COLUMNS = ["9x", "NT", "x64"]
NOT_IMPORTED = "-"


def read_list(path):
    """{(dll, function): ({column: first Windows or "-"}, source)}; DLL names compare
    case-insensitively."""
    rows = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = line.split()
            if len(fields) != 6:
                raise ValueError("%s:%d: want DLL, function, 9x, NT, x64, source" % (path, number))
            dll, function, *firsts, source = fields
            rows[(dll.lower(), function)] = (dict(zip(COLUMNS, firsts)), source)
    return rows


def problems(imports, rows, arch):
    """What is wrong with one saver's imports against the list, one line each, naming the
    function."""
    families = FAMILIES[arch]
    found = []
    names = {(dll.lower(), function): dll for dll, function in imports}
    imported = set(names)
    mine = {key: firsts for key, (firsts, _) in rows.items()
            if all(firsts[column] != NOT_IMPORTED for column, _, _ in families)}
    for key in sorted(imported - set(mine)):
        found.append("new import %s!%s: not in imports.txt for %s (add it with the Windows that "
                     "first exports it, from Microsoft's documentation)" %
                     (names[key], key[1], arch))
    for dll, function in sorted(set(mine) - imported):
        found.append("%s!%s is no longer imported by the %s saver: put %s in its columns, or "
                     "remove the row" % (dll, function, arch, NOT_IMPORTED))
    for (dll, function), firsts in sorted(mine.items()):
        for column, order, oldest in families:
            first = firsts[column].upper()
            if first not in order:
                found.append("%s!%s: unknown Windows %s in column %s" %
                             (dll, function, firsts[column], column))
            elif order.index(first) > order.index(oldest):
                found.append("%s!%s needs Windows %s, newer than %s" %
                             (dll, function, firsts[column], oldest))
    return found


class ImportTable(unittest.TestCase):
    def setUp(self):
        if not SCR:
            self.skipTest("GLYPHRAIN_SCR not set")
        self.scr = pe.read(SCR)
        self.rows = read_list(os.path.join(HERE, "imports.txt"))

    def test_every_import_is_listed_and_old_enough(self):
        self.assertEqual(problems(self.scr.imports(), self.rows, ARCH), [])

    def test_reader_agrees_with_objdump(self):
        dump = subprocess.run([OBJDUMP, "-p", SCR], check=True, capture_output=True,
                              text=True).stdout
        expected = []
        dll = None
        for line in dump.splitlines():
            m = re.match(r"\s*DLL Name: (\S+)", line)
            if m:
                dll = m.group(1)
                continue
            m = re.match(r"\t[0-9a-f]+\t\s*\d+\s+(\S+)", line)
            if m and dll:
                expected.append((dll, m.group(1)))
        self.assertGreater(len(expected), 50)
        self.assertEqual(sorted(self.scr.imports()), sorted(expected))

    def test_shipped_file_is_stripped(self):
        self.assertEqual((self.scr.symbol_table, self.scr.symbol_count), (0, 0))


class ListRules(unittest.TestCase):
    """The comparison itself, on a made-up import table."""

    ROWS = {("kernel32.dll", "GetTickCount"): ({"9x": "95", "NT": "NT3.1", "x64": "XP64"}, "sdk"),
            ("gdi32.dll", "EnumFontFamiliesExA"): ({"9x": "95", "NT": "NT4.0", "x64": "XP64"},
                                                   "sdk"),
            ("kernel32.dll", "__C_specific_handler"): ({"9x": "-", "NT": "-", "x64": "XP64"},
                                                       "x64-seh")}
    IMPORTS = [("KERNEL32.dll", "GetTickCount"), ("GDI32.dll", "EnumFontFamiliesExA")]

    def test_each_saver_is_held_to_its_own_columns(self):
        self.assertEqual(problems(self.IMPORTS, self.ROWS, "i686"), [])
        self.assertEqual(problems(self.IMPORTS + [("KERNEL32.dll", "__C_specific_handler")],
                                  self.ROWS, "x86_64"), [])

    def test_a_new_import_fails_with_its_name(self):
        for arch, extra in (("i686", "GetTickCount64"), ("i686", "__C_specific_handler"),
                            ("x86_64", "GetTickCount64")):
            imports = self.IMPORTS + [("KERNEL32.dll", extra)]
            if arch == "x86_64":
                imports.append(("KERNEL32.dll", "__C_specific_handler"))
            found = problems(imports, self.ROWS, arch)
            self.assertEqual(len(found), 1, (arch, found))
            self.assertIn("new import KERNEL32.dll!%s" % extra, found[0])

    def test_a_listed_function_newer_than_the_oldest_systems_fails(self):
        rows = dict(self.ROWS)
        rows[("kernel32.dll", "GetTickCount64")] = ({"9x": "ME", "NT": "VISTA", "x64": "VISTA"},
                                                    "sdk")
        imports = self.IMPORTS + [("KERNEL32.dll", "GetTickCount64")]
        found = problems(imports, rows, "i686")
        self.assertEqual(found, ["kernel32.dll!GetTickCount64 needs Windows ME, newer than 98",
                                 "kernel32.dll!GetTickCount64 needs Windows VISTA, newer than "
                                 "NT4.0"])
        found = problems(imports + [("KERNEL32.dll", "__C_specific_handler")], rows, "x86_64")
        self.assertEqual(found, ["kernel32.dll!GetTickCount64 needs Windows VISTA, newer than "
                                 "XP64"])

    def test_a_stale_row_fails(self):
        found = problems([("KERNEL32.dll", "GetTickCount")], self.ROWS, "i686")
        self.assertEqual(len(found), 1)
        self.assertIn("gdi32.dll!EnumFontFamiliesExA is no longer imported by the i686 saver",
                      found[0])


if __name__ == "__main__":
    unittest.main()
