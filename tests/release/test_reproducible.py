"""Builds of one commit are the same, byte for byte: the shipped files of this build against
those of a clone of its commit built in another folder, on another day (a faked clock where
Debian's faketime is there), in another time zone and with another SOURCE_DATE_EPOCH in the
environment, which the commit's time overrides. GLYPHRAIN_REPRODUCE names what is compared:
"linux" the Debian package and every file in it, "windows" the release folder (both savers,
the installer, the zip and its sums)."""

import hashlib
import os
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
BUILD = os.environ.get("GLYPHRAIN_BUILD", "")
WHAT = os.environ.get("GLYPHRAIN_REPRODUCE", "")
SCR = os.environ.get("GLYPHRAIN_SCR", "")
SCR64 = os.environ.get("GLYPHRAIN_SCR64", "")
INSTALLER = os.environ.get("GLYPHRAIN_INSTALLER", "")
# The builds' own jobs: the test runs beside others.
JOBS = str(max(2, min(8, (os.cpu_count() or 2) // 2)))
# The packages' targets, the rest of a Linux build being its tests.
LINUX_SHIPPED = ["glyphrain", "glyphrain-x11", "glyphrain-settings", "glyphrain-wayland",
                 "glyphrain-terminal", "glyphrain-idle", "glyphrain_man_page",
                 "glyphrain_changelog", "glyphrain_catalogues"]


def run(args, **kwargs):
    done = subprocess.run(args, capture_output=True, text=True, **kwargs)
    if done.returncode != 0:
        raise AssertionError("%s failed:\n%s%s" % (" ".join(args), done.stdout[-3000:],
                                                   done.stderr[-3000:]))
    return done.stdout


def other_day():
    """What runs a command on another day and in another time zone, as environment changes
    and a prefix for the command."""
    # The clock only: files keep their own times (faketime would shift those it reads and sets).
    env = dict(os.environ, SOURCE_DATE_EPOCH="1234567890", TZ="Pacific/Kiritimati",
               NO_FAKE_STAT="1")
    prefix = [shutil.which("faketime"), "-f", "+400d"] if shutil.which("faketime") else []
    return env, prefix


def digests(folder):
    """{relative path: SHA-256} of every file below folder."""
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = hashlib.sha256(f.read()).hexdigest()
    return found


class Reproducible(unittest.TestCase):
    def setUp(self):
        if WHAT not in ("linux", "windows") or not BUILD:
            self.skipTest("GLYPHRAIN_REPRODUCE or GLYPHRAIN_BUILD not set")
        # Files of the commit only: what other suites leave in the tree is never built.
        changed = run(["git", "-C", SOURCE, "status", "--porcelain", "--untracked-files=no"])
        if changed:
            self.skipTest("Not run: the source tree has changes that are not committed, and the "
                          "comparison is with a build of its commit")
        # A longer path than the source's, so no path can line up by chance.
        self.work = tempfile.mkdtemp(prefix="glyphrain-reproducible-elsewhere-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        self.clone = os.path.join(self.work, "another", "clone")
        run(["git", "clone", "-q", "--no-hardlinks", SOURCE, self.clone])
        run(["git", "-C", self.clone, "checkout", "-q",
             run(["git", "-C", SOURCE, "rev-parse", "HEAD"]).strip()])

    def assert_same_files(self, first, second):
        mine, theirs = digests(first), digests(second)
        self.assertEqual(sorted(mine), sorted(theirs))
        self.assertEqual([name for name in sorted(mine) if mine[name] != theirs[name]], [])

    def test_same_files_from_a_clone_built_elsewhere_on_another_day(self):
        if WHAT == "linux":
            self.linux()
        else:
            self.windows()

    def linux(self):
        first, second = os.path.join(self.work, "first"), os.path.join(self.work, "second")
        run(["cpack", "-G", "DEB", "-B", first], cwd=BUILD)
        env, later = other_day()
        run(["cmake", "--preset", "linux", "-DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON",
             "-DGLYPHRAIN_BENCH=OFF"], cwd=self.clone, env=env)
        build = os.path.join(self.clone, "build", "linux")
        run(later + ["cmake", "--build", build, "-j", JOBS, "--target"] + LINUX_SHIPPED, env=env)
        run(later + ["cpack", "-G", "DEB", "-B", second], cwd=build, env=env)

        packages = {}
        for folder in (first, second):
            [name] = [n for n in os.listdir(folder) if n.endswith(".deb")]
            packages[folder] = os.path.join(folder, name)
            run(["dpkg-deb", "-R", packages[folder], os.path.join(folder, "unpacked")])
        # Every file in the package, then the package itself.
        self.assert_same_files(os.path.join(first, "unpacked"), os.path.join(second, "unpacked"))
        with open(packages[first], "rb") as f, open(packages[second], "rb") as g:
            self.assertTrue(f.read() == g.read(), "the packages differ")

    def windows(self):
        if not (SCR and SCR64 and INSTALLER):
            self.skipTest("GLYPHRAIN_SCR, GLYPHRAIN_SCR64 or GLYPHRAIN_INSTALLER not set")
        first = os.path.join(self.work, "first")
        run(["cmake", "-DSCR=" + SCR, "-DSCR64=" + SCR64, "-DINSTALLER=" + INSTALLER,
             "-DVERSION=" + os.path.basename(INSTALLER)[len("GlyphrainSetup-"):-len(".exe")],
             "-DSOURCE_DIR=" + SOURCE, "-DDIST=" + first,
             "-DPANDOC=" + os.environ.get("GLYPHRAIN_PANDOC", "pandoc"),
             "-DZIP=" + os.environ.get("GLYPHRAIN_ZIP", "zip"),
             "-P", os.path.join(SOURCE, "cmake", "release.cmake")])
        env, later = other_day()
        run(["cmake", "--preset", "win32", "-DGLYPHRAIN_RUNS_32_BIT=OFF"], cwd=self.clone, env=env)
        run(later + ["cmake", "--build", "--preset", "win32", "-j", JOBS, "--target", "release"],
            cwd=self.clone, env=env)
        self.assert_same_files(first, os.path.join(self.clone, "dist"))


if __name__ == "__main__":
    unittest.main()
