"""The shipped glyphrain.scr on a display scaled to 150 % (144 dots per inch), in a prefix and
display of their own: the rain covers the screen in physical pixels with cells of 21 pixels, the
message font grows with the dots per inch, and the configuration dialog scales without clipping.
At 200 % (192, another prefix) the cells are 28 pixels, and a fixed glyph size stands over the
display's scale. A monitor whose scale changes while the saver runs (WM_DPICHANGED) gets its grid
made anew at the new size."""

import os
import subprocess
import time
import unittest

import harness
import screen

SIZE = "1440x1080"
DPI = 144
SCREEN_W, SCREEN_H = 1440, 1080
CELL = 21  # 14 pixels at 150 %
# The visible grid stops one column and one row short of the screen's cell counts.
COLUMNS, ROWS = SCREEN_W // CELL - 1, SCREEN_H // CELL
NORMAL_COLUMNS, NORMAL_ROWS = 1024 // screen.CELL - 1, 768 // screen.CELL
DOUBLE_SIZE, DOUBLE_DPI = "1120x840", 192
KEY, TITLE, DIALOG_TITLE = harness.SETTINGS_KEY, harness.SAVER_TITLE, harness.DIALOG_TITLE
MASK_TOOL = os.path.join(harness.BUILD, "message_mask.exe")
POST_TOOL = os.path.join(harness.BUILD, "post_message.exe")
WM_DPICHANGED = 0x02E0


def wine(args, size=SIZE):
    return subprocess.run(harness.wine_command(size) + args, capture_output=True, timeout=120)


def setUpModule():
    # The next process of the prefix sees the new dots per inch.
    wine(["reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
          "/d", str(DPI), "/f"])
    wine(["reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
          "/d", str(DOUBLE_DPI), "/f"], DOUBLE_SIZE)


def mask(text, points, size, columns, rows):
    """The cells the rasterizer marks for this text, in the prefix of that display size."""
    done = wine([MASK_TOOL, text, str(points), str(columns), str(rows)], size)
    lines = done.stdout.decode().split()
    return {(c, r) for r, line in enumerate(lines) for c, mark in enumerate(line) if mark == "#"}


def window_geometry(window, size):
    out = harness.x_tool(["xdotool", "getwindowgeometry", "--shell", window], size).stdout
    fields = dict(line.split("=", 1) for line in out.decode().split())
    return int(fields["X"]), int(fields["Y"]), int(fields["WIDTH"]), int(fields["HEIGHT"])


class ScaledDisplay(unittest.TestCase):
    def setUp(self):
        wine(["reg", "delete", KEY, "/f"])

    def tearDown(self):
        wine(["reg", "delete", KEY, "/f"])

    def start(self, args, title, size=SIZE):
        process = harness.start(args, trace=False, size=size)
        self.addCleanup(self.stop, process)
        window = harness.wait_for_window(title, timeout=30, size=size)
        self.assertIsNotNone(window, "no window " + title)
        return process, window

    @staticmethod
    def stop(process):
        if process.poll() is None:
            process.kill()
        process.communicate()

    def test_rain_covers_the_whole_screen_in_physical_pixels(self):
        saver, window = self.start(["/s"], TITLE)
        # The window starts 1 x 1 and is then shown maximized.
        full = (0, 0, SCREEN_W, SCREEN_H)
        deadline = time.time() + 15
        while window_geometry(window, SIZE) != full and time.time() < deadline:
            time.sleep(0.1)
        self.assertEqual(window_geometry(window, SIZE), full)
        # Rain in the last visible column and row: the grid was sized from physical pixels.
        columns, rows = set(), set()
        deadline = time.time() + 40
        while time.time() < deadline and not (COLUMNS - 1 in columns and ROWS - 1 in rows):
            cells = screen.cells_above(harness.screenshot(SIZE), COLUMNS, ROWS, green=40, cell=CELL)
            columns |= {c for c, _ in cells}
            rows |= {r for _, r in cells}
        self.assertIn(COLUMNS - 1, columns)
        self.assertIn(ROWS - 1, rows)
        self.assertGreater(len(columns), COLUMNS * 0.9)
        # Past the grid the strips stay black.
        width, height, rgb = harness.screenshot(SIZE)
        for y in range(0, height, 3):
            for x in range(COLUMNS * CELL, width):
                self.assertEqual(harness.pixel((width, height, rgb), x, y), (0, 0, 0))
        harness.x_tool(["xdotool", "key", "Escape"], SIZE)
        self.assertEqual(saver.wait(timeout=15), 0)

    def test_message_font_follows_the_dots_per_inch(self):
        normal = mask("HI", 20, "1024x768", NORMAL_COLUMNS, NORMAL_ROWS)
        scaled = mask("HI", 20, SIZE, COLUMNS, ROWS)
        height = lambda cells: max(r for _, r in cells) - min(r for _, r in cells) + 1
        self.assertGreater(len(normal), 50)
        # 20 points: 27 pixels at 96 dots per inch, 40 at 144.
        self.assertAlmostEqual(height(scaled) / height(normal), 1.5, delta=0.15)

        # The running saver shows the message in the shape of the 144-dpi mask.
        wine(["reg", "add", KEY, "/v", "MessageSpeed", "/t", "REG_DWORD", "/d", "500", "/f"])
        wine(["reg", "add", KEY, "/v", "FontSize", "/t", "REG_DWORD", "/d", "20", "/f"])
        wine(["reg", "add", KEY, "/v", "Messages", "/t", "REG_MULTI_SZ", "/d", "HI", "/f"])
        saver, _ = self.start(["/s"], TITLE)
        best = 0.0
        deadline = time.time() + 40
        while time.time() < deadline:
            lit = screen.highlight_cells(harness.screenshot(SIZE), COLUMNS, ROWS, cell=CELL)
            inside, outside = screen.shape_shares(lit, scaled, COLUMNS, ROWS)
            best = max(best, inside)
            if screen.shows_shape(inside, outside):
                break
        else:
            self.fail("no picture showed the message's 144-dpi shape; best share %.2f" % best)
        harness.x_tool(["xdotool", "key", "Escape"], SIZE)
        self.assertEqual(saver.wait(timeout=15), 0)

    def lit_residues(self, want, size, glyph_size=None):
        """The column remainders mod 28 of a running saver's rain on the display of that size,
        once want are among them or after 20 s."""
        if glyph_size is not None:
            wine(["reg", "add", KEY, "/v", "GlyphSize", "/t", "REG_DWORD", "/d", str(glyph_size),
                  "/f"], size)
        self.addCleanup(wine, ["reg", "delete", KEY, "/f"], size)
        saver, _ = self.start(["/s"], TITLE, size)
        lit = set()
        deadline = time.time() + 20
        while time.time() < deadline and not want <= lit:
            lit |= screen.lit_column_residues(harness.screenshot(size), 28)
            time.sleep(0.5)
        harness.x_tool(["xdotool", "key", "Escape"], size)
        self.assertEqual(saver.wait(timeout=15), 0)
        return lit

    def test_cells_are_28_pixels_at_192_dots_per_inch_unless_the_size_is_fixed(self):
        # Cells of 28: their two-pixel black edges stay black, their middles are lit.
        lit = self.lit_residues(set(range(2, 26)), DOUBLE_SIZE)
        self.assertTrue(set(range(12, 16)) <= lit, sorted(lit))
        self.assertEqual(lit & {0, 1, 26, 27}, set(), sorted(lit))
        # GlyphSize 2, a fixed scale of 1, stands over the display's: cells of 14 leave no edge.
        self.assertEqual(self.lit_residues(set(range(28)), DOUBLE_SIZE, glyph_size=2),
                         set(range(28)))

    def test_a_new_scale_while_it_runs_rebuilds_the_grid_at_the_new_cell_size(self):
        size = "1024x768"
        saver, _ = self.start(["/s"], TITLE, size)
        lit = set()
        deadline = time.time() + 20
        while time.time() < deadline and len(lit) < 28:
            lit |= screen.lit_column_residues(harness.screenshot(size), 28)
        self.assertEqual(lit, set(range(28)), "no rain in cells of 14 first")
        # The monitor goes to 200 %: the system tells the window its new dots per inch.
        done = wine([POST_TOOL, str(WM_DPICHANGED), str(192 << 16 | 192)], size)
        self.assertEqual(done.returncode, 0, done.stderr)
        time.sleep(1)
        lit, want = set(), set(range(2, 26))
        deadline = time.time() + 20
        while time.time() < deadline and not want <= lit:
            lit |= screen.lit_column_residues(harness.screenshot(size), 28)
            time.sleep(0.3)
        # Cells of 28, the old rain gone: their two-pixel edges stay black.
        self.assertEqual(lit, want)
        # The grid is the screen's at 28: 35 columns, nothing lit past them.
        right, _ = harness.lit_extent(harness.screenshot(size))
        self.assertLessEqual(right, (1024 // 28 - 1) * 28)
        harness.x_tool(["xdotool", "key", "Escape"], size)
        self.assertEqual(saver.wait(timeout=15), 0)

    def test_dialog_scales_and_keeps_its_controls_inside(self):
        _, window = self.start(["/c"], DIALOG_TITLE, "1024x768")
        time.sleep(1)
        normal = window_geometry(window, "1024x768")
        _, window = self.start(["/c"], DIALOG_TITLE)
        time.sleep(1)
        x, y, width, height = window_geometry(window, SIZE)
        self.assertAlmostEqual(width / normal[2], 1.5, delta=0.1)
        self.assertGreater(height / normal[3], 1.3)
        self.assertTrue(x >= 0 and y >= 0 and x + width <= SCREEN_W and y + height <= SCREEN_H)
        # The template keeps a 7-unit margin right and below: at 144 dpi still plain dialog
        # background, so no control ran past the edge.
        shot = harness.screenshot(SIZE)
        background = harness.pixel(shot, x + width - 6, y + height - 6)
        margin = [(px, py) for px in range(x + width - 12, x + width - 3)
                  for py in range(y + 40, y + height - 3)]
        margin += [(px, py) for px in range(x + 3, x + width - 3)
                   for py in range(y + height - 12, y + height - 3)]
        self.assertEqual({harness.pixel(shot, px, py) for px, py in margin}, {background})
        # The picture for the README.
        picture = os.environ.get("GLYPHRAIN_DPI_PICTURE")
        if picture:
            env = harness.wine_env(SIZE)
            xwd = subprocess.run(["xwd", "-root", "-silent"], env=env, check=True,
                                 capture_output=True).stdout
            subprocess.run(["convert", "xwd:-", "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                            "+repage", picture], input=xwd, check=True)


if __name__ == "__main__":
    unittest.main()
