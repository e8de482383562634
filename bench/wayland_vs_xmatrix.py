#!/usr/bin/env python3
"""Measures glyphrain natively on Wayland against XScreenSaver's xmatrix hack (a black box) on
Xwayland, both full screen at 1920 x 1080 in the same headless sway, at the same measured frame
rate: CPU as a share of one core of the client side (glyphrain's coordinator and drawing
process; xmatrix and Xwayland) and of the compositor, and the peak memory of each drawing
process. The runs take turns (round-robin), each in a fresh compositor. Then one compositor with
two outputs against one: what a second output costs. Not a test: it prints numbers.

    bench/wayland_vs_xmatrix.py [ROUNDS] [SECONDS]
"""

import os
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
BUILD = os.path.join(ROOT, "build", "linux")
sys.path.insert(0, os.path.join(ROOT, "tests", "linux", "e2e"))
os.environ.setdefault("GLYPHRAIN", os.path.join(BUILD, "glyphrain"))
os.environ.setdefault("GLYPHRAIN_SOURCE", ROOT)

import wayland_session as w  # noqa: E402

WORK = ""
XMATRIX = "/usr/libexec/xscreensaver/xmatrix"
ROUNDS = 3
SECONDS = 8.0
# Every X window full screen, as a hack's own window would be under a saver.
FULLSCREEN = 'for_window [shell="xwayland"] fullscreen enable\n'


def cpu_ns(pid):
    """CPU time of a process in nanoseconds, all its threads (the scheduler's own account)."""
    total = 0
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
    except OSError:
        pass
    return total


def peak_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def pids_of(runtime, path=None, comm=None):
    """The processes of this file or name that run in this compositor's session: those whose
    environment names its runtime folder, never another user's or another run's."""
    found = []
    mark = ("XDG_RUNTIME_DIR=" + runtime).encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if path is not None:
                if os.readlink("/proc/%s/exe" % entry) != path:
                    continue
            else:
                with open("/proc/%s/comm" % entry) as f:
                    if f.read().strip() != comm:
                        continue
            with open("/proc/%s/environ" % entry, "rb") as f:
                if mark in f.read().split(b"\0"):
                    found.append(int(entry))
        except OSError:
            pass
    return found


class Run:
    """One subject in a fresh compositor: glyphrain (natively) or xmatrix-DELAY (on Xwayland)."""

    def __init__(self, subject, outputs=((1920, 1080),)):
        self.subject = subject
        self.sway = w.Sway(xwayland=subject.startswith("xmatrix"), config=FULLSCREEN)
        self.sway.set_output("HEADLESS-1", *outputs[0])
        for size in outputs[1:]:
            self.sway.add_output(*size)
        self.process = None
        if subject == "glyphrain":
            self.process = self.sway.start([os.environ["GLYPHRAIN"], "-wayland"])
            front_end = lambda: self.pids(path=w.WAYLAND_FRONT_END)
            w.wait_until(lambda: len(front_end()) == 1 + len(outputs), 10)
            self.clients = front_end()
        else:
            delay = subject.split("-")[1]
            self.sway.command(["swaymsg", "exec", "%s -no-trace -no-knock-knock -delay %s" %
                            (XMATRIX, delay)])
            w.wait_until(lambda: self.pids(path=XMATRIX) and self.pids(comm="Xwayland"), 10)
            self.clients = self.pids(path=XMATRIX) + self.pids(comm="Xwayland")
        time.sleep(2)

    def pids(self, path=None, comm=None):
        return pids_of(self.sway.runtime, path, comm)

    def drawers(self):
        """The processes that draw: glyphrain's drawing processes, or xmatrix."""
        if self.subject == "glyphrain":
            parents = {pid: open("/proc/%d/stat" % pid).read().split()[3] for pid in self.clients}
            return [pid for pid in self.clients if int(parents[pid]) in self.clients]
        return self.pids(path=XMATRIX)

    def frame_rate(self, seconds=4):
        """Frames per second, told apart as bursts of drawing a quiet gap apart (as
        frame_counter does for DAMAGE's reports): glyphrain's are its flushes of the connection
        (sendmsg, timed by strace); xmatrix's are DAMAGE's reports on its X window."""
        drawer = self.drawers()[0]
        if self.subject == "glyphrain":
            log = os.path.join(WORK, "strace.log")
            tracer = subprocess.Popen(["strace", "-q", "-ttt", "-e", "trace=sendmsg", "-o", log,
                                       "-p", str(drawer)])
            time.sleep(seconds)
            tracer.send_signal(2)
            tracer.wait(timeout=10)
            with open(log) as f:
                times = [float(line.split()[0]) for line in f if "sendmsg(" in line]
            bursts = sum(1 for a, b in zip([0.0] + times, times) if b - a > 0.004)
            return bursts / (times[-1] - times[0]) if len(times) > 1 else 0.0
        display = {"DISPLAY": self.x_display()}
        window = self.sway.command(["env", "DISPLAY=" + display["DISPLAY"], "xdotool", "search",
                                 "--pid", str(drawer)], check=False).stdout.split()
        out = self.sway.command(["env", "DISPLAY=" + display["DISPLAY"],
                              os.path.join(WORK, "frame_counter"), str(seconds),
                              window[-1].decode() if window else "0"], check=False)
        return float(out.stdout or 0)

    def x_display(self):
        for pid in self.pids(comm="Xwayland"):
            with open("/proc/%d/cmdline" % pid) as f:
                for arg in f.read().split("\0"):
                    if arg.startswith(":"):
                        return arg
        return ""

    def cost(self):
        """CPU of the clients and of the compositor in percent of one core over SECONDS."""
        compositor = self.sway.server.pid
        t0 = time.monotonic_ns()
        c0 = sum(cpu_ns(p) for p in self.clients)
        s0 = cpu_ns(compositor)
        time.sleep(SECONDS)
        t1 = time.monotonic_ns()
        c1 = sum(cpu_ns(p) for p in self.clients)
        s1 = cpu_ns(compositor)
        peaks = [peak_kib(p) for p in self.drawers()]
        return 100 * (c1 - c0) / (t1 - t0), 100 * (s1 - s0) / (t1 - t0), peaks

    def close(self):
        if self.process is not None:
            self.process.terminate()
            self.process.wait(timeout=10)
        else:
            for pid in self.pids(path=XMATRIX):
                os.kill(pid, 15)
        runtime = self.sway.runtime
        self.sway.close()
        time.sleep(1)  # what the compositor's end ends has its moment
        for pid in pids_of(runtime, path=w.WAYLAND_FRONT_END) + pids_of(runtime, path=XMATRIX):
            os.kill(pid, 9)


def measure_rate(subject):
    run = Run(subject)
    try:
        return run.frame_rate()
    finally:
        run.close()


def measure_cost(subject, outputs=((1920, 1080),)):
    run = Run(subject, outputs)
    try:
        return run.cost()
    finally:
        run.close()


def main():
    try:
        compare()
    finally:
        if WORK:
            shutil.rmtree(WORK, ignore_errors=True)


def compare():
    global WORK, ROUNDS, SECONDS
    import tempfile
    ROUNDS = int(sys.argv[1]) if len(sys.argv) > 1 else ROUNDS
    SECONDS = float(sys.argv[2]) if len(sys.argv) > 2 else SECONDS
    subprocess.run(["bash", os.path.join(ROOT, "scripts", "deps.sh"), "xscreensaver-data-extra",
                    "xwayland", "strace", "libxdamage-dev"], check=True)
    subprocess.run(["cmake", "--preset", "linux"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "linux", "--target", "glyphrain",
                    "glyphrain-wayland"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    WORK = tempfile.mkdtemp(prefix="glyphrain-bench-")
    os.chmod(WORK, 0o755)  # the compositor's account runs the frame counter from here
    subprocess.run(["cc", "-O2", "-o", os.path.join(WORK, "frame_counter"),
                    os.path.join(ROOT, "bench", "frame_counter.c"), "-lX11", "-lXdamage",
                    "-lXfixes"], check=True)

    target = measure_rate("glyphrain")
    print("glyphrain frame rate: %.2f per second" % target)
    best = None
    for delay in (35000, 40000, 45000, 50000, 55000, 60000, 70000):
        rate = measure_rate("xmatrix-%d" % delay)
        if best is None or abs(rate - target) < abs(best[1] - target):
            best = (delay, rate)
    delay, rate = best
    print("xmatrix frame rate: %.2f per second with -delay %d" % (rate, delay))

    subjects = ["glyphrain", "xmatrix-%d" % delay]
    sums = {s: [0.0, 0.0] for s in subjects}
    peaks = {s: 0 for s in subjects}
    for round_number in range(1, ROUNDS + 1):
        for subject in subjects:
            client, compositor, drawn = measure_cost(subject)
            sums[subject][0] += client
            sums[subject][1] += compositor
            peaks[subject] = max([peaks[subject]] + drawn)
            print("round %d %s: clients %.2f%%, compositor %.2f%%, peak %s KiB" %
                  (round_number, subject, client, compositor, drawn))
    print()
    print("%-16s %10s %11s %10s %14s" % ("subject", "clients", "compositor", "total",
                                        "peak KiB/draw"))
    for subject in subjects:
        c, s = (v / ROUNDS for v in sums[subject])
        print("%-16s %9.2f%% %10.2f%% %9.2f%% %14d" % (subject, c, s, c + s, peaks[subject]))
    g, x = sum(sums["glyphrain"]), sum(sums[subjects[1]])
    print("glyphrain / xmatrix CPU: %.3f" % (g / x))
    print("glyphrain / xmatrix CPU per frame: %.3f" % ((g / target) / (x / rate)))

    print()
    one = measure_cost("glyphrain", ((1920, 1080),))
    two = measure_cost("glyphrain", ((960, 1080), (960, 1080)))
    print("one output 1920 x 1080: clients %.2f%%, compositor %.2f%%, peak %s KiB" % one)
    print("two outputs 960 x 1080: clients %.2f%%, compositor %.2f%%, peak %s KiB" % two)


if __name__ == "__main__":
    main()
