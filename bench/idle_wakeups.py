"""What the idle starter costs while it waits: glyphrain -idle 10 on headless mutter (GNOME's idle
monitor), headless sway (org_kde_kwin_idle) and Xvfb (MIT-SCREEN-SAVER), each left alone for
SECONDS; its CPU time and its wake-ups (the context switches it made) over that time.

Usage (as root, which the compositors are run from as the account nobody):
  python3 bench/idle_wakeups.py [BUILD_FOLDER] [SECONDS]     (default build/linux, 60)"""

import os
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/linux"))
SECONDS = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
os.environ["GLYPHRAIN"] = os.path.join(BUILD, "glyphrain")
sys.path.insert(0, os.path.join(ROOT, "tests/linux/e2e"))
import gnome_session as g  # noqa: E402
import linux_harness as h  # noqa: E402
import wayland_session as w  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def costs(pid):
    """(CPU seconds, context switches) of the process so far, all its threads together."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    cpu = (int(fields[11]) + int(fields[12])) / TICKS
    switches = 0
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/status" % (pid, task)) as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    switches += int(line.split()[1])
    return cpu, switches


def measure(name, starter):
    time.sleep(2)  # past its start-up
    if starter.poll() is not None:
        raise RuntimeError("%s: the starter ended with %s" % (name, starter.returncode))
    cpu0, switches0 = costs(starter.pid)
    time.sleep(SECONDS)
    cpu1, switches1 = costs(starter.pid)
    print("%-6s %6.2f s CPU, %4d wake-ups of its threads in %.0f s" % (name, cpu1 - cpu0, switches1 - switches0,
                                                       SECONDS), flush=True)
    starter.terminate()
    starter.communicate(timeout=10)


def main():
    mutter = g.Mutter()
    try:
        measure("GNOME", mutter.start([h.GLYPHRAIN, "-idle", "10"]))
    finally:
        mutter.close()
    sway = w.Sway()
    try:
        measure("sway", sway.start([h.GLYPHRAIN, "-idle", "10"]))
    finally:
        sway.close()
    display = h.Display(800, 600)
    try:
        measure("X11", subprocess.Popen([h.GLYPHRAIN, "-idle", "10"], env=display.env))
    finally:
        display.close()


if __name__ == "__main__":
    main()
