"""The shipped glyphrain.scr imports only what the oldest Windows it claims export: every import
is in imports.txt with the Windows that first exports it, none newer than Windows 98 or NT 4.0."""

import os
import re
import subprocess
import unittest

import pe

HERE = os.path.dirname(os.path.abspath(__file__))
SCR = os.environ.get("GLYPHRAIN_SCR", "")
OBJDUMP = os.environ.get("GLYPHRAIN_OBJDUMP", "i686-w64-mingw32-objdump")

# Oldest releases the saver must load on; newer ones export everything these do.
NEWEST_9X = "98"
NEWEST_NT = "NT4.0"
ORDER_9X = ["95", "98", "ME"]
ORDER_NT = ["NT3.1", "NT3.5", "NT3.51", "NT4.0", "2000", "XP", "VISTA", "7", "8", "10"]


def read_list(path):
    """{(dll, function): (first 9x, first NT, source)}; DLL names compare case-insensitively."""
    rows = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = line.split()
            if len(fields) != 5:
                raise ValueError("%s:%d: want DLL, function, 9x, NT, source" % (path, number))
            dll, function, first_9x, first_nt, source = fields
            rows[(dll.lower(), function)] = (first_9x, first_nt, source)
    return rows


def problems(imports, rows):
    """What is wrong with the imports against the list, one line each, naming the function."""
    found = []
    names = {(dll.lower(), function): dll for dll, function in imports}
    imported = set(names)
    for key in sorted(imported - set(rows)):
        found.append("new import %s!%s: not in imports.txt (add it with the Windows that "
                     "first exports it, from Microsoft's documentation)" % (names[key], key[1]))
    for dll, function in sorted(set(rows) - imported):
        found.append("%s!%s is no longer imported: remove its row" % (dll, function))
    for (dll, function), (first_9x, first_nt, _) in sorted(rows.items()):
        if first_9x.upper() not in ORDER_9X or first_nt.upper() not in ORDER_NT:
            found.append("%s!%s: unknown Windows %s / %s" % (dll, function, first_9x, first_nt))
        elif (ORDER_9X.index(first_9x.upper()) > ORDER_9X.index(NEWEST_9X) or
              ORDER_NT.index(first_nt.upper()) > ORDER_NT.index(NEWEST_NT)):
            found.append("%s!%s needs Windows %s / %s, newer than %s / %s" %
                         (dll, function, first_9x, first_nt, NEWEST_9X, NEWEST_NT))
    return found


class ImportTable(unittest.TestCase):
    def setUp(self):
        if not SCR:
            self.skipTest("GLYPHRAIN_SCR not set")
        self.scr = pe.read(SCR)
        self.rows = read_list(os.path.join(HERE, "imports.txt"))

    def test_every_import_is_listed_and_old_enough(self):
        self.assertEqual(problems(self.scr.imports(), self.rows), [])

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

    ROWS = {("kernel32.dll", "GetTickCount"): ("95", "NT3.1", "sdk"),
            ("gdi32.dll", "EnumFontFamiliesExA"): ("95", "NT4.0", "sdk")}

    def test_a_new_import_fails_with_its_name(self):
        found = problems([("KERNEL32.dll", "GetTickCount"), ("GDI32.dll", "EnumFontFamiliesExA"),
                          ("KERNEL32.dll", "GetTickCount64")], self.ROWS)
        self.assertEqual(len(found), 1)
        self.assertIn("new import KERNEL32.dll!GetTickCount64", found[0])

    def test_a_listed_function_newer_than_the_oldest_systems_fails(self):
        rows = dict(self.ROWS)
        rows[("kernel32.dll", "GetTickCount64")] = ("ME", "VISTA", "sdk")
        found = problems([("KERNEL32.dll", "GetTickCount"), ("GDI32.dll", "EnumFontFamiliesExA"),
                          ("KERNEL32.dll", "GetTickCount64")], rows)
        self.assertEqual(len(found), 1)
        self.assertIn("GetTickCount64 needs Windows ME / VISTA", found[0])

    def test_a_stale_row_fails(self):
        found = problems([("KERNEL32.dll", "GetTickCount")], self.ROWS)
        self.assertEqual(found, ["gdi32.dll!EnumFontFamiliesExA is no longer imported: "
                                 "remove its row"])


if __name__ == "__main__":
    unittest.main()
