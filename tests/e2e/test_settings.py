"""Settings in the registry of the real saver: every mode loads them, creating the key, and a
load never writes."""

import unittest

import harness

KEY = harness.SETTINGS_KEY
reg = harness.reg


class SettingsTest(unittest.TestCase):
    def tearDown(self):
        reg("delete", KEY, "/f")

    def test_load_creates_the_key_empty(self):
        reg("delete", KEY, "/f")
        self.assertEqual(reg("query", KEY)[0], 1)
        code, _ = harness.run(["/p", "1"], trace=False)
        self.assertEqual(code, 0)
        found, output = reg("query", KEY)
        self.assertEqual(found, 0)
        self.assertEqual(harness.reg_values(output), {})

    def test_load_leaves_stored_values_as_they_are(self):
        reg("delete", KEY, "/f")
        reg("add", KEY, "/v", "Density", "/t", "REG_DWORD", "/d", "99", "/f")
        reg("add", KEY, "/v", "FontName", "/t", "REG_SZ", "/d", "Courier New", "/f")
        reg("add", KEY, "/v", "Messages", "/t", "REG_MULTI_SZ", "/d", "one\\0two", "/f")
        before = harness.reg_values(reg("query", KEY)[1])
        self.assertEqual(len(before), 3)
        code, _ = harness.run(["/p", "1"], trace=False)
        self.assertEqual(code, 0)
        self.assertEqual(harness.reg_values(reg("query", KEY)[1]), before)


if __name__ == "__main__":
    unittest.main()
