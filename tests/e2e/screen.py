"""What the screen tests of both platforms read from a picture of the saver: pixels, cells of
its grid (14 pixels at a scale of 1), and which cells hold a highlight, the near-white band of
the glyph sheet."""

import collections
import os
import struct

CELL = 14
SHEET = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources",
                     "glyphsheet.bmp")

# A highlight pixel: the sheet's highlight band is near-white, while even the brightest green of
# the rain keeps its red far below this.
HIGHLIGHT_RED, HIGHLIGHT_GREEN = 140, 200


class Picture(collections.namedtuple("Picture", "width height data")):
    """A picture as (width, height, RGB bytes row by row)."""

    def pixel(self, x, y):
        return pixel(self, x, y)

    def box(self, x0, y0, width, height):
        """The pixels of a rectangle, row by row."""
        return [[pixel(self, x, y) for x in range(x0, x0 + width)] for y in range(y0, y0 + height)]


def parse_ppm(data):
    """Decodes a binary P6 picture (8 bits a channel) into a Picture."""
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    width, height = int(fields[1]), int(fields[2])
    return Picture(width, height, data[pos:pos + width * height * 3])


def pixel(shot, x, y):
    width, _, rgb = shot
    i = (y * width + x) * 3
    return rgb[i], rgb[i + 1], rgb[i + 2]


def cell(shot, column, row, origin=(0, 0)):
    """The RGB bytes of one cell of the grid."""
    width, _, rgb = shot
    x0, y0 = origin[0] + column * CELL, origin[1] + row * CELL
    return b"".join(rgb[((y0 + y) * width + x0) * 3:((y0 + y) * width + x0 + CELL) * 3]
                    for y in range(CELL))


def sheet_blocks():
    """Every 14 x 14 block of the glyph sheet (26 glyphs in 5 bands) as RGB bytes, top row
    first: what any drawn cell of the rain must be."""
    with open(SHEET, "rb") as f:
        data = f.read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    colours = [data[54 + 4 * k:54 + 4 * k + 3][::-1] for k in range(256)]  # stored b, g, r
    rows = [data[offset + (height - 1 - y) * width:offset + (height - y) * width]
            for y in range(height)]
    blocks = set()
    for band in range(5):
        for glyph in range(26):
            blocks.add(b"".join(colours[i] for y in range(band * CELL, band * CELL + CELL)
                                for i in rows[y][glyph * CELL:glyph * CELL + CELL]))
    return blocks


def green_share(shot):
    """The share of sampled pixels (one in 7) whose colour is a green of the rain."""
    width, height, rgb = shot
    samples = range(0, width * height * 3, 3 * 7)
    return sum(1 for i in samples
               if rgb[i + 1] > 40 and rgb[i + 1] > rgb[i] + 20 and rgb[i + 1] > rgb[i + 2] + 20
               ) / len(samples)


def hue_shares(shot):
    """The shares of sampled pixels (one in 7) whose strongest channel leads the others clearly:
    (red, green, blue)."""
    width, height, rgb = shot
    samples = range(0, width * height * 3, 3 * 7)
    counts = [0, 0, 0]
    for i in samples:
        channels = rgb[i:i + 3]
        for c in range(3):
            others = max(channels[(c + 1) % 3], channels[(c + 2) % 3])
            if channels[c] > 40 and channels[c] > others + 20:
                counts[c] += 1
    return tuple(n / len(samples) for n in counts)


def shape_shares(lit, mask, columns, rows):
    """(inside, outside): the share of the text's mask cells that are lit, and the share of the
    grid's other cells that are."""
    return len(lit & mask) / len(mask), len(lit - mask) / (columns * rows - len(mask))


def shows_shape(inside, outside):
    """Most of the text's cells bright at once, and few others: the text's shape."""
    return inside >= 0.4 and outside <= 0.12 and inside >= 4 * outside


def is_highlight(r, g, b):
    return r > HIGHLIGHT_RED and g > HIGHLIGHT_GREEN


def cells_above(shot, columns, rows, red=-1, green=-1, blue=-1, cell=CELL):
    """The cells (column, row) of the grid's first columns x rows holding a pixel whose channels
    are all above the given values (-1: any). Computed on whole colour planes at once."""
    width, height, rgb = shot
    passing = None
    for plane, least in ((rgb[0::3], red), (rgb[1::3], green), (rgb[2::3], blue)):
        if least >= 0:
            bits = int.from_bytes(plane.translate(bytes(v > least for v in range(256))), "big")
            passing = bits if passing is None else passing & bits
    if passing is None:
        raise ValueError("no channel to test")
    passing = passing.to_bytes(width * height, "big")
    cells = set()
    for r in range(rows):
        for y in range(r * cell, (r + 1) * cell):
            line = passing[y * width:y * width + columns * cell]
            if any(line):
                cells.update((c, r) for c in range(columns)
                             if any(line[c * cell:(c + 1) * cell]))
    return cells


def highlight_cells(shot, columns, rows, cell=CELL):
    """The cells holding a highlight pixel (is_highlight)."""
    return cells_above(shot, columns, rows, red=HIGHLIGHT_RED, green=HIGHLIGHT_GREEN, cell=cell)


def lit_column_residues(shot, period):
    """The remainders x mod period of the picture's columns that hold a pixel other than black.
    At a scale of 2 a glyph's cell keeps a black edge two pixels wide each side, where at 1 its
    glow reaches the cell's edge: a picture of 28-pixel cells leaves 0, 1, 26 and 27 out."""
    width, height, rgb = shot
    lit = set()
    for y in range(height):
        row = rgb[y * width * 3:(y + 1) * width * 3]
        lit.update(x % period for x in range(width) if row[3 * x:3 * x + 3] != b"\0\0\0")
        if len(lit) == period:
            break
    return lit
