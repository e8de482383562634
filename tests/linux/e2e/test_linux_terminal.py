"""The real glyphrain-terminal in headless tmux: what its pane shows, what it writes, how it ends."""

import fcntl
import itertools
import os
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time
import unittest

import linux_harness as h
from terminal_replay_check import read_replay

TERMINAL = os.environ.get("GLYPHRAIN_TERMINAL", "glyphrain-terminal")
KATAKANA = set("ｱｲｳｴｵｶｷｸｺｻｼｾﾅﾊﾎﾖﾐ")
DIGITS = set("2345679*Z")
ASCII_GLYPHS = DIGITS | set("aiueokfq]tjsnhTym")
# The sheet's five band colours in the 256-colour palette, dim to bright, then the highlight.
PALETTE_BANDS = [22, 65, 71, 77, 194]
RGB_BANDS = [(31, 65, 31), (52, 109, 52), (80, 163, 80), (112, 204, 109), (207, 255, 207)]
_sockets = itertools.count()
# Terminal types of our own, compiled with tic for the tests that need them: tmux-256color that
# says it takes 24-bit colour as ncurses (RGB) or tmux (Tc) says so, and a printing terminal.
TERMINFO_SOURCES = """
glyphrain-rgb|tmux-256color with ncurses' flag for 24-bit colour,
\tRGB, use=tmux-256color,
glyphrain-tc|tmux-256color with tmux's flag for 24-bit colour,
\tTc, use=tmux-256color,
glyphrain-printer|a terminal that prints on paper,
\thc, os, cols#132, bel=^G, cr=\\r, ind=\\n,
"""
# Hides the folders named before "--" in a mount namespace of its own (an overlay whose upper
# layer holds a whiteout for each), then runs what follows: a system without them.
HIDE_SCRIPT = r"""
set -e
work=$1; shift
mount -t tmpfs none "$work"
n=0
while [ "$1" != "--" ]; do
  n=$((n + 1))
  mkdir "$work/upper$n" "$work/work$n"
  mknod "$work/upper$n/$(basename "$1")" c 0 0
  mount -t overlay overlay -o "lowerdir=$(dirname "$1"),upperdir=$work/upper$n,workdir=$work/work$n" \
    "$(dirname "$1")"
  shift
done
shift
exec "$@"
"""
TERMINFO_DATABASES = ["/etc/terminfo", "/lib/terminfo", "/usr/lib/terminfo", "/usr/share/terminfo"]


def setUpModule():
    global TERMINFO
    TERMINFO = tempfile.mkdtemp(prefix="glyphrain-terminfo-")
    source = os.path.join(TERMINFO, "fixtures.src")
    with open(source, "w") as f:
        f.write(TERMINFO_SOURCES)
    subprocess.run(["tic", "-x", "-o", TERMINFO, source], check=True, capture_output=True,
                   timeout=30)


def tearDownModule():
    shutil.rmtree(TERMINFO, ignore_errors=True)


class Pane:
    """A tmux server of its own (private socket, no user configuration) with one session whose
    pane runs a shell script, a folder for the settings and a log of what the pane was sent."""

    def __init__(self, script, columns=120, rows=40, env=None):
        self.socket = "glyphrain-test-%d-%d" % (os.getpid(), next(_sockets))
        self.folder = tempfile.mkdtemp(prefix="glyphrain-tmux-")
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "TMUX_PANE",
                                 "XSCREENSAVER_WINDOW", "COLORTERM")}
        # English, as the texts read back are.
        self.env.update(LANG="C.UTF-8", LC_ALL="", LC_MESSAGES="", LANGUAGE="",
                        XDG_CONFIG_HOME=self.folder, GLYPHRAIN_TERMINAL=TERMINAL,
                        GLYPHRAIN=h.GLYPHRAIN, HERE=self.folder)
        self.log = os.path.join(self.folder, "pane.log")
        # tmux sets the pane's TERM itself: the script sets what the case asks for. It waits
        # for the go file, so the log records everything from the start.
        exports = "".join("export %s='%s'\n" % item for item in (env or {}).items())
        wrapped = (exports + 'while [ ! -e "$HERE/go" ]; do sleep 0.02; done\n' + script +
                   '\nexec sleep 600\n')
        self.tmux("new-session", "-d", "-x", str(columns), "-y", str(rows), "-s", "main",
                  "sh", "-c", wrapped)
        self.tmux("pipe-pane", "-o", "-t", "main", "cat >> '%s'" % self.log)
        open(os.path.join(self.folder, "go"), "w").close()

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null"] + list(args),
                              env=self.env, capture_output=True, timeout=20,
                              check=True).stdout.decode("utf-8", "replace")

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], env=self.env,
                       capture_output=True, timeout=20)
        shutil.rmtree(self.folder, ignore_errors=True)

    def write_settings(self, lines):
        h.write_settings(self.folder, lines)

    def text(self):
        return self.tmux("capture-pane", "-p", "-t", "main")

    def cells(self):
        return parse_capture(self.tmux("capture-pane", "-p", "-e", "-t", "main"))

    def flag(self, name):
        return self.tmux("display-message", "-p", "-t", "main", "#{%s}" % name).strip()

    def written(self):
        with open(self.log, "rb") as f:
            return f.read()

    def saver_pid(self, timeout=10):
        """The saver's process id: the pane shell's child."""
        shell = self.flag("pane_pid")
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                with open("/proc/%s/task/%s/children" % (shell, shell)) as f:
                    children = f.read().split()
            except OSError:
                children = []
            for child in children:
                with open("/proc/%s/comm" % child) as f:
                    if f.read().strip().startswith("glyphrain"):
                        return int(child)
            time.sleep(0.05)
        raise AssertionError("the saver did not start")

    def wait_for(self, predicate, timeout=15, what="the pane"):
        return wait_for(predicate, timeout, what, lambda: "; the pane shows:\n" + self.text())


def wait_for(predicate, timeout, what, shows=lambda: ""):
    """The predicate's first true value, polled until the timeout."""
    value = h.wait_until(predicate, timeout)
    if not value:
        raise AssertionError("%s never came%s" % (what, shows()))
    return value


def parse_capture(text):
    """The pane's rows as lists of (character, foreground, bold), from capture-pane -e."""
    foreground, bold = None, False
    rows = []
    for line in text.split("\n"):
        row = []
        for token in re.findall(r"\x1b\[[0-9;]*m|.", line):
            if not token.startswith("\x1b["):
                row.append((token, foreground, bold))
                continue
            params = [int(p) if p else 0 for p in token[2:-1].split(";")]
            i = 0
            while i < len(params):
                p = params[i]
                if p == 0:
                    foreground, bold = None, False
                elif p == 1:
                    bold = True
                elif p == 22:
                    bold = False
                elif 30 <= p <= 37:
                    foreground = ("basic", p - 30)
                elif 90 <= p <= 97:
                    foreground = ("basic", p - 90 + 8)
                elif p == 39:
                    foreground = None
                elif p in (38, 48) and params[i + 1] == 5:
                    if p == 38:
                        foreground = ("256", params[i + 2])
                    i += 2
                elif p in (38, 48) and params[i + 1] == 2:
                    if p == 38:
                        foreground = ("rgb", tuple(params[i + 2:i + 5]))
                    i += 4
                i += 1
        rows.append(row)
    return rows


def glyph_cells(cells, glyphs):
    return {(c, r): (fg, bold) for r, row in enumerate(cells) for c, (ch, fg, bold) in enumerate(row)
            if ch in glyphs}


def process_state(pid):
    """The process's state letter (R, S, T for stopped, Z), or None when it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


def run_script(args="", program="$GLYPHRAIN_TERMINAL",
               before="printf 'the shell before the saver\\n'"):
    return (before + '\nSTTY=$(stty -g)\n"' + program + '" ' + args +
            '\necho "EXIT=$?"\n[ "$(stty -g)" = "$STTY" ] && echo MODES-KEPT || echo MODES-CHANGED')


class TerminalTest(unittest.TestCase):
    def open(self, script, **kwargs):
        pane = Pane(script, **kwargs)
        self.addCleanup(pane.close)
        return pane

    def rain(self, pane, glyphs, count=300):
        return pane.wait_for(lambda: len(glyph_cells(pane.cells(), glyphs)) >= count and
                             glyph_cells(pane.cells(), glyphs), what="rain")

    def lit_until(self, pane, glyphs, columns, rows, timeout=25):
        """Every glyph cell seen in the captures until the rain has reached the last column and
        row and most columns: the rain moves on."""
        lit = {}
        deadline = time.time() + timeout
        while time.time() < deadline:
            lit.update(glyph_cells(pane.cells(), glyphs))
            seen = {c for c, _ in lit}
            if (columns - 1 in seen and rows - 1 in {r for _, r in lit} and
                    len(seen) > columns * 5 // 6):
                break
            time.sleep(0.1)
        return lit

    def test_rain_fills_the_grid_in_the_colours_the_terminal_has(self):
        cases = [
            ("256 colours", {"TERM": "tmux-256color"}, KATAKANA | DIGITS,
             {("256", i) for i in PALETTE_BANDS}, [b"\x1b[38;5;"]),
            ("24-bit", {"TERM": "tmux-256color", "COLORTERM": "truecolor"}, KATAKANA | DIGITS,
             {("rgb", c) for c in RGB_BANDS}, [b"\x1b[38;2;"]),
            ("24-bit, COLORTERM in capitals", {"TERM": "tmux-256color", "COLORTERM": "TrueColor"},
             KATAKANA | DIGITS, {("rgb", c) for c in RGB_BANDS}, [b"\x1b[38;2;"]),
            ("24-bit, terminfo's RGB", {"TERM": "glyphrain-rgb", "TERMINFO": TERMINFO},
             KATAKANA | DIGITS, {("rgb", c) for c in RGB_BANDS}, [b"\x1b[38;2;"]),
            ("24-bit, tmux's Tc", {"TERM": "glyphrain-tc", "TERMINFO": TERMINFO},
             KATAKANA | DIGITS, {("rgb", c) for c in RGB_BANDS}, [b"\x1b[38;2;"]),
            ("the console's 8 colours", {"TERM": "linux"}, ASCII_GLYPHS,
             {("basic", 2), ("basic", 7)}, []),
            ("GNU screen's 8 colours", {"TERM": "screen"}, KATAKANA | DIGITS,
             {("basic", 2), ("basic", 7)}, []),
            ("no UTF-8", {"TERM": "tmux-256color", "LANG": "C"}, ASCII_GLYPHS,
             {("256", i) for i in PALETTE_BANDS}, []),
        ]
        # All at once: the rain takes a while to reach every column.
        panes = [self.open(run_script(), env=env) for _, env, _, _, _ in cases]
        for pane, (name, env, glyphs, colours, must_write) in zip(panes, cases):
            with self.subTest(name):
                self.rain(pane, glyphs)
                lit = self.lit_until(pane, glyphs, 120, 40)
                columns = {c for c, _ in lit}
                rows = {r for _, r in lit}
                self.assertGreater(len(columns), 100, "the rain leaves columns dry")
                self.assertEqual(max(columns), 119)
                self.assertEqual(max(rows), 39, "the rain does not reach the last row")
                self.assertLessEqual({fg for fg, _ in lit.values()}, colours)
                every = "".join(ch for row in pane.cells() for ch, _, _ in row)
                self.assertFalse(set(every) - glyphs - {" "}, "characters beyond the glyphs")
                written = pane.written()
                if env.get("LANG") == "C" or env["TERM"] == "linux":
                    self.assertFalse(re.search(rb"[\x80-\xff]", written), "non-ASCII written")
                if env["TERM"] in ("linux", "screen"):
                    self.assertNotIn(b"38;5;", written)
                    self.assertNotIn(b"38;2;", written)
                    self.assertTrue(any(bold for _, bold in lit.values()),
                                    "no bold for the brightest")
                for sequence in must_write:
                    self.assertIn(sequence, written)
        for pane in panes:
            pane.tmux("send-keys", "-t", "main", "q")
        for pane in panes:
            pane.wait_for(lambda: "EXIT=0" in pane.text(), what="the exit code")

    def test_the_rains_colour_in_the_colours_the_terminal_has(self):
        def rgb(foreground):
            kind, value = foreground
            if kind == "rgb":
                return value
            if kind == "256" and 16 <= value < 232:
                levels = [0, 95, 135, 175, 215, 255]
                n = value - 16
                return levels[n // 36], levels[n // 6 % 6], levels[n % 6]
            grey = 8 + 10 * (value - 232)
            return grey, grey, grey

        cases = [("24-bit", {"TERM": "tmux-256color", "COLORTERM": "truecolor"}),
                 ("256 colours", {"TERM": "tmux-256color"}),
                 ("GNU screen's 8 colours", {"TERM": "screen"})]
        panes = [self.open(run_script("-color red"), env=env) for _, env in cases]
        for pane, (name, env) in zip(panes, cases):
            with self.subTest(name):
                lit = self.rain(pane, KATAKANA | DIGITS)
                colours = {fg for fg, _ in lit.values()}
                if env["TERM"] == "screen":
                    self.assertLessEqual(colours, {("basic", 1), ("basic", 7)})
                    self.assertIn(("basic", 1), colours)
                    continue
                for colour in colours:
                    red, green, blue = rgb(colour)
                    self.assertGreater(red, max(green, blue), colour)
                self.assertTrue(any(rgb(c)[0] > max(rgb(c)[1:]) + 60 for c in colours),
                                "no band is clearly red")
        for pane in panes:
            pane.tmux("send-keys", "-t", "main", "q")
        for pane in panes:
            pane.wait_for(lambda: "EXIT=0" in pane.text(), what="the exit code")

    def test_every_ending_gives_the_terminal_back(self):
        endings = ["key", "ctrl-c", signal.SIGTERM, signal.SIGINT, signal.SIGHUP]
        for ending in endings:
            with self.subTest(str(ending)):
                pane = self.open(run_script(), env={"TERM": "tmux-256color"})
                self.rain(pane, KATAKANA | DIGITS, count=50)
                self.assertEqual(pane.flag("alternate_on"), "1")
                self.assertEqual(pane.flag("cursor_flag"), "0")
                if ending == "key":
                    pane.tmux("send-keys", "-t", "main", "x")
                elif ending == "ctrl-c":
                    pane.tmux("send-keys", "-t", "main", "C-c")
                else:
                    os.kill(pane.saver_pid(), ending)
                text = pane.wait_for(lambda: "MODES-" in pane.text() and pane.text(),
                                     what="the end")
                self.assertIn("the shell before the saver\nEXIT=0\nMODES-KEPT", text)
                self.assertEqual(pane.flag("alternate_on"), "0")
                self.assertEqual(pane.flag("cursor_flag"), "1")
                self.assertEqual(pane.flag("mouse_any_flag"), "0")
                self.assertFalse(set(text) & KATAKANA, "rain left on the main screen")

    def wait_state(self, pane, pid, states, what):
        return pane.wait_for(lambda: process_state(pid) in states, what=what)

    def assert_main_screen(self, pane):
        pane.wait_for(lambda: pane.flag("alternate_on") == "0", what="the main screen")
        self.assertEqual(pane.flag("cursor_flag"), "1")
        self.assertEqual(pane.flag("mouse_any_flag"), "0")
        self.assertFalse(set(pane.text()) & KATAKANA, "rain left on the main screen")

    def test_a_stop_gives_the_terminal_back_and_a_continue_takes_it_again(self):
        # No job control in the pane: whoever stops it continues it.
        pane = self.open('stty -g > "$HERE/modes"\n' + run_script(),
                         env={"TERM": "tmux-256color"})
        self.rain(pane, KATAKANA | DIGITS, count=50)
        pid = pane.saver_pid()
        os.kill(pid, signal.SIGTSTP)
        self.wait_state(pane, pid, "T", "the stop")
        self.assert_main_screen(pane)
        self.assertIn("the shell before the saver", pane.text())
        with open(os.path.join(pane.folder, "modes")) as f:
            modes = f.read().strip()
        stopped = subprocess.run(["stty", "-g", "-F", pane.flag("pane_tty")],
                                 capture_output=True, timeout=10, check=True).stdout.decode()
        self.assertEqual(stopped.strip(), modes, "the stopped saver left its modes")
        # It grows while stopped: the rain comes back on the whole of it.
        pane.tmux("resize-window", "-t", "main", "-x", "150", "-y", "50")
        os.kill(pid, signal.SIGCONT)
        # Every cell again, the ones that did not change since the stop too.
        self.rain(pane, KATAKANA | DIGITS, count=300)
        lit = self.lit_until(pane, KATAKANA | DIGITS, 150, 50)
        self.assertEqual((max(c for c, _ in lit), max(r for _, r in lit)), (149, 49))
        self.assertEqual(pane.flag("alternate_on"), "1")
        self.assertEqual(pane.flag("cursor_flag"), "0")
        pane.tmux("send-keys", "-t", "main", "x")
        text = pane.wait_for(lambda: "MODES-" in pane.text() and pane.text(), what="the end")
        self.assertIn("the shell before the saver\nEXIT=0\nMODES-KEPT", text)
        self.assert_main_screen(pane)

    def test_under_a_job_control_shell_it_waits_in_the_background(self):
        pane = self.open("exec bash --norc --noprofile -i",
                         env={"TERM": "tmux-256color", "PS1": "$ "})
        pane.wait_for(lambda: "$" in pane.text(), what="the prompt")
        pane.tmux("send-keys", "-t", "main", 'S=$(stty -g); "$GLYPHRAIN_TERMINAL"', "Enter")
        self.rain(pane, KATAKANA | DIGITS, count=50)
        pid = pane.saver_pid()
        os.kill(pid, signal.SIGTSTP)
        pane.wait_for(lambda: "Stopped" in pane.text(), what="the shell's word on the stop")
        self.assert_main_screen(pane)
        # Continued in the background, it must neither draw over the shell nor spin: the
        # terminal stops it again (SIGTTOU) until the shell brings it back.
        written = len(pane.written())
        os.kill(pid, signal.SIGCONT)
        self.wait_state(pane, pid, "T", "the stop in the background")

        def shell_says_tty_output():
            # The shell learns of the second stop in its own time: ask it again until it has.
            if "Stopped (tty output)" in pane.text():
                return True
            pane.tmux("send-keys", "-t", "main", "clear; jobs -l", "Enter")
            time.sleep(0.3)
            return False
        pane.wait_for(shell_says_tty_output, what="the stop on SIGTTOU")
        self.assertEqual(process_state(pid), "T")
        self.assertNotIn(b"\x1b[?1049h", pane.written()[written:])
        self.assertEqual(pane.flag("alternate_on"), "0")
        pane.tmux("send-keys", "-t", "main",
                  'fg; echo "EXIT=$?"; [ "$(stty -g)" = "$S" ] && echo MODES-KEPT', "Enter")
        self.rain(pane, KATAKANA | DIGITS, count=300)
        pane.tmux("send-keys", "-t", "main", "x")

        def answered():
            # The typed line names MODES-KEPT too: the answer is whole once the prompt follows it.
            text = pane.text()
            return re.search(r"^EXIT=\d+\n(?:MODES-KEPT\n)?\$", text, re.M) and text
        text = pane.wait_for(answered, what="the end")
        self.assertIn("EXIT=0\nMODES-KEPT", text)
        self.assert_main_screen(pane)
        # A shell that goes with the saver stopped: the kernel hangs the orphan up, and it ends.
        pane.tmux("send-keys", "-t", "main", '"$GLYPHRAIN_TERMINAL"', "Enter")
        self.rain(pane, KATAKANA | DIGITS, count=50)
        pid = pane.saver_pid()
        os.kill(pid, signal.SIGTSTP)
        self.wait_state(pane, pid, "T", "the stop")
        os.kill(int(pane.flag("pane_pid")), signal.SIGKILL)
        self.wait_state(pane, pid, (None, "Z"), "the end of the orphaned saver")

    def test_glyphrain_starts_it_for_terminal_and_without_a_display_server(self):
        starts = ["-terminal", "--terminal -speed 1", ""]
        panes = [self.open(run_script(args, program="$GLYPHRAIN"),
                           env={"TERM": "tmux-256color", "WAYLAND_DISPLAY": "wayland-none"})
                 for args in starts]
        for pane, args in zip(panes, starts):
            with self.subTest(args or "no options"):
                self.rain(pane, KATAKANA | DIGITS, count=50)
                pane.tmux("send-keys", "-t", "main", "x")
                text = pane.wait_for(lambda: "MODES-" in pane.text() and pane.text(),
                                     what="the end")
                self.assertIn("EXIT=0\nMODES-KEPT", text)
        # Without a terminal it says why (in English).
        result = subprocess.run([TERMINAL], stdin=subprocess.DEVNULL, capture_output=True,
                                env=h.in_locale(os.environ, h.ENGLISH), timeout=20)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"not a terminal", result.stderr)

    def test_a_terminal_it_cannot_draw_on_is_named_with_its_reason(self):
        # Each says why and leaves the terminal alone.
        databases = sorted({os.path.realpath(d) for d in TERMINFO_DATABASES if os.path.isdir(d)})
        cases = [
            ("no description", {"TERM": "no-such-terminal"}, run_script(),
             "glyphrain: the terminal type 'no-such-terminal' has no terminfo description"),
            ("a hardcopy terminal", {"TERM": "glyphrain-printer", "TERMINFO": TERMINFO},
             run_script(), "glyphrain: the terminal type 'glyphrain-printer' is a hardcopy "
             "terminal: the rain needs a screen"),
        ]
        if os.geteuid() == 0:  # hiding the database takes a mount namespace
            with open(os.path.join(TERMINFO, "hide.sh"), "w") as f:
                f.write(HIDE_SCRIPT)
            hidden = 'unshare -m sh "$HIDE" "$HERE/hidden" %s -- "$GLYPHRAIN_TERMINAL"' % (
                " ".join(databases))
            cases.append(("no terminfo database",
                          {"TERM": "tmux-256color", "HIDE": os.path.join(TERMINFO, "hide.sh")},
                          run_script(program="sh", args="-c 'mkdir \"$HERE/hidden\"; %s'" % hidden),
                          "glyphrain: no terminfo database was found to describe the terminal "
                          "type 'tmux-256color'"))
        panes = [self.open(script, env=env) for _, env, script, _ in cases]
        for pane, (what, _, _, said) in zip(panes, cases):
            with self.subTest(what):
                text = pane.wait_for(lambda: "MODES-" in pane.text() and pane.text(),
                                     what="the end")
                self.assertIn(said + "\nEXIT=1\nMODES-KEPT", text)

    def test_the_rain_builds_up_as_on_a_screen_of_the_same_grid(self):
        # The X11 saver on a screen of 120 x 40 cells beside the pane of 120 x 40 characters,
        # both started at once: as many cells fill in either at the same times.
        columns, rows = 120, 40
        display = h.Display(columns * h.CELL + h.CELL, rows * h.CELL)
        self.addCleanup(display.close)
        pane = self.open(run_script(), env={"TERM": "tmux-256color"})
        saver = display.start()
        self.addCleanup(lambda: saver.poll() is None and h.finish(saver, 0))
        start = time.time()
        counts = []
        for at in (2, 4, 6):
            time.sleep(max(0.0, start + at - time.time()))
            # Both read at the same moment: the screen's picture is taken while the pane is.
            shot = subprocess.Popen(["xwd", "-silent", "-root"], env=display.env,
                                    stdout=subprocess.PIPE)
            ours = len(glyph_cells(pane.cells(), KATAKANA | DIGITS))
            ppm = subprocess.run(["convert", "xwd:-", "-depth", "8", "ppm:-"],
                                 input=shot.communicate(timeout=30)[0], check=True,
                                 capture_output=True, timeout=30).stdout
            theirs = len(h.screen.cells_above(h.screen.parse_ppm(ppm), columns, rows, green=20))
            counts.append((at, ours, theirs))
        # Over the three together: a few hundred cells at 2 s vary by a fifth from run to run.
        ours, theirs = sum(c[1] for c in counts), sum(c[2] for c in counts)
        self.assertGreater(counts[-1][2], 1000, "the X11 saver shows little rain: %s" % counts)
        self.assertTrue(0.8 * theirs <= ours <= 1.25 * theirs,
                        "cells with glyphs at (s, in the pane, on the screen): %s" % counts)
        pane.tmux("send-keys", "-t", "main", "x")
        pane.wait_for(lambda: "EXIT=0" in pane.text(), what="the exit code")

    def test_closing_the_terminal_ends_it_with_0(self):
        # The shell outlives its terminal to note the saver's exit code, then exits: with
        # SIGHUP ignored, the pane's closing command would outlive the run.
        script = 'trap "" HUP\n"$GLYPHRAIN_TERMINAL"\necho "$?" > "$HERE/code"\nexit 0'
        pane = self.open(script, env={"TERM": "tmux-256color"})
        self.rain(pane, KATAKANA | DIGITS, count=50)
        pane.tmux("new-window", "-d", "-t", "main", "sleep 600")  # keeps the server alive
        pane.tmux("kill-pane", "-t", "main:0.0")
        code_file = os.path.join(pane.folder, "code")
        deadline = time.time() + 10
        while time.time() < deadline and not os.path.exists(code_file):
            time.sleep(0.05)
        time.sleep(0.1)
        with open(code_file) as f:
            self.assertEqual(f.read().strip(), "0")

    def test_resizes_move_the_grid_and_nothing_is_drawn_outside(self):
        pane = self.open(run_script(), env={"TERM": "tmux-256color"})
        self.rain(pane, KATAKANA | DIGITS)
        # Smaller, larger, then far larger than the grid the rain began on.
        for columns, rows in [(60, 20), (150, 50), (260, 90)]:
            pane.tmux("resize-window", "-t", "main", "-x", str(columns), "-y", str(rows))
            time.sleep(0.6)  # frames already on their way when the size changed
            start = len(pane.written())
            time.sleep(2.5)
            after = pane.written()[start:]
            moves = [(int(r or 1), int(c or 1)) for r, c in
                     re.findall(rb"\x1b\[(\d*)(?:;(\d+))?H", after)]
            self.assertTrue(moves, "nothing drawn after the resize")
            self.assertLessEqual(max(r for r, _ in moves), rows)
            self.assertLessEqual(max(c for _, c in moves), columns)
            lit = self.lit_until(pane, KATAKANA | DIGITS, columns, rows)
            self.assertGreater(len({c for c, _ in lit}), columns * 3 // 4, "the grid did not follow")
            self.assertEqual(max(c for c, _ in lit), columns - 1)
            self.assertEqual(max(r for _, r in lit), rows - 1)
        pane.tmux("send-keys", "-t", "main", "x")
        pane.wait_for(lambda: "EXIT=0" in pane.text(), what="the exit code")

    def test_stored_message_appears_in_its_shape_centred(self):
        columns, rows = 120, 40
        pane = self.open(run_script(), env={"TERM": "tmux-256color"})
        pane.write_settings(['"MessageSpeed"=dword:000001f4', '"FontSize"=dword:00000012',
                             '"Messages"=hex(7):48,00,49,00,00,00,00,00'])
        out = subprocess.run([h.MASK_TOOL, "HI", "18", str(columns), str(rows)], env=pane.env,
                             capture_output=True, timeout=30, check=True).stdout.decode().split()
        mask = {(c, r) for r, line in enumerate(out) for c, mark in enumerate(line) if mark == "#"}
        self.assertGreater(len(mask), 40, "the text gave too few ink cells to show a shape")
        middle = (min(c for c, _ in mask) + max(c for c, _ in mask)) / 2
        self.assertLess(abs(middle - (columns - 1) / 2), 2, "the mask is not centred")
        best = (0.0, 1.0)
        deadline = time.time() + 40
        while time.time() < deadline:
            cells = pane.cells()
            lit = {(c, r) for r, row in enumerate(cells[:rows]) for c, (_, fg, _) in enumerate(row)
                   if fg == ("256", PALETTE_BANDS[4])}
            inside, outside = h.screen.shape_shares(lit, mask, columns, rows)
            best = max(best, (inside, outside))
            if inside >= 0.5 and outside <= 0.1 and inside >= 4 * outside:
                break
            time.sleep(0.05)
        else:
            self.fail("no capture showed the message; best share inside %.2f, outside %.2f" % best)
        pane.tmux("send-keys", "-t", "main", "x")
        pane.wait_for(lambda: "EXIT=0" in pane.text(), what="the exit code")

    def test_the_text_stack_is_loaded_only_once_a_message_is_drawn(self):
        def libraries(pane):
            """The libraries the pane's glyphrain-terminal has mapped, by file name."""
            shell = int(pane.tmux("list-panes", "-t", "main", "-F", "#{pane_pid}").strip())
            for entry in os.listdir("/proc"):
                try:
                    with open("/proc/%s/stat" % entry) as f:
                        parent = int(f.read().rsplit(")", 1)[1].split()[1])
                    if parent == shell and os.path.realpath("/proc/%s/exe" % entry) == \
                            os.path.realpath(TERMINAL):
                        with open("/proc/%s/maps" % entry) as f:
                            return {os.path.basename(line.split()[-1]).split(".so")[0]
                                    for line in f if ".so" in line}
                except (OSError, ValueError, IndexError):
                    continue
            return None
        text_stack = {"libX11", "libcairo", "libpango-1.0", "libpangocairo-1.0"}
        plain = self.open('"$GLYPHRAIN_TERMINAL"', env={"TERM": "tmux-256color"})
        self.rain(plain, KATAKANA | DIGITS)
        self.assertEqual(libraries(plain) & text_stack, set())
        shown = self.open('"$GLYPHRAIN_TERMINAL"', env={"TERM": "tmux-256color"})
        shown.write_settings(['"MessageSpeed"=dword:000001f4', '"FontSize"=dword:00000012',
                              '"Messages"=hex(7):48,00,49,00,00,00,00,00'])
        self.assertTrue(h.wait_until(lambda: "libpangocairo-1.0" in (libraries(shown) or ()), 40),
                        "the message did not load the text stack")

    def test_tmux_lock_command_runs_it_and_a_key_gives_the_session_back(self):
        inner = "glyphrain-inner-%d-%d" % (os.getpid(), next(_sockets))
        script = ('tmux -L %s -f /dev/null new-session -d -s inner "printf \'inner session\\n\'; '
                  'exec sleep 600"\n'
                  'tmux -L %s set -g lock-command "$GLYPHRAIN_TERMINAL"\n'
                  'TERM=tmux-256color tmux -L %s attach -t inner\n' % (inner, inner, inner))
        pane = self.open(script)
        self.addCleanup(lambda: subprocess.run(["tmux", "-L", inner, "kill-server"],
                                               env=pane.env, capture_output=True, timeout=20))
        pane.wait_for(lambda: "inner session" in pane.text(), what="the inner session")

        def inner_tmux(*args):
            return subprocess.run(["tmux", "-L", inner] + list(args), env=pane.env,
                                  capture_output=True, timeout=20, check=True)
        inner_tmux("lock-session", "-t", "inner")
        self.rain(pane, KATAKANA | DIGITS)
        pane.tmux("send-keys", "-t", "main", "x")
        pane.wait_for(lambda: "inner session" in pane.text() and
                      not glyph_cells(pane.cells(), KATAKANA), what="the session back")
        self.assertEqual(pane.flag("cursor_flag"), "1")


SYSTEM_PYTHON = os.environ.get("GLYPHRAIN_SYSTEM_PYTHON", "/usr/bin/python3")
REPLAY = os.path.join(h.BUILD, "glyphrain_terminal_replay")
REPLAY_CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "terminal_replay_check.py")


def has_pyte():
    return subprocess.run([SYSTEM_PYTHON, "-c", "import pyte"], capture_output=True,
                          timeout=30).returncode == 0


@unittest.skipUnless(os.path.exists(REPLAY), "the replay tool is not built")
class ReplayTest(unittest.TestCase):
    """The encoder's stream for the rain replayed through terminal emulators: what each shows
    is the grid the saver meant. The sizes of the benchmark, past the rain's filling."""

    CASES = [  # columns, rows, frames, terminal type and options
        (80, 24, 200, "tmux-256color"),
        (120, 40, 260, "xterm-256color", "truecolor"),
        (200, 60, 320, "tmux-256color"),
        (120, 40, 260, "linux", "ascii"),
        (100, 30, 220, "screen"),
        (100, 30, 220, "vt100", "ascii"),
    ]

    def replay(self, case):
        return subprocess.run([REPLAY] + [str(a) for a in case], capture_output=True, timeout=60,
                              check=True).stdout

    @unittest.skipUnless(has_pyte(), "pyte is not installed (scripts/deps.sh)")
    def test_pyte_shows_the_meant_grid_after_every_frame(self):
        for case in self.CASES:
            with self.subTest(" ".join(map(str, case))):
                result = subprocess.run([SYSTEM_PYTHON, REPLAY_CHECK], input=self.replay(case),
                                        capture_output=True, timeout=120)
                self.assertEqual(result.returncode, 0, result.stdout.decode() + result.stderr.decode())
                self.assertIn(b"%d frames match" % case[2], result.stdout)

    def test_tmux_shows_the_meant_grid(self):
        for case in [c for c in self.CASES if c[3].startswith(("tmux", "xterm"))]:
            with self.subTest(" ".join(map(str, case))):
                columns, rows, glyphs, styles, enter, frames = read_replay(self.replay(case))
                # How each style's whole sequence leaves a character (the last one read).
                looks = {n: parse_capture((seq + b"X").decode())[0][-1][1:]
                         for n, seq in styles.items()}
                stream = [enter] + [written for written, _ in frames]
                grid = frames[-1][1]
                pane = Pane('stty raw -echo; cat "$HERE/stream"; touch "$HERE/done"',
                            columns=columns, rows=rows)
                self.addCleanup(pane.close)
                with open(os.path.join(pane.folder, "stream"), "wb") as f:
                    f.write(b"".join(stream))
                pane.wait_for(lambda: os.path.exists(os.path.join(pane.folder, "done")),
                              what="the replay's end")
                time.sleep(0.3)
                shown = pane.cells()
                for r in range(rows):
                    for c in range(columns):
                        meant = grid[r][2 * c:2 * c + 2]
                        cell = shown[r][c] if c < len(shown[r]) else (" ", None, False)
                        want = ((" ",) if meant == ".." else
                                (glyphs[ord(meant[0]) - ord("a")],) + looks[int(meant[1])])
                        self.assertEqual(cell[:len(want)], want, "column %d, row %d" % (c, r))


HARDCOPY_GLYPHS = DIGITS | {chr(ord(k) & 0xFF) for k in KATAKANA}


class ScreenSession:
    """A GNU screen session of its own (private SCREENDIR, its own screenrc, no user
    configuration), started detached with one window running a shell script; it and its windows
    go when it is closed."""

    def __init__(self, rc, script):
        self.folder = tempfile.mkdtemp(prefix="glyphrain-screen-")
        self.name = "glyphrain-test-%d-%d" % (os.getpid(), next(_sockets))
        self.dir = os.path.join(self.folder, "s")
        os.mkdir(self.dir, 0o700)  # screen takes no socket folder that others may read
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "TMUX_PANE", "STY",
                                 "WINDOW", "XSCREENSAVER_WINDOW", "COLORTERM")}
        self.env.update(LANG="C.UTF-8", LC_ALL="", LC_MESSAGES="", LANGUAGE="",
                        XDG_CONFIG_HOME=self.folder, SCREENDIR=self.dir, TERM="xterm",
                        GLYPHRAIN=h.GLYPHRAIN, HERE=self.folder)
        self.log = os.path.join(self.folder, "window.log")
        self.rc = os.path.join(self.folder, "screenrc")
        with open(self.rc, "w") as f:
            f.write("startup_message off\ndefutf8 on\naltscreen on\n"
                    "deflog on\nlogfile %s\nlogfile flush 1\n%s\n" % (self.log, "\n".join(rc)))
        subprocess.run(["screen", "-c", self.rc, "-dmS", self.name, "-U", "sh", "-c",
                        script + "\nexec sleep 600"],
                       env=self.env, capture_output=True, timeout=20, check=True)

    def command(self, *args):
        subprocess.run(["screen", "-S", self.name, "-X"] + list(args), env=self.env,
                       capture_output=True, timeout=20, check=True)

    def hardcopy(self):
        """The window's characters. screen keeps only the low byte of a character beyond
        Latin-1 in a hard copy: HARDCOPY_GLYPHS are the glyphs as it has them."""
        copy = os.path.join(self.folder, "copy")
        if os.path.exists(copy):
            os.remove(copy)
        self.command("hardcopy", copy)
        deadline = time.time() + 10
        while not os.path.exists(copy) and time.time() < deadline:
            time.sleep(0.02)
        time.sleep(0.05)  # written at once, but by the session's process
        with open(copy, "rb") as f:
            return f.read().decode("latin-1")

    def savers(self):
        """The glyphrain processes the session runs that have not ended."""
        found = []
        for pid in descendants(self.backend_pid()):
            try:
                with open("/proc/%d/comm" % pid) as f:
                    name = f.read()
            except OSError:
                continue
            if name.startswith("glyphrain") and process_state(pid) not in (None, "Z"):
                found.append(pid)
        return found

    def backend_pid(self):
        for entry in os.listdir(self.dir):
            if entry.endswith("." + self.name):
                return int(entry.split(".")[0])
        return None

    def close(self):
        subprocess.run(["screen", "-S", self.name, "-X", "quit"], env=self.env,
                       capture_output=True, timeout=20)
        shutil.rmtree(self.folder, ignore_errors=True)


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


@unittest.skipUnless(shutil.which("screen"), "GNU screen is not installed (scripts/deps.sh)")
class GnuScreenTest(unittest.TestCase):
    def session(self, rc, script):
        session = ScreenSession(rc, script)
        self.addCleanup(session.close)
        return session

    def test_it_runs_in_a_detached_session_and_a_key_ends_it(self):
        session = self.session([], run_script("-terminal", program="$GLYPHRAIN"))

        def rain():
            lit = [(c, r) for r, line in enumerate(session.hardcopy().split("\n"))
                   for c, ch in enumerate(line) if ch in HARDCOPY_GLYPHS]
            return len(lit) >= 150 and max(c for c, _ in lit) >= 70 and lit
        wait_for(rain, 15, "rain in the window")
        session.command("stuff", "x")
        copy = wait_for(lambda: "MODES-" in session.hardcopy() and session.hardcopy(), 15,
                        "the end")
        self.assertEqual([line for line in copy.split("\n") if line.strip()],
                         ["the shell before the saver", "EXIT=0", "MODES-KEPT"])
        # The window's own record of what it was sent: the cursor shown and the main screen
        # back after the last time the saver hid and left them.
        time.sleep(1.5)  # the log's flush
        with open(session.log, "rb") as f:
            written = f.read()
        self.assertGreater(written.rfind(b"\x1b[?25h"), written.rfind(b"\x1b[?25l"))
        self.assertGreater(written.rfind(b"\x1b[?1049l"), written.rfind(b"\x1b[?1049h"))
        self.assertGreater(written.rfind(b"\x1b[?1049h"), -1)

    def test_screen_runs_it_as_its_blanker_when_idle_and_a_key_gives_the_window_back(self):
        # The blanker as the README sets it up, in a shell that notes its exit code: screen
        # ends its blanker with SIGHUP.
        session = self.session(
            ["blankerprg sh -c 'trap : HUP; \"$GLYPHRAIN\" -terminal; echo $? > \"$HERE/code\"'",
             "idle 1 blanker"],
            "printf 'the window under the blanker\\n'")
        pane = Pane("screen -r '%s'" % session.name, columns=100, rows=30,
                    env={"SCREENDIR": session.dir, "TERM": "xterm-256color"})
        self.addCleanup(pane.close)
        pane.wait_for(lambda: len(glyph_cells(pane.cells(), KATAKANA | DIGITS)) >= 200,
                      what="the blanker's rain")
        self.assertTrue(session.savers())
        session.command("idle", "off")  # no blanker again while the window is checked
        pane.tmux("send-keys", "-t", "main", "x")
        pane.wait_for(lambda: "the window under the blanker" in pane.text(),
                      what="the window back")
        code = os.path.join(session.folder, "code")

        def exit_code():
            if os.path.exists(code):
                with open(code) as f:
                    return f.read().strip()
            return None
        self.assertEqual(wait_for(exit_code, 15, "the exit code"), "0")
        self.assertFalse(glyph_cells(pane.cells(), KATAKANA), "rain left in the window")
        self.assertEqual(pane.flag("cursor_flag"), "1")
        self.assertFalse(session.savers(), "the blanker still runs")


class StuckTerminalTest(unittest.TestCase):
    """A terminal that stops reading: a pty nobody drains."""

    FILLED = 4  # seconds

    def start(self):
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        # The rain on 200 x 60 cells fills the pty's buffer within a few seconds (FILLED).
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 60, 200, 0, 0))
        saved = termios.tcgetattr(slave)
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8", LANGUAGE="",
                   XDG_CONFIG_HOME=h.settings_home())
        saver = subprocess.Popen([TERMINAL], stdin=slave, stdout=slave, stderr=slave, env=env,
                                 start_new_session=True)
        self.addCleanup(lambda: saver.poll() is None and (saver.kill(), saver.wait()))
        return master, slave, saver, saved

    def test_the_end_signals_end_it_at_once_and_the_terminal_modes_come_back(self):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(sig.name):
                master, slave, saver, saved = self.start()
                time.sleep(self.FILLED)
                self.assertIsNone(saver.poll())
                started = time.time()
                saver.send_signal(sig)
                self.assertEqual(h.finish(saver, 3), 0, "the saver stayed blocked")
                self.assertLess(time.time() - started, 1)
                self.assertEqual(termios.tcgetattr(slave), saved, "the modes were not restored")
                os.close(slave)

    def test_a_terminal_that_catches_up_is_given_back_last(self):
        master, slave, saver, saved = self.start()
        time.sleep(self.FILLED)
        saver.send_signal(signal.SIGTERM)
        self.assertEqual(h.finish(saver, 3), 0)
        os.set_blocking(master, False)
        caught_up = b""
        while True:
            try:
                chunk = os.read(master, 65536)
            except BlockingIOError:
                break
            if not chunk:
                break
            caught_up += chunk
        # What the terminal reads last gives it back: the main screen, the cursor, no mouse
        # reports.
        for on, off in [(b"\x1b[?1049h", b"\x1b[?1049l"), (b"\x1b[?25l", b"\x1b[?25h"),
                        (b"\x1b[?1000h", b"\x1b[?1000l")]:
            self.assertGreater(caught_up.rfind(off), caught_up.rfind(on), off)
        self.assertEqual(termios.tcgetattr(slave), saved)
        os.close(slave)

    def test_a_key_ends_it_though_the_terminal_reads_nothing(self):
        master, slave, saver, _ = self.start()
        time.sleep(self.FILLED)
        os.write(master, b"a")
        self.assertEqual(h.finish(saver, 3), 0)
        os.close(slave)


if __name__ == "__main__":
    unittest.main()
