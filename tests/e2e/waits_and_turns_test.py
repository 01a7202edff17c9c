#!/usr/bin/python3
"""The built tool while it waits and takes turns: keys typed during the wait, late answers, a
hang-up, pagers, other runs on the same terminal by another path, job control, a terminal whose
size is not the kernel's, and modes that would put the drawing elsewhere. Each case plays the
terminal itself on a pseudo-terminal, or runs on a tmux pane.

Usage: waits_and_turns_test.py TAVRIX VERSION
"""
import os
import shlex
import subprocess
import sys
import tempfile
import termios
import time
import unittest

HARNESS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness")
sys.path.insert(0, HARNESS)
import pty_driver  # noqa: E402
import tmux_driver  # noqa: E402
from tmux_driver import text  # noqa: E402
from vt import (ATTRIBUTES_ANSWER, INSERT_MODE, ORIGIN_MODE, QUERIES, RESET, SET,  # noqa: E402
                cursor_report, mode_report)

TOOL = ""
VERSION = ""
REPORT = cursor_report(3, 5)
MOVE_TO_REPORT = b"\x1b[3;5H"
SHIFT_F3 = cursor_report(1, 2)  # a key that looks like the terminal's report
INVALID = b"Invalid IP address!"


def tool(*args):
    return shlex.join([TOOL, *args])


class AnswersTest(unittest.TestCase):
    """One run on a terminal that the test plays."""

    def setUp(self):
        self.terminal = None

    def tearDown(self):
        if self.terminal:
            self.terminal.close()

    def fresh(self):
        """A terminal of 24 x 80 with nothing on it yet, in place of the case's last one."""
        if self.terminal:
            self.terminal.close()
        self.terminal = pty_driver.Terminal()
        return self.terminal

    def asked(self, *args, **options):
        """The tool with the arguments on a fresh terminal, once its queries have come."""
        t = self.fresh()
        t.start_tool(*args, **options)
        t.read_until(QUERIES)
        return t

    def test_keys_during_the_wait_are_given_back_in_order(self):
        t = self.asked("/b", "x")
        # Keys before the answers, and keys right behind them in the same write.
        os.write(t.master, b"ls -l" + REPORT + ATTRIBUTES_ANSWER + b" /tmp")
        self.assertEqual(t.finish(), 0)
        self.assertIn(MOVE_TO_REPORT, t.output)
        self.assertEqual(t.pending_input(), b"ls -l /tmp")
        self.assertEqual(termios.tcgetattr(t.slave), t.modes)

    def test_a_report_typed_during_a_slow_wait_and_late_attributes(self):
        # Shift+F3 sends ESC [ 1 ; 2 R: typed before the answer, it is a key, given back; the
        # terminal's report, then its device attributes 300 ms later, place the text.
        t = self.asked("/b", "x")
        os.write(t.master, SHIFT_F3)
        time.sleep(0.3)
        os.write(t.master, REPORT)
        time.sleep(0.3)
        os.write(t.master, ATTRIBUTES_ANSWER)
        self.assertEqual(t.finish(), 0)
        self.assertIn(MOVE_TO_REPORT + b"\x1b[0;37;40mInvalid", t.output)
        self.assertEqual(t.pending_input(), SHIFT_F3)  # no answer among it

    def test_a_hang_up_during_the_wait_ends_it(self):
        t = self.asked("/b", "x")
        t.close_window()
        _, usage = t.wait_with_usage()
        # No spin until the bound: a few milliseconds of processor time.
        self.assertLess(usage.ru_utime + usage.ru_stime, 0.2)

    def test_a_partial_line_typed_ahead_stays_editable(self):
        t = self.fresh()
        os.write(t.master, b"ab")
        t.start_tool("/b", "x")
        self.assertEqual(t.finish(), 0)
        os.write(t.master, b"\x7f\x7fcd\n")
        time.sleep(0.05)
        self.assertEqual(os.read(t.slave, 100), b"cd\n")
        self.assertEqual(termios.tcgetattr(t.slave), t.modes)

    def test_modes_that_another_program_set_during_the_wait_are_left(self):
        # A pager started in the same pipeline sets its own modes while the tool waits.
        t = self.asked("-h", stdout=subprocess.DEVNULL)
        pager = termios.tcgetattr(t.slave)
        pager[3] &= ~(termios.ICANON | termios.ECHO)
        pager[6][termios.VMIN], pager[6][termios.VTIME] = 1, 0
        termios.tcsetattr(t.slave, termios.TCSANOW, pager)
        os.write(t.master, REPORT + ATTRIBUTES_ANSWER)
        self.assertEqual(t.finish(), 0)
        self.assertEqual(termios.tcgetattr(t.slave), pager)

    def test_a_cursor_outside_the_screen_or_a_size_changed_gives_plain_lines(self):
        for case in ("outside", "resized"):
            with self.subTest(case=case):
                t = self.asked("/b", "x")
                if case == "resized":
                    pty_driver.set_size(t.slave, 30, 100)
                    os.write(t.master, REPORT + ATTRIBUTES_ANSWER)
                else:
                    os.write(t.master, cursor_report(40, 5) + ATTRIBUTES_ANSWER)
                self.assertEqual(t.finish(), 0)
                after = t.output.split(QUERIES, 1)[1]
                self.assertEqual(after, INVALID + b"\r\n")

    def test_origin_or_insert_mode_reported_set_gives_plain_lines(self):
        for report, plain in [
                (mode_report(ORIGIN_MODE, SET), True),
                (mode_report(INSERT_MODE, SET), True),
                (mode_report(ORIGIN_MODE, RESET) + mode_report(INSERT_MODE, RESET), False)]:
            with self.subTest(report=report):
                t = self.asked("/b", "x")
                os.write(t.master, report + REPORT + ATTRIBUTES_ANSWER)
                self.assertEqual(t.finish(), 0)
                after = t.output.split(QUERIES, 1)[1]
                if plain:
                    self.assertEqual(after, INVALID + b"\r\n")
                else:
                    self.assertIn(MOVE_TO_REPORT, after)
                self.assertEqual(t.pending_input(), b"")


class TurnsTest(unittest.TestCase):
    """Runs on one terminal take turns, whatever path each reaches it by."""

    def terminal(self):
        t = pty_driver.Terminal()
        self.addCleanup(t.close)
        return t

    def through_dev_tty(self, *args):
        return ["sh", "-c", 'exec "$@" >/dev/tty 2>/dev/tty', "sh", TOOL, *args]

    def two_runs(self, t, first, second):
        """A shell on the terminal starts the first command, and the second once told to."""
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        self.go = os.path.join(work.name, "go")
        script = (f"{first} & while [ ! -e {self.go} ]; do sleep 0.01; done; {second}; wait; "
                  "echo end")
        return t.start(["sh", "-c", script])

    def test_a_run_through_dev_tty_and_one_on_the_terminal_take_turns(self):
        t = self.terminal()
        self.two_runs(t, tool("/b", "x") + " >/dev/tty 2>/dev/tty", tool("/b", "y"))
        t.read_until(QUERIES)
        open(self.go, "w").close()
        t.read_for(0.3)
        self.assertEqual(t.output.count(QUERIES), 1, "the second run did not wait its turn")
        os.write(t.master, REPORT + ATTRIBUTES_ANSWER)
        t.read_until(QUERIES, count=2)
        os.write(t.master, cursor_report(4, 1) + ATTRIBUTES_ANSWER)
        t.read_until(b"end\r\n")
        self.assertEqual(t.finish(), 0)
        self.assertEqual(termios.tcgetattr(t.slave), t.modes)

    def test_a_silent_terminal_does_not_hold_up_another(self):
        a, b = self.terminal(), self.terminal()
        first = a.start(self.through_dev_tty("/b", "x"))
        a.read_until(QUERIES)
        b.start(self.through_dev_tty("/b", "y"))
        b.read_until(QUERIES)
        self.assertIsNone(first.poll(), "the other terminal's run waited for the silent one")

    def test_a_number_is_not_written_inside_another_runs_turn(self):
        t = self.terminal()
        self.two_runs(t, tool("/b", "x"), tool("/b", "1.2.3.4"))
        t.read_until(QUERIES)
        open(self.go, "w").close()
        t.read_for(0.3)
        self.assertNotIn(b"16909060", t.output)
        os.write(t.master, REPORT + ATTRIBUTES_ANSWER)
        t.read_until(b"end\r\n")
        self.assertEqual(t.finish(), 0)
        self.assertTrue(t.output.endswith(b"16909060\r\nend\r\n"), t.output)

    def test_ctrl_z_during_the_wait_stops_the_run_only_after_its_turn(self):
        # A shell with job control runs the tool; Ctrl+Z comes during the wait. The next run
        # must get its turn at once and be answered, not wait for a stopped run.
        t = self.terminal()
        script = (f"{tool('/b', 'x')}; {tool('/b', 'y')}; kill -CONT %1 2>/dev/null; wait; "
                  "echo end")
        t.start(["bash", "-m", "-c", script])
        t.read_until(QUERIES)
        os.write(t.master, b"\x1a")
        time.sleep(0.1)
        os.write(t.master, REPORT + ATTRIBUTES_ANSWER)
        t.read_until(QUERIES, count=2, seconds=1.5)
        os.write(t.master, cursor_report(5, 1) + ATTRIBUTES_ANSWER)
        t.read_until(b"end\r\n")
        self.assertEqual(t.finish(), 0)
        self.assertIn(b"\x1b[5;1H\x1b[0;37;40mInvalid", t.output)


class TmuxTest(unittest.TestCase):
    """On a real terminal, a tmux pane."""

    @classmethod
    def setUpClass(cls):
        cls.server = tmux_driver.Server("tavrix-waits")
        cls.addClassCleanup(cls.server.close)

    def line_the_shell_reads(self, ahead="", during="", after=("Enter",), each_way=None):
        """Runs the tool in a pane, over a slow link of each_way seconds each way if given;
        types ahead before it starts, during while it waits for the answers, after once it
        has ended. Returns the line that the shell's next read got, as the pane shows it."""
        with tempfile.TemporaryDirectory() as work:
            started, ended = os.path.join(work, "started"), os.path.join(work, "ended")
            script = (f"touch {started}; {'sleep 1; ' if ahead else ''}{tool('/b', 'x')}; "
                      f"touch {ended}; read line; printf 'got[%s]\\n' \"$line\"; sleep 600")
            script = tmux_driver.over_slow_link(script, each_way)
            with self.server.session(script, 60, 8) as name:
                deadline = time.monotonic() + 20

                def wait_for(done, what):
                    tmux_driver.wait_for(done, what, deadline)

                wait_for(lambda: os.path.exists(started), "the shell did not start")
                if ahead:
                    time.sleep(0.3)
                    self.server.send_keys(name, "-l", ahead)
                if during:
                    time.sleep(each_way / 2)
                    self.server.send_keys(name, "-l", during)
                wait_for(lambda: os.path.exists(ended), "the tool did not end")
                self.server.send_keys(name, *after)
                wait_for(lambda: any("got[" in row for row in self.server.rows(name)),
                         "the shell read nothing")
                rows = [r.rstrip() for r in self.server.rows(name)]
        return [r for r in rows if r.startswith("got[")][0]

    def test_keys_typed_during_the_wait_reach_the_shell(self):
        self.assertEqual(self.line_the_shell_reads(during="echo hello", each_way=0.3),
                         "got[echo hello]")

    def test_a_partial_line_typed_ahead_can_be_corrected(self):
        # "ab" typed ahead, then two backspaces and "cd": the shell reads "cd".
        self.assertEqual(self.line_the_shell_reads(
            ahead="ab", after=("BSpace", "BSpace", "c", "d", "Enter")), "got[cd]")

    def test_a_number_in_a_pipeline_is_never_drawn_over(self):
        script = ("s=$(stty -g); i=0; while [ $i -lt 100 ]; do " + tool("/b", "x") + " | " +
                  tool("/b", "1.2.3.4") + "; i=$((i+1)); done; "
                  "[ \"$(stty -g)\" = \"$s\" ] && echo same modes")
        pane = self.server.run(script, height=210, timeout=120)
        rows = text(pane)
        self.assertEqual(rows.count("16909060"), 100, rows)
        self.assertEqual(rows.count(INVALID.decode()), 100, rows)
        self.assertEqual(rows[-1], "same modes")


if __name__ == "__main__":
    TOOL, VERSION = os.path.abspath(sys.argv[1]), sys.argv[2]
    pty_driver.TOOL = TOOL
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=1)
