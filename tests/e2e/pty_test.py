#!/usr/bin/python3
"""The built tool against a terminal that the test plays itself (a pseudo-terminal whose master
side answers the cursor query, or does not), and against pipes with no terminal at all.

Usage: pty_test.py TAVRIX VERSION
"""
import os
import re
import subprocess
import sys
import termios
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
import pty_driver  # noqa: E402
from vt import ATTRIBUTES_ANSWER, ATTRIBUTES_QUERY, CURSOR_QUERY, cursor_report  # noqa: E402

VERSION = ""


class CursorQueryTest(unittest.TestCase):

    def setUp(self):
        self.terminal = None

    def tearDown(self):
        if self.terminal:
            self.terminal.close()

    def start(self, *args, term="xterm"):
        """The tool with the arguments on a terminal of 24 x 80."""
        self.start_later_terminal().start_tool(*args, term=term)
        return self.terminal

    def test_answer_places_the_text_and_modes_come_back(self):
        t = self.start("1.2.3.4")
        t.read_until(CURSOR_QUERY)
        # Just for the query: no echo, no line input.
        lflag = termios.tcgetattr(t.slave)[3]
        self.assertEqual(lflag & (termios.ICANON | termios.ECHO), 0)
        os.write(t.master, cursor_report(3, 5) + ATTRIBUTES_ANSWER)
        self.assertEqual(t.finish(), 0)
        after = t.output.split(CURSOR_QUERY, 1)[1]
        # Both queries in one write; then, with the user's attributes saved, row 3, column 5
        # counted from 1, light grey on black.
        self.assertTrue(
            after.startswith(ATTRIBUTES_QUERY + b"\x1b7\x1b[3;5H\x1b[0;37;40mTavrix"), after)
        self.assertNotIn(b"3;5R", after)  # the answer was not echoed
        self.assertEqual(after.count(CURSOR_QUERY), 0)  # asked once
        self.assertTrue(after.endswith(b"16909060\r\n"), after)
        self.assertEqual(termios.tcgetattr(t.slave), t.modes)

    def test_no_answer_gives_plain_lines_and_interrupts_do_not_end_the_tool(self):
        t = self.start("1.2.3.4")
        t.read_until(CURSOR_QUERY)
        os.write(t.master, b"\x03\x1c")  # Ctrl+C and Ctrl+\ while the tool waits
        self.assertEqual(t.finish(), 0)
        after = t.output.split(CURSOR_QUERY + ATTRIBUTES_QUERY, 1)[1]
        self.assertRegex(after, rb"^[^\x1b\r\n]+ - [^\x1b\r\n]+\r\n" +
                         re.escape(f"Tavrix.exe converter version {VERSION}\r\n"
                                   "Run Tavrix /? for help\r\n16909060\r\n".encode()) + b"$")
        self.assertEqual(termios.tcgetattr(t.slave), t.modes)

    def test_signal_during_the_wait_leaves_the_modes_as_they_were(self):
        t = self.start("1.2.3.4")
        t.read_until(CURSOR_QUERY)
        t.process.terminate()
        self.assertEqual(t.finish(), -15)  # held back until the modes are restored, then taken
        self.assertEqual(termios.tcgetattr(t.slave), t.modes)

    def test_a_terminal_stopped_with_ctrl_s_holds_no_signal(self):
        # Output stopped: the queries cannot be written. The wait for them ends at its bound,
        # and from then on a signal ends the tool at once, its modes left as they were.
        t = self.start_later_terminal()
        termios.tcflow(t.slave, termios.TCOOFF)
        t.start_tool("1.2.3.4")
        try:
            time.sleep(1.5)
            t.process.terminate()
            self.assertEqual(t.process.wait(timeout=5), -15)
        finally:
            termios.tcflow(t.slave, termios.TCOON)
        self.assertEqual(termios.tcgetattr(t.slave), t.modes)

    def test_keys_typed_ahead_are_left_for_the_shell(self):
        os.write(self.start_later(), b"echo next\n")
        t = self.terminal
        t.start_tool("1.2.3.4")
        self.assertEqual(t.finish(), 0)
        # Not asked: the answer would be read with the keys.
        self.assertNotIn(CURSOR_QUERY, t.output)
        self.assertTrue(t.output.endswith(b"16909060\r\n"), t.output)
        self.assertEqual(os.read(t.slave, 100), b"echo next\n")

    def test_a_partial_line_typed_ahead_is_left_for_the_shell(self):
        # Keys typed without Enter: in canonical mode they count as nothing pending yet.
        os.write(self.start_later(), b"ls")
        t = self.terminal
        t.start_tool("/b", "x")
        self.assertEqual(t.finish(), 0)
        self.assertNotIn(CURSOR_QUERY, t.output)
        self.assertTrue(t.output.endswith(b"Invalid IP address!\r\n"), t.output)
        self.assertEqual(termios.tcgetattr(t.slave), t.modes)
        self.assertEqual(t.pending_input(), b"ls")

    def test_a_terminal_that_answers_all_but_the_cursor_query(self):
        # Its answer to the device attributes says at once that no cursor report will come.
        t = self.start("/b", "x")
        t.read_until(CURSOR_QUERY + ATTRIBUTES_QUERY)
        asked = time.monotonic()
        os.write(t.master, ATTRIBUTES_ANSWER)
        self.assertEqual(t.finish(), 0)
        waited = time.monotonic() - asked
        self.assertTrue(t.output.endswith(ATTRIBUTES_QUERY + b"Invalid IP address!\r\n"),
                        t.output)
        self.assertLess(waited, 0.8)  # far below the wait for a silent terminal
        self.assertEqual(termios.tcgetattr(t.slave), t.modes)

    def test_cursor_in_the_last_column_takes_the_deferred_wrap(self):
        t = self.start("/b", "abc")
        t.read_until(CURSOR_QUERY)
        os.write(t.master, cursor_report(3, 80) + ATTRIBUTES_ANSWER)
        self.assertEqual(t.finish(), 0)
        after = t.output.split(CURSOR_QUERY + ATTRIBUTES_QUERY, 1)[1]
        # The earlier output's last cell is kept: the text starts on the next row.
        self.assertRegex(after, rb"^\x1b7\r*\n\x1b\[4;1H\x1b\[0;37;40mInvalid IP address!")

    def start_later(self):
        """A terminal with no tool on it yet; returns its master side."""
        return self.start_later_terminal().master

    def start_later_terminal(self):
        self.terminal = pty_driver.Terminal()
        return self.terminal

    def test_dumb_terminal_is_not_asked(self):
        t = self.start("/b", "abc", term="dumb")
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

    def test_a_pipeline_on_the_terminal_is_never_asked(self):
        # tavrix -h | less: a pager beside the tool may save the terminal's modes at any moment
        # and put them back when it quits, so the tool never makes them quiet, with its output
        # or its input a pipe, and writes its screens as plain lines.
        for stdin_pipe, arguments in ((False, ["-h"]), (False, ["1.2.3.4"]), (True, ["-h"])):
            with self.subTest(stdin_pipe=stdin_pipe, arguments=arguments):
                if stdin_pipe:
                    run = pty_driver.run_in_terminal(["-h"], stdin="pipe",
                                                     reply=pty_driver.answer_at(3, 1))
                else:
                    run = pty_driver.run_in_terminal(arguments, stdout="pipe",
                                                     reply=pty_driver.answer_at(3, 1))
                self.assertEqual(run.status, 0, run)
                self.assertNotIn(CURSOR_QUERY, run.terminal, run)
                self.assertEqual(run.modes_after, run.modes_before, run)
                self.assertIn(b"Tavrix, (c)", run.terminal, run)
                self.assertNotIn(b"\x1b", run.terminal, run)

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
