"""Replays what glyphrain_terminal_replay prints through pyte, a terminal emulator, and compares
the screen after each frame with the grid the frame meant: each glyph's character, foreground,
bold and background, and each blank's background. Run with the system's Python (python3-pyte).

    terminal_replay_check.py < REPLAY

Prints "N frames match" and exits 0, or names the first cell that differs and exits 1."""

import sys


def read_replay(data):
    """The replay's columns, rows, glyph texts, style sequences, entry bytes and frames (each
    its bytes and its grid's rows)."""
    at = 0

    def line():
        nonlocal at
        end = data.index(b"\n", at)
        text = data[at:end]
        at = end + 1
        return text.decode("ascii").split()

    _, columns, rows = line()
    columns, rows = int(columns), int(rows)
    glyphs, styles, frames, enter = {}, {}, [], b""
    while at < len(data):
        word = line()
        if word[0] == "glyph":
            glyphs[int(word[1])] = bytes.fromhex(word[2]).decode("utf-8")
        elif word[0] == "style":
            styles[int(word[1])] = bytes.fromhex(word[2])
        else:
            length = int(word[1])
            bytes_ = data[at:at + length]
            at += length + 1
            if word[0] == "enter":
                enter = bytes_
                continue
            grid = data[at:at + rows * (2 * columns + 1)].decode("ascii").split("\n")[:rows]
            at += rows * (2 * columns + 1)
            frames.append((bytes_, grid))
    return columns, rows, glyphs, styles, enter, frames


def style_look(sequence):
    """What a character drawn after the style's whole sequence looks like."""
    import pyte
    screen = pyte.Screen(4, 1)
    pyte.ByteStream(screen).feed(sequence + b"X")
    cell = screen.buffer[0][0]
    return cell.fg, cell.bold, cell.bg


def main():
    import pyte  # the system's: the replay's reader alone needs nothing
    columns, rows, glyphs, styles, enter, frames = read_replay(sys.stdin.buffer.read())
    looks = {s: style_look(sequence) for s, sequence in styles.items()}
    black = looks[0][2]
    if any(look[2] != black for look in looks.values()):
        print("the styles' backgrounds differ: %r" % looks)
        return 1
    screen = pyte.Screen(columns, rows)
    # pyte keeps only the cells written so far and erases only those; a terminal erases all.
    for r in range(rows):
        for c in range(columns):
            screen.buffer[r][c] = screen.default_char
    stream = pyte.ByteStream(screen)
    stream.feed(enter)
    for n, (written, grid) in enumerate(frames):
        stream.feed(written)
        for r in range(rows):
            line = screen.buffer[r]
            for c in range(columns):
                meant = grid[r][2 * c:2 * c + 2]
                cell = line[c]
                if meant == "..":
                    shown, want = (cell.data, cell.bg), (" ", black)
                else:
                    fg, bold, bg = looks[int(meant[1])]
                    shown = (cell.data, cell.fg, cell.bold, cell.bg)
                    want = (glyphs[ord(meant[0]) - ord("a")], fg, bold, bg)
                if shown != want:
                    print("frame %d, column %d, row %d: the terminal shows %r, the saver meant %r"
                          % (n, c, r, shown, want))
                    return 1
    print("%d frames match" % len(frames))
    return 0


if __name__ == "__main__":
    sys.exit(main())
