"""Times exec to the first glyph a program draws in a terminal: each command runs in a pty of its
own of the given size, read at once, its output fed to pyte (a terminal emulator); the time is
that of the read after which the screen first shows a character that is not a space. The
commands take turns (round-robin). Prints one line per command: its median and every round's
time, in milliseconds. Run with the system's Python (python3-pyte).

    terminal_first_glyph.py ROUNDS COLUMNS ROWS NAME=COMMAND...
"""

import fcntl
import os
import pty
import select
import signal
import statistics
import struct
import sys
import termios
import time

import pyte


def first_glyph(command, columns, rows, timeout=10.0):
    started = time.monotonic()
    pid, master = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        os.execvp("sh", ["sh", "-c", "exec " + command])
    screen = pyte.Screen(columns, rows)
    stream = pyte.ByteStream(screen)
    seen = None
    try:
        while seen is None and time.monotonic() - started < timeout:
            ready, _, _ = select.select([master], [], [], 0.5)
            if not ready:
                continue
            try:
                chunk = os.read(master, 65536)
            except OSError:
                break
            now = time.monotonic()
            stream.feed(chunk)
            if any(line.strip() for line in screen.display):
                seen = now - started
    finally:
        os.kill(pid, signal.SIGTERM)
        os.waitpid(pid, 0)
        os.close(master)
    return seen


def main():
    rounds, columns, rows = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    subjects = [arg.split("=", 1) for arg in sys.argv[4:]]
    times = {name: [] for name, _ in subjects}
    for n in range(rounds):
        # Each round in the other order, so that neither always comes first after the other.
        for name, command in (subjects if n % 2 == 0 else subjects[::-1]):
            seen = first_glyph(command, columns, rows)
            if seen is not None:
                times[name].append(seen * 1000)
            time.sleep(0.3)
    for name, _ in subjects:
        values = times[name]
        median = statistics.median(values) if values else float("nan")
        print("%s %.1f %s" % (name, median, " ".join("%.1f" % v for v in values)))


if __name__ == "__main__":
    main()
