"""The front door, glyphrain, as hosts and users start it: the end signals from its first moment
on, and what it and the settings dialog load."""

import os
import re
import signal
import subprocess
import time
import unittest

import linux_harness as h

FOLDER = os.path.dirname(os.path.realpath(h.GLYPHRAIN))


def blocks_sigterm(pid):
    """True once the process has run its first instruction, which blocks SIGTERM."""
    with open("/proc/%d/status" % pid) as status:
        blocked = re.search(r"^SigBlk:\s*([0-9a-f]+)$", status.read(), re.M)
    return bool(int(blocked.group(1), 16) & (1 << (signal.SIGTERM - 1)))


class FrontDoorTest(unittest.TestCase):
    def test_an_end_signal_in_its_first_milliseconds_ends_the_saver_with_0(self):
        display = h.Display(640, 480)
        self.addCleanup(display.close)
        failures = []
        # As XScreenSaver starts it, and standalone as a user does. From its first instruction
        # on: a signal that comes while the kernel is still making the process, or before the
        # process is first given a processor (which a loaded machine may put off past any
        # fixed delay), comes before any instruction of it runs, and no program outlives that.
        for args in (["-root"], []):
            for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
                for delay_ms in (0.5, 1, 2, 4, 6, 8, 10):
                    saver = display.start(args)
                    # Polled without a pause, so that the delays still begin at its start.
                    self.assertTrue(h.wait_until(lambda: blocks_sigterm(saver.pid), 10, step=0),
                                    "the saver never ran its first instruction")
                    time.sleep(delay_ms / 1000)
                    saver.send_signal(sig)
                    try:
                        _, err = saver.communicate(timeout=10)
                    except subprocess.TimeoutExpired:
                        saver.kill()
                        _, err = saver.communicate()
                    code = saver.returncode
                    if (code, err) != (0, b""):
                        failures.append((args, sig.name, delay_ms, code, err))
        self.assertEqual(failures, [])

    def test_a_host_that_blocks_the_end_signals_before_the_start_never_loses_the_race(self):
        display = h.Display(640, 480)
        self.addCleanup(display.close)
        for args in (["-root"], []):
            for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
                def block_and_send(sig=sig):  # in the host's child, before its exec
                    signal.pthread_sigmask(signal.SIG_BLOCK, {sig})
                    os.kill(os.getpid(), sig)

                with self.subTest(args=args, signal=sig.name):
                    saver = subprocess.Popen([h.GLYPHRAIN] + args, env=display.env,
                                             stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                             preexec_fn=block_and_send)
                    try:
                        _, err = saver.communicate(timeout=10)
                    except subprocess.TimeoutExpired:
                        saver.kill()
                        _, err = saver.communicate()
                    self.assertEqual((saver.returncode, err), (0, b""))

    def test_the_front_door_maps_no_library_and_the_dialog_has_no_saver_code(self):
        headers = subprocess.run(["readelf", "-lW", h.GLYPHRAIN], capture_output=True,
                                 check=True).stdout.decode()
        self.assertFalse("INTERP" in headers, "the front door needs the dynamic loader")
        symbols = subprocess.run(["nm", "-C", "--defined-only",
                                  os.path.join(FOLDER, "glyphrain-settings")],
                                 capture_output=True, check=True).stdout.decode()
        x11 = set(re.findall(r"\bx11::(\w+)", symbols))
        # Of platform/x11 the dialog takes the desktop's answers only.
        self.assertEqual(x11 - {"SaverShown", "SaverSelection", "DesktopFontResolution"}, set())

    def test_each_program_is_named_for_its_file(self):
        display = h.Display(640, 480)
        self.addCleanup(display.close)
        saver = display.start(["-root"])
        self.addCleanup(lambda: saver.poll() is None and h.finish(saver, 0))
        self.assertTrue(h.wait_until(lambda: comm(saver.pid) == "glyphrain-x11", 5),
                        "the saver runs as %r" % comm(saver.pid))
        with open("/proc/%d/cmdline" % saver.pid, "rb") as f:
            self.assertEqual(f.read().split(b"\0")[0], os.path.join(FOLDER, "glyphrain-x11").encode())
        self.assertEqual(h.terminate(saver), 0)


def comm(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return None


if __name__ == "__main__":
    unittest.main()
