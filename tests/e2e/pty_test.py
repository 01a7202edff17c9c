#!/usr/bin/python3
"""The built tool against a terminal that the test plays itself (a pseudo-terminal whose master
side only reads, never answering), and against pipes with no terminal at all: every screen is
one stream in the console's colours, and the terminal is never read, asked or changed.

Usage: pty_test.py TAVRIX VERSION
"""
import os
import subprocess
import sys
import termios
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
import pty_driver  # noqa: E402
import syscalls  # noqa: E402
import vt  # noqa: E402

VERSION = ""
HELP = [b"USAGE:", b"  Tavrix.exe ipaddres [/b] [/? | /h]", b"WHERE:",
        b"  ipaddress Is the classic dotted form of an IP address (i.e 192.168.0.1).",
        b"  /b        Suppress the banner (copyright info).", b"  /? | /h   Display this help."]
# A drawing run of each kind: the banner, the help, the invalid messages of the three modes.
DRAWING_RUNS = [["1.2.3.4"], ["/?"], ["/b", "abc"], ["/b", "/r", "1e3"], ["/b", "/c", "x"],
                ["/r", "3232235521"], ["/c", "10.0.0.0/8"]]


class StreamTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        run = pty_driver.run_in_terminal([])
        cls.attribution = vt.visible_text(run.terminal).split("\r\n")[0].rstrip(" \b").encode()
        cls.banner = [cls.attribution, f"Tavrix.exe converter version {VERSION}".encode(),
                      b"Run Tavrix /? for help"]

    def test_each_screen_is_one_stream_before_the_number(self):
        cases = [
            (["1.2.3.4"], vt.screen(*self.banner) + b"16909060\r\n"),
            (["/?"], vt.screen(self.attribution, *HELP)),
            (["abc"], vt.screen(*self.banner, b"Invalid IP address!")),
            (["/b", "/r", "1e3"], vt.screen(b"Invalid number!")),
            (["/b", "/c", "x"], vt.screen(b"Invalid address block!")),
            (["/b", "1.2.3.4"], b"16909060\r\n"),
        ]
        for arguments, expected in cases:
            with self.subTest(arguments=arguments):
                run = pty_driver.run_in_terminal(arguments)
                self.assertEqual(run.status, 0, run)
                self.assertEqual(run.terminal, expected)
                self.assertEqual(run.modes_after, run.modes_before)

    def test_line_ends_where_the_terminal_does_not_return_on_a_line_feed(self):
        t = pty_driver.Terminal()
        self.addCleanup(t.close)
        modes = termios.tcgetattr(t.slave)
        modes[1] &= ~termios.ONLCR
        termios.tcsetattr(t.slave, termios.TCSANOW, modes)
        t.start_tool("/b", "x")
        self.assertEqual(t.finish(), 0)
        self.assertEqual(t.output, vt.BEGIN_SCREEN + b"Invalid IP address!" + vt.EDGE_PROBE +
                         b"\r\n" + vt.END_SCREEN)

    @unittest.skipUnless(syscalls.works(), "strace cannot trace here")
    @unittest.skipIf(os.environ.get("TAVRIX_SANITIZED"), "the sanitizers do not run under strace")
    def test_a_drawing_run_never_reads_asks_or_changes_the_terminal(self):
        with tempfile.TemporaryDirectory() as work:
            log = os.path.join(work, "calls")
            pty_driver.WRAPPER = syscalls.prefix(log)
            self.addCleanup(setattr, pty_driver, "WRAPPER", [])
            for arguments in DRAWING_RUNS:
                with self.subTest(arguments=arguments):
                    run = pty_driver.run_in_terminal(arguments)
                    self.assertEqual(run.status, 0, run)
                    traced = syscalls.calls(log)
                    self.assertIn("execve", [name for name, _ in traced])
                    self.assertEqual(syscalls.terminal_touches(traced), [], traced)
                    self.assertEqual(vt.QUERY.findall(run.terminal), [], run)
                    self.assertEqual(run.modes_after, run.modes_before)

    def test_keys_typed_ahead_stay_in_the_queue_untouched(self):
        # A whole line and a partial one: the shell's next read gets them as typed, and a line
        # still being typed can still be edited there.
        for keys in (b"echo next\n", b"ls"):
            with self.subTest(keys=keys):
                t = pty_driver.Terminal()
                self.addCleanup(t.close)
                os.write(t.master, keys)
                t.start_tool("abc")
                self.assertEqual(t.finish(), 0)
                # The terminal's own echo of the keys, then the screen.
                self.assertEqual(t.output, keys.replace(b"\n", b"\r\n") +
                                 vt.screen(*self.banner, b"Invalid IP address!"))
                self.assertEqual(termios.tcgetattr(t.slave), t.modes)
                self.assertEqual(t.pending_input(), keys)

    def test_dumb_terminal_gets_plain_lines(self):
        for term in ("dumb", ""):
            with self.subTest(term=term):
                t = pty_driver.Terminal()
                self.addCleanup(t.close)
                t.start_tool("/b", "abc", term=term)
                self.assertEqual(t.finish(), 0)
                self.assertEqual(t.output, b"Invalid IP address!\r\n")


class PipeTest(unittest.TestCase):

    def run_tool(self, *args, stdout):
        return subprocess.run(pty_driver.command(*args), stdin=subprocess.DEVNULL,
                              stdout=stdout, stderr=subprocess.PIPE, start_new_session=True,
                              timeout=10)

    def test_pipe_holds_the_number_alone(self):
        done = self.run_tool("192.168.0.1", stdout=subprocess.PIPE)
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"3232235521\n", b""))

    def test_a_pipeline_on_the_terminal_draws_the_same_stream(self):
        # tavrix -h | less: a pager beside the tool may save the terminal's modes at any moment;
        # the tool never changes them, so the screen is the same stream as without the pipe.
        for stdin_pipe, arguments in ((False, ["-h"]), (False, ["1.2.3.4"]), (True, ["-h"])):
            with self.subTest(stdin_pipe=stdin_pipe, arguments=arguments):
                if stdin_pipe:
                    run = pty_driver.run_in_terminal(["-h"], stdin="pipe")
                else:
                    run = pty_driver.run_in_terminal(arguments, stdout="pipe")
                self.assertEqual(run.status, 0, run)
                self.assertEqual(vt.QUERY.findall(run.terminal), [], run)
                self.assertEqual(run.modes_after, run.modes_before, run)
                self.assertTrue(run.terminal.startswith(vt.BEGIN_SCREEN + b"Tavrix, (c)"), run)
                self.assertTrue(run.terminal.endswith(vt.END_SCREEN), run)

    def test_pipe_whose_reader_has_gone(self):
        reader, writer = os.pipe()
        os.close(reader)
        try:
            done = self.run_tool("192.168.0.1", stdout=writer)
        finally:
            os.close(writer)
        # A failed write, not a death by SIGPIPE.
        self.assertEqual((done.returncode, done.stderr), (1, b""))


if __name__ == "__main__":
    pty_driver.TOOL, VERSION = os.path.abspath(sys.argv[1]), sys.argv[2]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=1)
