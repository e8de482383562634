"""The real glyphrain's settings dialog, driven as a user drives it on an X server: typing, Add,
Clear, a face, the check boxes and sliders, OK, Cancel, Escape, Enter and the close box, with the
settings file read back afterwards."""

import math
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import linux_harness as h

sys.path.insert(0, os.path.join(h.SOURCE, "tools"))
import dialog_template  # noqa: E402

TEMPLATE = dialog_template.read_template(
    os.path.join(h.SOURCE, "resources", "config_dialog.rc.in"),
    os.path.join(h.SOURCE, "resources", "resource.h"))
# Dialog 101's size and the controls the tests reach, in dialog units (x, y, width, height).
DIALOG_UNITS = TEMPLATE.size["compact"]
MESSAGE_FIELD = (153, 22, 172, 12)
PREVIEW_FRAME = (150, 38, 90, 58)
ADD, CLEAR, PREVIEW = (246, 45, 36, 18), (288, 45, 36, 18), (246, 68, 78, 18)
RANDOM, ALWAYS_PREVIEW, BOLD = (153, 124, 85, 10), (251, 124, 65, 10), (289, 104, 42, 10)
OK, CANCEL = (238, 153, 46, 14), (291, 153, 44, 14)
FONT_SIZE = (38, 146, 62, 22)
GREEN, BLACK = (0, 255, 0), (0, 0, 0)
SHOW_CLOCK = (153, 160, 80, 10)
# The settings a save writes besides those a test sets: what a new file holds.
DEFAULTS = {"EveryMonitor": 1, "GlyphSize": 0, "RainColor": 0x00FF00, "ShowClock": 0}
FAILURE_TITLE = "Glyphrain Screen Saver"  # the saver's name, in English
# The tests that read the dialog's messages run it in English, which has the roomy layout: the
# same controls there, by id.
IN_ROOMY = {c.box["compact"]: c.box["roomy"] for c in TEMPLATE.controls if c.id != -1}


class Dialog:
    """One run of glyphrain that shows the dialog, and where its controls are on the screen."""

    def __init__(self, display, home, args=("-settings",), preexec_fn=None, prefix=(),
                 beside=(), locale=None):
        self.display = display
        env = dict(display.env, XDG_CONFIG_HOME=home)
        self.roomy = locale is not None and locale != h.DIALOG_LOCALE
        if locale is not None:
            env = h.in_locale(env, locale)
        self.process = subprocess.Popen(list(prefix) + [h.GLYPHRAIN] + list(args), env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        preexec_fn=preexec_fn)
        # English is the only other language these tests open it in.
        title = TEMPLATE.caption if self.roomy else h.DIALOG_TITLE
        self.window = display.wait_for_window(title, self.process)
        if beside:  # other dialogs' windows show too: this one is the new one
            fresh = h.wait_until(lambda: [w for w in display.find_windows(title)
                                          if w not in beside], 20)
            assert fresh, "the dialog's window did not show beside the others"
            self.window = fresh[0]
        time.sleep(0.5)  # the first preview, posted at the start, has been drawn
        self.x, self.y, self.width, self.height = display.geometry(self.window)

    def rect(self, control):
        """A control's box in screen pixels, from its dialog units."""
        units = DIALOG_UNITS
        if self.roomy:
            control, units = IN_ROOMY[control], TEMPLATE.size["roomy"]
        x, y, width, height = control
        sx, sy = self.width / units[0], self.height / units[1]
        # Halves away from zero, as the dialog rounds dialog units to pixels.
        near = lambda v: int(math.floor(v + 0.5))
        return (self.x + near(x * sx), self.y + near(y * sy), near(width * sx),
                near(height * sy))

    def centre(self, control):
        x, y, width, height = self.rect(control)
        return x + width // 2, y + height // 2

    def click(self, control):
        self.display.click(*self.centre(control))
        time.sleep(0.15)

    def type_message(self, text):
        self.click(MESSAGE_FIELD)
        self.display.key("ctrl+a", "BackSpace")
        self.display.type(text)
        time.sleep(0.3)

    def drag_to_right_end(self, trackbar):
        x, y = self.centre(trackbar)
        self.display.xdotool("mousemove", "--sync", str(x), str(y), "mousedown", "1")
        self.display.xdotool("mousemove", "--sync", str(x + 400), str(y))
        self.display.xdotool("mouseup", "1")

    def wait(self):
        code = h.wait_for_exit(self.process)
        self.stdout, self.stderr = self.process.communicate()
        return code

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.communicate()


class DialogTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The layout of the original dialog: Chinese (Simplified).
        cls.display = h.Display(1024, 768, locale=h.DIALOG_LOCALE)

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def setUp(self):
        self.home = h.settings_home()
        self.dialogs = []

    def tearDown(self):
        for dialog in self.dialogs:
            dialog.kill()
        shutil.rmtree(self.home, ignore_errors=True)

    def open(self, args=("-settings",), preexec_fn=None, prefix=(), beside=(), locale=None):
        dialog = Dialog(self.display, self.home, args, preexec_fn, prefix, beside, locale)
        self.dialogs.append(dialog)
        return dialog

    def dismiss_failure(self, dialog):
        """The message that the settings could not be saved, over the dialog:
        dismissed with Enter, the dialog still open."""
        message = self.display.wait_for_window("^%s$" % FAILURE_TITLE, dialog.process)
        self.display.xdotool("windowfocus", "--sync", message)
        self.display.key("Return")
        self.assertTrue(h.wait_until(
            lambda: not self.display.find_windows("^%s$" % FAILURE_TITLE), 10),
            "the message stayed")
        self.assertIsNone(dialog.process.poll(), "the dialog ended")

    def wait_for_colours(self, box, expected, timeout=5):
        """The screen once the box shows exactly the expected colours."""
        end = time.monotonic() + timeout
        while True:
            screen = self.display.picture()
            found = colours(screen, box)
            if found == expected or time.monotonic() > end:
                self.assertEqual(found, expected)
                return screen
            time.sleep(0.1)

    def test_sigterm_ends_the_dialog_as_it_ends_any_program(self):
        # The saver's front door holds the end signals from its start; the dialog it starts
        # must not inherit them held.
        dialog = self.open()
        dialog.process.send_signal(signal.SIGTERM)
        self.assertEqual(dialog.wait(), -signal.SIGTERM)

    def test_every_control_as_a_user_sets_it_and_ok_saves_them(self):
        h.write_settings(self.home, ['"FontName"="DejaVu Sans"',
                                      h.multi_string(["beta", "Alpha"])])
        dialog = self.open()
        # The sorted list opens on "Alpha", which Clear removes; "beta" then stands selected.
        dialog.click(CLEAR)
        dialog.type_message("WAKE UP")
        dialog.click(ADD)
        # The second F is the face list's label (the first, the font-size group); Down picks the
        # next face in the sorted list.
        self.display.key("alt+f", "alt+f", "Down")
        self.display.key("alt+s", "End")
        self.display.key("alt+d", "Home")
        self.display.key("alt+m", "Right", "Right")
        dialog.drag_to_right_end(FONT_SIZE)
        dialog.click(RANDOM)
        dialog.click(BOLD)
        dialog.click(ALWAYS_PREVIEW)
        dialog.click(SHOW_CLOCK)
        # The glyph-size list (G) one down from automatic: 1; the colours (C) from green to
        # blue.
        self.display.key("alt+g", "Down", "Down")
        self.display.key("alt+c", "Down")
        dialog.click(OK)
        self.assertEqual(dialog.wait(), 0)
        self.assertEqual(h.read_settings(self.home), {
            "Messages": ["beta", "WAKE UP"], "FontName": next_face("DejaVu Sans"),
            "GlyphrainSpeed": 10, "Density": 5, "MessageSpeed": 152, "FontSize": 30,
            "Randomize": 1, "FontBold": 0, "Preview": 0, "EveryMonitor": 1, "GlyphSize": 3,
            "RainColor": 0xFF7828, "ShowClock": 1})
        # Nothing on standard output, and no complaint of GTK about how it was used.
        self.assertEqual(dialog.stdout, b"")
        for complaint in (b"CRITICAL", b"Gtk-WARNING", b"GLib-WARNING"):
            self.assertNotIn(complaint, dialog.stderr)

    def test_cancel_escape_and_the_close_box_store_nothing(self):
        ways = {
            "Cancel": lambda dialog: dialog.click(CANCEL),
            "Escape": lambda dialog: self.display.key("Escape"),
            "close box": lambda dialog: self.display.close_box(dialog.window),
        }
        for way, leave in ways.items():
            with self.subTest(way):
                h.write_settings(self.home, [h.multi_string(["kept"]), '"FontBold"=dword:1'])
                with open(h.settings_path(self.home), "rb") as f:
                    before = f.read()
                dialog = self.open()
                dialog.type_message("LOST")
                dialog.click(ADD)
                dialog.click(BOLD)
                dialog.click(MESSAGE_FIELD)
                leave(dialog)
                self.assertEqual(dialog.wait(), 0)
                with open(h.settings_path(self.home), "rb") as f:
                    self.assertEqual(f.read(), before)

    def test_enter_confirms_and_leaves_out_the_text_not_added(self):
        dialog = self.open()
        dialog.type_message("NOT ADDED")
        self.display.key("Return")
        self.assertEqual(dialog.wait(), 0)
        # No face begins with the default "MS Sans Serif", so none is picked and it stays.
        self.assertEqual(h.read_settings(self.home), dict(
            DEFAULTS, Messages=[], FontName="MS Sans Serif", GlyphrainSpeed=5, Density=32,
            MessageSpeed=150, FontSize=12, Randomize=0, FontBold=1, Preview=1))

    def test_a_save_that_fails_is_said_over_the_dialog_which_stays_open(self):
        folder, path = os.path.join(self.home, "glyphrain"), h.settings_path(self.home)
        damaged = b"no registry file\n" * 64

        def write_damaged():
            with open(path, "wb") as f:
                f.write(damaged)

        def full_disk():  # as far as a write can tell: files end at 100 bytes
            resource.setrlimit(resource.RLIMIT_FSIZE, (100, resource.RLIM_INFINITY))
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)

        def size_limit():  # as prlimit --fsize sets it: beyond it a write is a SIGXFSZ
            resource.setrlimit(resource.RLIMIT_FSIZE, (100, resource.RLIM_INFINITY))

        cases = {
            "a directory": (lambda: os.mkdir(path), None, "Is a directory"),
            "a full disk": (write_damaged, full_disk, "File too large"),
            "the file-size limit": (write_damaged, size_limit, "File too large"),
        }
        for what, (make, limit, reason) in cases.items():
            with self.subTest(what):
                shutil.rmtree(folder, ignore_errors=True)
                os.makedirs(folder)
                make()
                dialog = self.open(preexec_fn=limit, locale=h.ENGLISH)  # its message read
                dialog.click(OK)
                # Said over the dialog, which stays; Cancel after it ends the dialog with 1:
                # the settings were not saved.
                self.dismiss_failure(dialog)
                dialog.click(CANCEL)
                self.assertEqual(dialog.wait(), 1)
                self.assertIn(("%s: %s" % (path, reason)).encode(), dialog.stderr)
                self.assertEqual(os.listdir(folder), ["settings.reg"])  # nothing beside it
        with open(path, "rb") as f:
            self.assertEqual(f.read(), damaged)
        # Once the file may be written, OK saves and ends the dialog with 0.
        os.remove(path)
        os.mkdir(path)
        dialog = self.open(locale=h.ENGLISH)
        dialog.click(RANDOM)
        dialog.click(OK)
        self.dismiss_failure(dialog)
        os.rmdir(path)
        dialog.click(OK)
        self.assertEqual(dialog.wait(), 0, dialog.stderr)
        self.assertEqual(h.read_settings(self.home)["Randomize"], 1)

    def test_custom_opens_the_colour_chooser_and_cancelling_it_keeps_the_colour(self):
        # English, which names GTK's chooser "Select a Color"; the stored colour is blue.
        h.write_settings(self.home, ['"RainColor"=dword:00ff7828'])
        dialog = self.open(locale=h.ENGLISH)
        self.display.key("alt+c", "End")  # the last item: a colour of one's own
        chooser = self.display.wait_for_window("^Select a Colou?r$", dialog.process)
        self.display.xdotool("windowfocus", "--sync", chooser)
        self.display.key("Escape")
        self.assertTrue(h.wait_until(
            lambda: not self.display.find_windows("^Select a Colou?r$"), 10), "it stayed")
        # Back on blue, which OK keeps; the size and time as they were.
        dialog.click(OK)
        self.assertEqual(dialog.wait(), 0, dialog.stderr)
        values = h.read_settings(self.home)
        self.assertEqual((values["RainColor"], values["GlyphSize"], values["ShowClock"]),
                         (0xFF7828, 0, 0))
        for complaint in (b"CRITICAL", b"Gtk-WARNING", b"GLib-WARNING"):
            self.assertNotIn(complaint, dialog.stderr)

    def test_a_link_that_leads_nowhere_gets_its_file_and_stays_a_link(self):
        folder, path = os.path.join(self.home, "glyphrain"), h.settings_path(self.home)
        dotfiles = os.path.join(self.home, "dotfiles")
        cases = [
            ("a link to a file not made yet", "../dotfiles/glyphrain.reg", 0,
             os.path.join(dotfiles, "glyphrain.reg")),
            ("a loop", "settings.reg", 1, b"Too many levels of symbolic links"),
            ("a folder that is not there", os.path.join(self.home, "missing", "settings.reg"),
             1, ("%s/missing/settings.reg: No such file or directory" % self.home).encode()),
        ]
        for what, leads, code, outcome in cases:
            with self.subTest(what):
                shutil.rmtree(folder, ignore_errors=True)
                shutil.rmtree(dotfiles, ignore_errors=True)
                os.makedirs(folder)
                os.makedirs(dotfiles)
                os.symlink(leads, path)
                dialog = self.open(locale=h.ENGLISH)  # its message read
                dialog.click(ALWAYS_PREVIEW)
                dialog.click(OK)
                if code != 0:  # said over the dialog, which Cancel then ends
                    self.dismiss_failure(dialog)
                    dialog.click(CANCEL)
                self.assertEqual(dialog.wait(), code, dialog.stderr)
                self.assertTrue(os.path.islink(path), "the link was replaced")
                self.assertEqual(os.readlink(path), leads)
                self.assertEqual(os.listdir(folder), ["settings.reg"])
                if code == 0:
                    self.assertEqual(h.read_settings(self.home)["Preview"], 0)
                    self.assertEqual(os.listdir(dotfiles), ["glyphrain.reg"])
                else:
                    self.assertIn(outcome, dialog.stderr)
                    self.assertEqual(os.listdir(dotfiles), [])
                    self.assertFalse(os.path.exists(os.path.join(self.home, "missing")))

    def test_links_it_must_not_follow_are_refused_in_the_users_language(self):
        """A link into /proc, and root's OK in another user's folder where that user made
        settings.reg a link to a file only root may write: OK says why in the dialog's language
        (Chinese (Simplified) here) and keeps the dialog, which then ends with 1, and nothing is
        written anywhere."""
        folder, path = os.path.join(self.home, "glyphrain"), h.settings_path(self.home)
        texts = h.catalogue("zh_CN")
        started = tempfile.mkdtemp(prefix="glyphrain-started-")
        root_only = tempfile.mkdtemp(prefix="glyphrain-rootonly-")
        self.addCleanup(shutil.rmtree, started, True)
        self.addCleanup(shutil.rmtree, root_only, True)
        victim = os.path.join(root_only, "kept")
        untrusted = texts["%s is a link that another user may have made, and is not followed"]
        cases = [("the folder it was started in", "/proc/self/cwd/settings.reg",
                  texts["the path leads into /proc"])]
        if os.geteuid() == 0:
            cases.append(("another user's link, as root", victim, untrusted % path))
        for what, leads, reason in cases:
            with self.subTest(what):
                with open(victim, "wb") as f:
                    f.write(b"only root writes this\n")
                shutil.rmtree(folder, ignore_errors=True)
                os.makedirs(folder)
                os.symlink(leads, path)
                if leads == victim:
                    for owned in (self.home, folder):
                        os.chown(owned, 65534, 65534)
                dialog = self.open(preexec_fn=lambda: os.chdir(started))
                dialog.click(ALWAYS_PREVIEW)
                dialog.click(OK)
                # Said over the dialog (the saver's name is its title in Chinese too); Cancel
                # then ends it with 1.
                self.dismiss_failure(dialog)
                dialog.click(CANCEL)
                self.assertEqual(dialog.wait(), 1, dialog.stderr)
                self.assertIn(reason.encode(), dialog.stderr)
                self.assertEqual(os.listdir(started), [])
                self.assertEqual(os.listdir(root_only), ["kept"])
                with open(victim, "rb") as f:
                    self.assertEqual(f.read(), b"only root writes this\n")
                self.assertEqual(os.readlink(path), leads)
                self.assertEqual(os.listdir(folder), ["settings.reg"])

    def test_what_a_killed_save_left_goes_with_the_next_and_a_running_one_is_left_alone(self):
        folder, path = os.path.join(self.home, "glyphrain"), h.settings_path(self.home)
        os.makedirs(folder)
        # This save stays in its flush to disk until it is killed.
        slow = self.open()
        tracer = subprocess.Popen(["strace", "-qq", "-o", "/dev/null", "-p", str(slow.process.pid),
                                   "-e", "trace=fsync",
                                   "-e", "inject=fsync:delay_enter=60000000:when=1"])
        self.addCleanup(h.finish, tracer)
        self.assertTrue(h.wait_until(lambda: traced(slow.process.pid), 10), "strace did not attach")
        slow.click(OK)
        left = h.wait_until(lambda: [n for n in os.listdir(folder) if n != "settings.reg"], 10)
        self.assertTrue(left, "the stalled save wrote no temporary file")
        # Another dialog's save meanwhile keeps what the running one writes.
        other = self.open(beside=[slow.window])
        other.click(RANDOM)
        other.click(OK)
        self.assertEqual(other.wait(), 0, other.stderr)
        self.assertEqual(h.read_settings(self.home)["Randomize"], 1)
        self.assertIn(left[0], os.listdir(folder))
        # Killed in its flush; its exit reaches this test once strace, sleeping out the delay,
        # is gone too.
        slow.process.kill()
        tracer.kill()
        self.assertEqual(slow.wait(), -signal.SIGKILL)
        self.assertIn(left[0], os.listdir(folder))
        # The next save removes what the killed one left, and the file is whole.
        last = self.open()
        last.click(BOLD)
        last.click(OK)
        self.assertEqual(last.wait(), 0, last.stderr)
        self.assertEqual(os.listdir(folder), ["settings.reg"])
        values = h.read_settings(self.home)
        self.assertEqual((values["Randomize"], values["FontBold"]), (1, 0))

    def test_without_a_display_the_dialog_ends_with_1(self):
        env = {k: v for k, v in self.display.env.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        run = subprocess.run([h.GLYPHRAIN, "-settings"],
                             env=h.in_locale(dict(env, XDG_CONFIG_HOME=self.home), h.ENGLISH),
                             capture_output=True, timeout=20)
        self.assertEqual(run.returncode, 1)
        self.assertIn(b"display", run.stderr)

    def test_the_preview_shows_the_text_one_pixel_per_cell_centred_in_the_rains_colour(self):
        # 1024 x 768: the grid has 73 x 55 cells, and the picture as many pixels.
        h.write_settings(self.home, ['"Preview"=dword:0'])
        dialog = self.open()
        frame = dialog.rect(PREVIEW_FRAME)
        picture = (frame[0] + (frame[2] - 73) // 2, frame[1] + (frame[3] - 55) // 2, 73, 55)
        self.assertEqual(colours(self.display.picture(), picture), {BLACK})  # empty text
        # Always-preview off: typing does not preview; the Preview button, enabled, does.
        dialog.type_message("WAKE UP")
        self.assertEqual(colours(self.display.picture(), picture), {BLACK})
        dialog.click(PREVIEW)
        screen = self.wait_for_colours(picture, {BLACK, GREEN})  # the rain's colour
        # Nothing of the picture lies outside its 73 x 55 pixels.
        x, y, width, height = picture
        around = [(x - 1, y + height // 2), (x + width, y + height // 2), (x + width // 2, y - 1),
                  (x + width // 2, y + height)]
        self.assertNotIn(BLACK, [screen.pixel(px, py) for px, py in around])
        # Always-preview on: the Preview button is disabled, and each edit previews at once.
        dialog.click(ALWAYS_PREVIEW)
        dialog.click(PREVIEW)
        dialog.type_message("")
        self.wait_for_colours(picture, {BLACK})
        self.display.key("Escape")
        self.assertEqual(dialog.wait(), 0)

    def test_stored_messages_of_any_script_and_size_come_back_whole_from_ok(self):
        # "A" and 63 CJK characters are 64 characters: the slot keeps "A" and 62 of them.
        # Texts beginning with a letter beyond ASCII load like any other, in the sorted list.
        cjk = "A" + "\u4f60" * 63
        long_list = ["%02d" % i + "x" * 300 for i in range(20)]  # over 4 KiB stored
        cases = {
            "non-Latin": ([cjk, "\u00c4rger", "\u4f60\u597d", "zeta"],
                          [cjk[:-1], "zeta", "\u00c4rger", "\u4f60\u597d"]),
            "over 4 KiB": (long_list, [t[:63] for t in long_list[:16]]),
        }
        for what, (stored, expected) in cases.items():
            with self.subTest(what):
                h.write_settings(self.home, [h.multi_string(stored)])
                dialog = self.open()
                dialog.click(OK)
                self.assertEqual(dialog.wait(), 0)
                self.assertEqual(h.read_settings(self.home)["Messages"], expected)

    def test_the_message_field_takes_no_more_than_fits_its_width(self):
        typed = "W" * 80  # all of one width: what fits is a start of it
        dialog = self.open()
        dialog.type_message(typed)
        dialog.click(ADD)
        dialog.click(OK)
        self.assertEqual(dialog.wait(), 0)
        [stored] = h.read_settings(self.home)["Messages"]
        self.assertTrue(typed.startswith(stored) and 10 < len(stored) < len(typed), stored)

    def test_the_switches_that_open_the_dialog_and_the_one_that_does_not(self):
        owner = subprocess.Popen(["xlogo"], env=self.display.env)
        try:
            owner_window = self.display.wait_for_window("xlogo", owner)
            for args in (["-settings"], ["/c"], ["/c:%s" % owner_window], ["-C"], ["/C", "0"]):
                with self.subTest(args=args):
                    dialog = self.open(args)
                    hints = self.display.command(["xprop", "-id", dialog.window,
                                              "WM_TRANSIENT_FOR"]).stdout.decode()
                    if args[0].startswith("/c:"):
                        self.assertIn(hex(int(owner_window)), hints)
                    self.display.key("Escape")
                    self.assertEqual(dialog.wait(), 0)
        finally:
            owner.kill()
            owner.wait()
        # Alone it is the saver: its own window, no dialog.
        saver = subprocess.Popen([h.GLYPHRAIN], env=dict(self.display.env,
                                                          XDG_CONFIG_HOME=self.home))
        try:
            self.display.wait_for_window("^Glyphrain Viewer$", saver)
            self.assertEqual(self.display.find_windows(h.DIALOG_TITLE), [])
            time.sleep(0.5)
            self.display.key("space")
            self.assertEqual(h.wait_for_exit(saver), 0)
        finally:
            if saver.poll() is None:
                saver.kill()
                saver.wait()


def traced(pid):
    """True once a debugger (here strace) is attached to the process."""
    with open("/proc/%d/status" % pid) as f:
        return any(line.split() != ["TracerPid:", "0"] for line in f
                   if line.startswith("TracerPid:"))


def colours(picture, box):
    return {c for row in picture.box(*box) for c in row}


def next_face(face):
    """The face after face in the dialog's sorted list: fontconfig's families with Pango's
    generic ones, ordered ignoring case."""
    out = subprocess.run(["fc-list", "--format", "%{family[0]}\n"], capture_output=True,
                         text=True, check=True).stdout
    families = {name for name in out.splitlines() if name and len(name.encode()) <= 31}
    families |= {"Monospace", "Sans", "Serif", "System-ui"}
    ordered = sorted(families, key=lambda name: name.lower())
    return ordered[ordered.index(face) + 1]


if __name__ == "__main__":
    unittest.main()
