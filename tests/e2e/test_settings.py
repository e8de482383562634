"""Settings in the registry of the real saver: every mode loads them, creating the key, and a
load never writes; messages in any script, and a message list of any size, survive the dialog's
OK on a Western system (ANSI code page 1252, the prefix's locale C.UTF-8)."""

import os
import subprocess
import tempfile
import time
import unittest

import harness

KEY = harness.SETTINGS_KEY
reg = harness.reg
MASK_TOOL = os.path.join(harness.BUILD, "message_mask.exe")

# Greek, Cyrillic and Japanese, none of them in code page 1252, in the order the dialog's sorted
# list keeps them.
TEXTS = ["Ελληνικά", "Привет, мир", "日本語のテキスト"]


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def multi_sz(texts):
    """A REG_MULTI_SZ's data as the system keeps it: UTF-16LE texts, each ending in a NUL, and
    one more NUL."""
    return "".join(text + "\0" for text in texts).encode("utf-16-le") + b"\0\0"


def stored_bytes(name):
    """A value's data byte for byte, from the registry's own export (reg query is lossy)."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "export.reg")
        code, output = reg("export", KEY, windows_path(path), "/y")
        if code != 0:
            raise AssertionError("reg export failed: " + output)
        with open(path, encoding="utf-16") as f:
            text = f.read().replace("\\\n  ", "")
    prefix = '"%s"=hex(7):' % name
    for line in text.splitlines():
        if line.startswith(prefix):
            return bytes(int(b, 16) for b in line[len(prefix):].split(",") if b)
    return None


def store_messages(data):
    """Writes "Messages" as REG_MULTI_SZ data of any size, through a registry file."""
    hex_lines = []
    for at in range(0, len(data), 32):
        hex_lines.append(",".join("%02x" % b for b in data[at:at + 32]))
    content = ("Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n\"Messages\"=hex(7):%s\r\n" %
               (KEY.replace("HKCU", "HKEY_CURRENT_USER"), ",\\\r\n  ".join(hex_lines)))
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "messages.reg")
        with open(path, "wb") as f:
            f.write(b"\xff\xfe" + content.encode("utf-16-le"))
        code, output = reg("import", windows_path(path))
        if code != 0:
            raise AssertionError("reg import failed: " + output)


def mask(text):
    """The cells the saver's rasterizer inks for text at 30 points, as lines of '#' and '.'."""
    cmd = harness.wine_command() + [MASK_TOOL, "hex:" + text.encode().hex(), "30", "72", "20"]
    return subprocess.run(cmd, capture_output=True, timeout=60, check=True).stdout.decode()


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



class MessagesTest(unittest.TestCase):
    """Run under the prefix's default locale, C.UTF-8: English, ANSI code page 1252."""

    def setUp(self):
        reg("delete", KEY, "/f")

    def tearDown(self):
        reg("delete", KEY, "/f")

    def confirm_dialog(self, keys_before_ok=()):
        """Opens /c, types what keys_before_ok gives (xdotool commands), then presses Enter on
        the dialog until the process ends; returns its exit code."""
        process = harness.start(["/c"], trace=False)
        try:
            # Its caption in any language and code page begins so.
            window = None
            deadline = time.time() + 30
            while window is None and time.time() < deadline:
                found = harness.x_tool(["xdotool", "search", "--name", "^Another Glyphrain "],
                                       check=False).stdout.split()
                window = found[0].decode() if found else None
                time.sleep(0.1)
            self.assertIsNotNone(window, "the configuration dialog did not appear")
            if keys_before_ok:
                time.sleep(1)  # the window may show before it takes input
            for command in keys_before_ok:
                harness.x_tool(["xdotool", "windowfocus", "--sync", window] + command, check=False)
                time.sleep(0.3)
            for _ in range(3):
                harness.x_tool(["xdotool", "windowfocus", "--sync", window, "key", "Return"],
                               check=False)
                try:
                    process.communicate(timeout=5)
                    return process.returncode
                except subprocess.TimeoutExpired:
                    continue
            self.fail("the dialog did not end on Return")
        finally:
            if process.poll() is None:
                process.kill()
                process.communicate()

    def test_messages_in_any_script_survive_ok_byte_for_byte(self):
        # Stored as the value already is, by a Unicode program, in the list's sorted order.
        code, output = reg("add", KEY, "/v", "Messages", "/t", "REG_MULTI_SZ", "/d",
                           "\\0".join(TEXTS), "/f")
        self.assertEqual(code, 0, output)
        before = stored_bytes("Messages")
        self.assertEqual(before, multi_sz(TEXTS))
        self.assertEqual(self.confirm_dialog(), 0)
        self.assertEqual(stored_bytes("Messages"), before)

    def test_the_9x_family_keeps_messages_of_its_code_page(self):
        # Wine reports Windows 98 to the saver alone: the narrow calls and code page 1252 serve.
        version_key = "HKCU\\Software\\Wine\\AppDefaults\\glyphrain.scr"
        self.assertEqual(reg("add", version_key, "/v", "Version", "/d", "win98", "/f")[0], 0)
        self.addCleanup(reg, "delete", version_key, "/f")
        texts = ["café", "Grüße"]
        self.assertEqual(reg("add", KEY, "/v", "Messages", "/t", "REG_MULTI_SZ", "/d",
                             "\\0".join(texts), "/f")[0], 0)
        self.assertEqual(self.confirm_dialog(), 0)
        self.assertEqual(stored_bytes("Messages"), multi_sz(texts))

    def test_a_list_of_any_size_keeps_its_first_sixteen_texts(self):
        first = ["text %02d" % i for i in range(16)]
        further = ["further %04d %s" % (i, "f" * 90) for i in range(1500)]
        store_messages(multi_sz(first + further))
        self.assertGreater(len(stored_bytes("Messages")), 150000)
        self.assertEqual(self.confirm_dialog(), 0)
        self.assertEqual(stored_bytes("Messages"), multi_sz(first))

    def test_a_message_typed_in_any_script_is_saved_as_utf16_and_drawn(self):
        typed = "Привет 日本"
        # Focus goes to the first control, a trackbar; four tabs reach the message field. Alt+A
        # adds the text, and focus stays in the field, where Enter is the dialog's OK.
        keys = [["key", "--delay", "100", "Tab", "Tab", "Tab", "Tab"],
                ["type", "--delay", "100", typed],
                ["key", "alt+a"]]
        self.assertEqual(self.confirm_dialog(keys), 0)
        self.assertEqual(stored_bytes("Messages"), multi_sz([typed]))
        # The rasterizer draws its characters, not the question marks of the code page.
        drawn = mask(typed)
        self.assertIn("#", drawn)
        self.assertNotEqual(drawn, mask("?????? ??"))


if __name__ == "__main__":
    unittest.main()
