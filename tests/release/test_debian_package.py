"""The Debian package as Debian's lintian checks it: no error and no warning, the one override
(the statically linked front door) with its reason; the licence and release notes where Debian
keeps them, the autostart entry a configuration file, and programs of their code's size."""

import gzip
import os
import re
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
BUILD = os.environ.get("GLYPHRAIN_BUILD", "")
HACK_DIR = "usr/libexec/xscreensaver"
PROGRAMS = ["glyphrain", "glyphrain-x11", "glyphrain-settings", "glyphrain-terminal",
            "glyphrain-wayland", "glyphrain-idle"]


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not BUILD:
            raise unittest.SkipTest("GLYPHRAIN_BUILD not set")
        cls.work = tempfile.mkdtemp(prefix="glyphrain-lint-")
        done = subprocess.run(["cpack", "-G", "DEB", "-B", cls.work], cwd=BUILD,
                              capture_output=True, text=True, timeout=240)
        if done.returncode != 0:
            shutil.rmtree(cls.work, ignore_errors=True)
            raise AssertionError(done.stdout + done.stderr)
        [name] = [n for n in os.listdir(cls.work) if n.endswith(".deb")]
        cls.package = os.path.join(cls.work, name)
        cls.tree = os.path.join(cls.work, "tree")
        subprocess.run(["dpkg-deb", "-R", cls.package, cls.tree], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_lintian_finds_nothing_and_overrides_only_the_static_front_door(self):
        done = subprocess.run(["lintian", "--show-overrides", self.package],
                              capture_output=True, text=True, timeout=240)
        tags = re.findall(r"^([EWO]): (.*)$", done.stdout, re.M)
        self.assertEqual(tags, [("O", "glyphrain: statically-linked-binary [%s/glyphrain]"
                                 % HACK_DIR)], done.stdout)
        # lintian shows the override's reason with it.
        self.assertIn("N: The front door is the hack", done.stdout)

    def test_licence_and_release_notes_are_shipped(self):
        doc = os.path.join(self.tree, "usr", "share", "doc", "glyphrain")
        with open(os.path.join(doc, "copyright")) as f, \
                open(os.path.join(SOURCE, "LICENSE")) as licence:
            self.assertIn(licence.read(), f.read())
        with gzip.open(os.path.join(doc, "changelog.gz"), "rt") as f:
            notes = f.readline()
        version = subprocess.run(["dpkg-deb", "-f", self.package, "Version"], check=True,
                                 capture_output=True, text=True).stdout.strip()
        self.assertTrue(notes.startswith("glyphrain (%s) " % version), notes)

    def test_the_autostart_entry_is_a_configuration_file(self):
        with open(os.path.join(self.tree, "DEBIAN", "conffiles")) as f:
            self.assertEqual(f.read().split(), ["/etc/xdg/autostart/glyphrain-idle.desktop"])

    def test_programs_carry_no_image_of_their_memory(self):
        # Each program holds code and constants; its large state is zeroed memory, which a file
        # does not carry.
        for name in PROGRAMS:
            with self.subTest(program=name):
                size = os.path.getsize(os.path.join(self.tree, HACK_DIR, name))
                self.assertLess(size, 1024 * 1024, name)


if __name__ == "__main__":
    unittest.main()
