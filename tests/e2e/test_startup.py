"""Start-up of the real saver: the trace, exit codes and the single-instance rule."""

import os
import unittest

import harness

HOLDER = os.path.join(harness.BUILD, "holder_window.exe")


class StartupTest(unittest.TestCase):
    def test_preview_request_traces_and_exits_zero(self):
        code, pieces = harness.run(["/p", "987"])
        self.assertEqual(code, 0)
        self.assertEqual(pieces, [b"Glyphrain Screen Saver 1.2\n", b"/p 987", b"**** p 987\n"])

    def test_trace_of_other_command_lines(self):
        for args, switch_line in ((["-P:42"], b"**** p 42\n"), (["/p", "/x"], b"**** p 0\n")):
            code, pieces = harness.run(args)
            self.assertEqual(code, 0)
            self.assertEqual(pieces[1], " ".join(args).encode())
            self.assertEqual(pieces[2], switch_line)

    def test_password_change_calls_the_system_entry(self):
        # Wine ships MPR.DLL with the entry, so the change is reported as made.
        code, pieces = harness.run(["/a", "2020x"])
        self.assertEqual(code, 1)
        self.assertEqual(pieces[2], b"**** a 2020\n")

    def test_second_start_beside_a_saver_window_exits_at_once_silently(self):
        holder = harness.start(["20000"], trace=False, program=HOLDER)
        try:
            self.assertEqual(holder.stdout.readline().strip(), b"ready")
            for args in (["/s"], ["/c"], ["/p", "5"]):
                code, pieces = harness.run(args)
                self.assertEqual(code, 0)
                self.assertEqual(pieces, [])
        finally:
            holder.kill()
            holder.wait()


if __name__ == "__main__":
    unittest.main()
