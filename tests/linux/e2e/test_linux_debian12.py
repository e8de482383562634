"""The package on a new user's machine: a clean Debian 12 tree (debootstrap, variant minbase,
from the Debian archive this machine uses), the built package installed into it with apt-get,
which brings what it depends on and nothing it only recommends. In that tree every character
of every catalogue (the dialog's texts and the others) is in an installed font (fc-list), and
the installed dialog shows its caption and texts in each language with no character drawn as
an empty box, on an Xvfb outside the tree; a picture of each is kept in build/linux/debian12/.

Needs root (debootstrap, chroot) and the archive; where either is missing it says so in one
line and is skipped. The base tree and the packages apt fetched are kept under
build/linux/debian12, so a rerun downloads nothing."""

import glob
import json
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

import linux_harness as h
from test_linux_languages import TEXT_CONTROLS, TEMPLATE, expected

SUITE = "bookworm"
CACHE = os.path.join(h.BUILD, "debian12")
BASE = os.path.join(CACHE, "base")
ARCHIVES = os.path.join(CACHE, "archives")
PROBE = os.path.join(h.BUILD, "platform", "gtk", "libgtk_dialog_fit_probe.so")


def debian_archive():
    """The Debian archive this machine's apt uses for the suite, from its sources."""
    for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*")):
        try:
            with open(path) as f:
                text = f.read()
        except OSError:
            continue
        # One-line entries: deb URI SUITE COMPONENTS.
        for m in re.finditer(r"^deb\s+(?:\[[^\]]*\]\s+)?(\S+)\s+%s\s" % SUITE, text, re.M):
            return m.group(1)
        # deb822 stanzas: URIs and Suites.
        for stanza in text.split("\n\n"):
            uris = re.search(r"^URIs:\s*(\S+)", stanza, re.M)
            suites = re.search(r"^Suites:\s*(.*)$", stanza, re.M)
            if uris and suites and SUITE in suites.group(1).split() and "debian" in uris.group(1):
                return uris.group(1)
    return None


def run(args, timeout=600, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=timeout, **kwargs)


def chroot(tree, *args, env=None, timeout=600):
    variables = ["env", "-i", "PATH=/usr/sbin:/usr/bin:/sbin:/bin", "HOME=/root",
                 "DEBIAN_FRONTEND=noninteractive"] + ["%s=%s" % kv for kv in (env or {}).items()]
    return run(["chroot", tree] + variables + list(args), timeout=timeout)


class Debian12Test(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0 and os.environ.get("CI"):
            raise AssertionError("the clean Debian 12 tree needs root, and CI runs as root")
        if os.geteuid() != 0:
            raise unittest.SkipTest("Not run: a clean Debian 12 tree needs root (debootstrap "
                                    "and chroot), and this test runs as an ordinary user.")
        for tool in ("debootstrap", "chroot"):
            if shutil.which(tool) is None:
                raise unittest.SkipTest("Not run: %s is not installed." % tool)
        cls.archive = debian_archive()
        if cls.archive is None:
            raise unittest.SkipTest("Not run: apt's sources name no Debian archive for %s."
                                    % SUITE)
        cls.started = time.monotonic()
        # What a run that was killed left: its /proc first, then its tree.
        for stale in glob.glob(os.path.join(CACHE, "glyphrain-debian12-*")):
            run(["umount", "--lazy", os.path.join(stale, "tree", "proc")])
            shutil.rmtree(stale, ignore_errors=True)
        cls.make_base()
        cls.work = tempfile.mkdtemp(prefix="glyphrain-debian12-", dir=CACHE)
        cls.tree = os.path.join(cls.work, "tree")
        # A fresh copy of the base tree for each run: what the test installs never stays.
        out = run(["cp", "-a", "--reflink=auto", BASE, cls.tree])
        assert out.returncode == 0, out.stderr
        # As on any running system (the programs find their folder through it).
        out = run(["mount", "-t", "proc", "proc", os.path.join(cls.tree, "proc")])
        assert out.returncode == 0, out.stderr
        cls.proc = os.path.join(cls.tree, "proc")
        cls.package = cls.build_package()
        cls.install()

    @classmethod
    def tearDownClass(cls):
        if getattr(cls, "proc", None):
            run(["umount", "--lazy", cls.proc])
        if getattr(cls, "work", None):
            shutil.rmtree(cls.work, ignore_errors=True)
        if getattr(cls, "started", None):
            print("\nDebian 12 tree: made, installed and checked in %.0f s"
                  % (time.monotonic() - cls.started))

    @classmethod
    def make_base(cls):
        if os.path.exists(os.path.join(BASE, ".complete")):
            return
        shutil.rmtree(BASE, ignore_errors=True)
        os.makedirs(CACHE, exist_ok=True)
        out = run(["debootstrap", "--variant=minbase", SUITE, BASE, cls.archive], timeout=900)
        if out.returncode != 0:
            log = out.stdout + out.stderr
            shutil.rmtree(BASE, ignore_errors=True)
            if re.search(r"Failed getting release file|Temporary failure resolving|"
                         r"Could not resolve|unable to connect|Network is unreachable", log):
                raise unittest.SkipTest("Not run: the Debian archive cannot be reached, so no "
                                        "Debian 12 tree can be made.")
            raise AssertionError("debootstrap failed:\n" + log[-3000:])
        open(os.path.join(BASE, ".complete"), "w").close()

    @classmethod
    def build_package(cls):
        out = run(["cpack", "-G", "DEB", "-B", cls.work], cwd=h.BUILD, timeout=300)
        assert out.returncode == 0, out.stdout + out.stderr
        package = glob.glob(os.path.join(cls.work, "glyphrain_*.deb"))
        assert len(package) == 1, os.listdir(cls.work)
        return package[0]

    @classmethod
    def install(cls):
        """apt-get installs the package into the tree, with the packages fetched before."""
        cache = os.path.join(cls.tree, "var", "cache", "apt", "archives")
        os.makedirs(ARCHIVES, exist_ok=True)
        for deb in glob.glob(os.path.join(ARCHIVES, "*.deb")):
            shutil.copy(deb, cache)
        shutil.copy("/etc/resolv.conf", os.path.join(cls.tree, "etc", "resolv.conf"))
        shutil.copy(cls.package, os.path.join(cls.tree, "tmp", "glyphrain.deb"))
        shutil.copy(PROBE, os.path.join(cls.tree, "tmp", "probe.so"))
        out = chroot(cls.tree, "apt-get", "update", "-q")
        assert out.returncode == 0, out.stdout + out.stderr
        out = chroot(cls.tree, "apt-get", "install", "-y", "-q", "--no-install-recommends",
                     "/tmp/glyphrain.deb", timeout=900)
        assert out.returncode == 0, out.stdout + out.stderr
        for deb in glob.glob(os.path.join(cache, "*.deb")):
            if not os.path.exists(os.path.join(ARCHIVES, os.path.basename(deb))):
                shutil.copy(deb, ARCHIVES)

    def test_the_font_package_comes_with_it(self):
        out = chroot(self.tree, "dpkg-query", "-W", "-f", "${Status}", h.CJK_FONT_PACKAGE)
        self.assertEqual(out.stdout, "install ok installed", out.stdout + out.stderr)

    def test_every_character_of_the_catalogues_is_in_an_installed_font(self):
        # The dialog's texts, and every other text the programs show, in each language.
        missing = []
        for language in h.LOCALES:
            characters = sorted({c for text in h.catalogue(language).values() for c in text
                                 if not c.isspace()})
            # The fonts that have every character at once; else, one by one, those that lack one.
            wanted = " ".join("%x" % ord(c) for c in characters)
            out = chroot(self.tree, "fc-list", ":charset=" + wanted, "family")
            self.assertEqual(out.returncode, 0, out.stderr)
            if out.stdout.strip():
                continue
            script = "".join("echo U+%04X $(fc-list ':charset=%x' family | wc -l);\n"
                             % (ord(c), ord(c)) for c in characters)
            out = chroot(self.tree, "sh", "-c", script)
            missing += ["%s: %s" % (language, line.split()[0])
                        for line in out.stdout.split("\n") if line.endswith(" 0")]
        self.assertEqual(missing, [], "no installed font has these characters")

    def test_the_installed_dialog_in_each_language(self):
        display = h.Display(1024, 768)
        self.addCleanup(display.close)
        # The tree has no locales but C.UTF-8, as a minbase system: LANGUAGE names the language.
        for language in h.LOCALES:
            with self.subTest(language=language):
                env = {"DISPLAY": display.name, "LANG": "C.UTF-8", "LANGUAGE": language,
                       "XDG_CONFIG_HOME": "/tmp/settings-" + language}
                out = chroot(self.tree, "glyphrain", "-settings",
                             env=dict(env, GTK_MODULES="/tmp/probe.so"), timeout=60)
                # The controls' texts; the probe's records of the lists' widest items aside.
                lines = [record for record in map(json.loads, out.stdout.splitlines())
                         if not record.get("item")]
                self.assertTrue(lines, out.stderr)
                caption, texts = expected(h.catalogue(language))
                self.assertEqual(lines[0]["caption"], caption)
                self.assertEqual([c["mnemonic"] for c in lines[1:]], texts)
                self.assertEqual([c["text"] for c in lines[1:] if c["missing"]], [],
                                 "drawn as empty boxes")
                self.picture(display, env, caption, language)

    def picture(self, display, env, caption, language):
        """The dialog as it shows, kept beside the tree."""
        command = ["chroot", self.tree, "env", "-i", "PATH=/usr/bin:/bin", "HOME=/root"] + \
            ["%s=%s" % kv for kv in env.items()] + ["glyphrain", "-settings"]
        dialog = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            window = display.wait_for_window("^%s$" % re.escape(caption), dialog)
            time.sleep(0.5)
            x, y, width, height = display.geometry(window)
            display.command(["import", "-window", "root", "-crop",
                             "%dx%d+%d+%d" % (width, height, x, y),
                             os.path.join(CACHE, "dialog-%s.png" % language)])
        finally:
            dialog.kill()
            dialog.communicate()


if __name__ == "__main__":
    unittest.main()
