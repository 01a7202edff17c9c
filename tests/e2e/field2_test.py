#!/usr/bin/python3
"""The built tool in the field, second round: keys typed during the wait, late answers, a
hang-up, pagers, other runs on the same terminal by another path, job control, a terminal whose
size is not the kernel's, and modes that would put the drawing elsewhere. Each case plays the
terminal itself on a pseudo-terminal, or runs on a tmux pane.

Usage: field2_test.py TAVRIX VERSION
"""
import fcntl
import os
import select
import shlex
import struct
import subprocess
import sys
import termios
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_test  # noqa: E402
from tmux_test import run, text, tmux  # noqa: E402

RELAY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "relay.py")
QUERIES_END = b"\x1b[6n\x1b[c"
REPORT = b"\x1b[3;5R"
ATTRIBUTES = b"\x1b[?1;2c"
INVALID = b"Invalid IP address!"
MOVE_TO_REPORT = b"\x1b[3;5H"


def tool(*args):
    return " ".join(shlex.quote(a) for a in (tmux_test.TOOL, *args))


class Pty:
    """A pseudo-terminal of 24 x 80 played by the test; the programs started on it have it as
    their controlling terminal."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        self.modes = termios.tcgetattr(self.slave)
        self.output = b""
        self.processes = []

    def start(self, command, stdout=None):
        process = subprocess.Popen(
            command, stdin=self.slave, stdout=self.slave if stdout is None else stdout,
            stderr=self.slave, start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0),
            env=dict(os.environ, TERM="xterm"))
        self.processes.append(process)
        return process

    def read_until(self, marker, count=1, seconds=10):
        deadline = time.monotonic() + seconds
        while self.output.count(marker) < count:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.master], [], [], left)[0]:
                raise AssertionError(f"no {marker!r} in {self.output!r}")
            self.output += os.read(self.master, 4096)
        return self.output

    def read_for(self, seconds):
        deadline = time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            if select.select([self.master], [], [], left)[0]:
                self.output += os.read(self.master, 4096)

    def finish(self, process):
        status = process.wait(timeout=10)
        self.read_for(0.05)
        return status

    def pending_input(self):
        """What the next reader of the terminal gets, read without waiting for a line."""
        now = termios.tcgetattr(self.slave)
        raw = termios.tcgetattr(self.slave)
        raw[3] &= ~termios.ICANON
        raw[6][termios.VMIN], raw[6][termios.VTIME] = 0, 0
        termios.tcsetattr(self.slave, termios.TCSANOW, raw)
        got = b""
        while chunk := os.read(self.slave, 100):
            got += chunk
        termios.tcsetattr(self.slave, termios.TCSANOW, now)
        return got

    def close(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait()
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass



class AnswersTest(unittest.TestCase):
    """One run on a terminal that the test plays."""

    def setUp(self):
        self.pty = Pty()

    def tearDown(self):
        self.pty.close()

    def test_keys_during_the_wait_are_given_back_in_order(self):
        t = self.pty
        p = t.start([tmux_test.TOOL, "/b", "x"])
        t.read_until(QUERIES_END)
        # Keys before the answers, and keys right behind them in the same write.
        os.write(t.master, b"ls -l" + REPORT + ATTRIBUTES + b" /tmp")
        self.assertEqual(t.finish(p), 0)
        self.assertIn(MOVE_TO_REPORT, t.output)
        self.assertEqual(t.pending_input(), b"ls -l /tmp")
        self.assertEqual(termios.tcgetattr(t.slave), t.modes)

    def test_a_report_typed_during_a_slow_wait_and_late_attributes(self):
        # Shift+F3 sends ESC [ 1 ; 2 R: typed before the answer, it is a key, given back; the
        # terminal's report, then its device attributes 300 ms later, place the text.
        t = self.pty
        p = t.start([tmux_test.TOOL, "/b", "x"])
        t.read_until(QUERIES_END)
        os.write(t.master, b"\x1b[1;2R")
        time.sleep(0.3)
        os.write(t.master, REPORT)
        time.sleep(0.3)
        os.write(t.master, ATTRIBUTES)
        self.assertEqual(t.finish(p), 0)
        self.assertIn(MOVE_TO_REPORT + b"\x1b[0;37;40mInvalid", t.output)
        self.assertEqual(t.pending_input(), b"\x1b[1;2R")  # no answer among it

    def test_a_hang_up_during_the_wait_ends_it(self):
        t = self.pty
        p = t.start([tmux_test.TOOL, "/b", "x"])
        t.read_until(QUERIES_END)
        os.close(t.master)
        _, status, usage = os.wait4(p.pid, 0)
        p.returncode = status
        # No spin until the bound: a few milliseconds of processor time.
        self.assertLess(usage.ru_utime + usage.ru_stime, 0.2)

    def test_a_partial_line_typed_ahead_stays_editable(self):
        t = self.pty
        os.write(t.master, b"ab")
        p = t.start([tmux_test.TOOL, "/b", "x"])
        self.assertEqual(t.finish(p), 0)
        os.write(t.master, b"\x7f\x7fcd\n")
        time.sleep(0.05)
        self.assertEqual(os.read(t.slave, 100), b"cd\n")
        self.assertEqual(termios.tcgetattr(t.slave), t.modes)

    def test_modes_that_another_program_set_during_the_wait_are_left(self):
        # A pager started in the same pipeline sets its own modes while the tool waits.
        t = self.pty
        p = t.start([tmux_test.TOOL, "-h"], stdout=subprocess.DEVNULL)
        t.read_until(QUERIES_END)
        pager = termios.tcgetattr(t.slave)
        pager[3] &= ~(termios.ICANON | termios.ECHO)
        pager[6][termios.VMIN], pager[6][termios.VTIME] = 1, 0
        termios.tcsetattr(t.slave, termios.TCSANOW, pager)
        os.write(t.master, REPORT + ATTRIBUTES)
        self.assertEqual(t.finish(p), 0)
        self.assertEqual(termios.tcgetattr(t.slave), pager)

    def test_a_cursor_outside_the_screen_or_a_size_changed_gives_plain_lines(self):
        for case in ("outside", "resized"):
            with self.subTest(case=case):
                t = self.pty = Pty()
                p = t.start([tmux_test.TOOL, "/b", "x"])
                t.read_until(QUERIES_END)
                if case == "resized":
                    fcntl.ioctl(t.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
                    os.write(t.master, REPORT + ATTRIBUTES)
                else:
                    os.write(t.master, b"\x1b[40;5R" + ATTRIBUTES)
                self.assertEqual(t.finish(p), 0)
                after = t.output.split(QUERIES_END, 1)[1]
                self.assertEqual(after, INVALID + b"\r\n")
                t.close()

    def test_origin_or_insert_mode_reported_set_gives_plain_lines(self):
        for report, plain in [(b"\x1b[?6;1$y", True), (b"\x1b[4;1$y", True),
                              (b"\x1b[?6;2$y\x1b[4;2$y", False)]:
            with self.subTest(report=report):
                t = self.pty = Pty()
                p = t.start([tmux_test.TOOL, "/b", "x"])
                t.read_until(QUERIES_END)
                os.write(t.master, report + REPORT + ATTRIBUTES)
                self.assertEqual(t.finish(p), 0)
                after = t.output.split(QUERIES_END, 1)[1]
                if plain:
                    self.assertEqual(after, INVALID + b"\r\n")
                else:
                    self.assertIn(MOVE_TO_REPORT, after)
                self.assertEqual(t.pending_input(), b"")
                t.close()


class TurnsTest(unittest.TestCase):
    """Runs on one terminal take turns, whatever path each reaches it by."""

    def setUp(self):
        self.ptys = []

    def tearDown(self):
        for t in self.ptys:
            t.close()

    def pty(self):
        self.ptys.append(Pty())
        return self.ptys[-1]

    def through_dev_tty(self, *args):
        return ["sh", "-c", 'exec "$@" >/dev/tty 2>/dev/tty', "sh", tmux_test.TOOL, *args]

    def two_runs(self, first, second):
        """A shell on the terminal starts the first command, and the second once told to."""
        self.work = tempfile.TemporaryDirectory()
        self.addCleanup(self.work.cleanup)
        self.go = os.path.join(self.work.name, "go")
        script = (f"{first} & while [ ! -e {self.go} ]; do sleep 0.01; done; {second}; wait; "
                  "echo end")
        return self.ptys[-1].start(["sh", "-c", script])

    def test_a_run_through_dev_tty_and_one_on_the_terminal_take_turns(self):
        t = self.pty()
        shell = self.two_runs(tool("/b", "x") + " >/dev/tty 2>/dev/tty", tool("/b", "y"))
        t.read_until(QUERIES_END)
        open(self.go, "w").close()
        t.read_for(0.3)
        self.assertEqual(t.output.count(QUERIES_END), 1, "the second run did not wait its turn")
        os.write(t.master, REPORT + ATTRIBUTES)
        t.read_until(QUERIES_END, count=2)
        os.write(t.master, b"\x1b[4;1R" + ATTRIBUTES)
        t.read_until(b"end\r\n")
        self.assertEqual(t.finish(shell), 0)
        self.assertEqual(termios.tcgetattr(t.slave), t.modes)

    def test_a_silent_terminal_does_not_hold_up_another(self):
        a, b = self.pty(), self.pty()
        first = a.start(self.through_dev_tty("/b", "x"))
        a.read_until(QUERIES_END)
        b.start(self.through_dev_tty("/b", "y"))
        b.read_until(QUERIES_END)
        self.assertIsNone(first.poll(), "the other terminal's run waited for the silent one")

    def test_a_number_is_not_written_inside_another_runs_turn(self):
        t = self.pty()
        shell = self.two_runs(tool("/b", "x"), tool("/b", "1.2.3.4"))
        t.read_until(QUERIES_END)
        open(self.go, "w").close()
        t.read_for(0.3)
        self.assertNotIn(b"16909060", t.output)
        os.write(t.master, REPORT + ATTRIBUTES)
        t.read_until(b"end\r\n")
        self.assertEqual(t.finish(shell), 0)
        self.assertTrue(t.output.endswith(b"16909060\r\nend\r\n"), t.output)

    def test_ctrl_z_during_the_wait_stops_the_run_only_after_its_turn(self):
        # A shell with job control runs the tool; Ctrl+Z comes during the wait. The next run
        # must get its turn at once and be answered, not wait for a stopped run.
        t = self.pty()
        script = (f"{tool('/b', 'x')}; {tool('/b', 'y')}; kill -CONT %1 2>/dev/null; wait; "
                  "echo end")
        shell = t.start(["bash", "-m", "-c", script])
        t.read_until(QUERIES_END)
        os.write(t.master, b"\x1a")
        time.sleep(0.1)
        os.write(t.master, REPORT + ATTRIBUTES)
        t.read_until(QUERIES_END, count=2, seconds=1.5)
        os.write(t.master, b"\x1b[5;1R" + ATTRIBUTES)
        t.read_until(b"end\r\n")
        self.assertEqual(t.finish(shell), 0)
        self.assertIn(b"\x1b[5;1H\x1b[0;37;40mInvalid", t.output)


class TmuxTest(unittest.TestCase):
    """On a real terminal, a tmux pane."""

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["tmux", "-L", tmux_test.SOCKET, "kill-server"], capture_output=True)

    def shell_session(self, script, markers):
        name = f"s{time.monotonic_ns()}"
        tmux("new-session", "-d", "-s", name, "-x", "60", "-y", "8", "sh -c " + shlex.quote(script))
        return name

    def wait_for(self, path, deadline):
        while not os.path.exists(path):
            self.assertLess(time.monotonic(), deadline, f"no {path}")
            time.sleep(0.01)

    def read_line_after(self, keys_during, keys_after, each_way):
        """Runs the tool over a slow link, typing keys_during while it waits for the answer and
        keys_after once it has ended; returns what the shell's next read got."""
        with tempfile.TemporaryDirectory() as work:
            started, ended = os.path.join(work, "started"), os.path.join(work, "ended")
            inner = (f"touch {started}; {tool('/b', 'x')}; touch {ended}; read line; "
                     "printf 'got[%s]\\n' \"$line\"; sleep 600")
            name = f"s{time.monotonic_ns()}"
            tmux("new-session", "-d", "-s", name, "-x", "60", "-y", "8",
                 f"/usr/bin/python3 {shlex.quote(RELAY)} {each_way} sh -c {shlex.quote(inner)}")
            try:
                deadline = time.monotonic() + 20
                self.wait_for(started, deadline)
                if keys_during:
                    time.sleep(each_way / 2)
                    tmux("send-keys", "-t", name, "-l", keys_during)
                self.wait_for(ended, deadline)
                for key in keys_after:
                    tmux("send-keys", "-t", name, *key)
                while "got[" not in tmux("capture-pane", "-p", "-t", name):
                    self.assertLess(time.monotonic(), deadline, "the shell read nothing")
                    time.sleep(0.02)
                rows = [r.rstrip() for r in tmux("capture-pane", "-p", "-t", name).split("\n")]
            finally:
                tmux("kill-session", "-t", name)
        return [r for r in rows if r.startswith("got[")][0]

    def test_keys_typed_during_the_wait_reach_the_shell(self):
        self.assertEqual(self.read_line_after("echo hello", [("Enter",)], 0.3),
                         "got[echo hello]")

    def test_a_partial_line_typed_ahead_can_be_corrected(self):
        # "ab" typed ahead, then two backspaces and "cd": the shell reads "cd".
        with tempfile.TemporaryDirectory() as work:
            ended = os.path.join(work, "ended")
            script = (f"sleep 1; {tool('/b', 'x')}; touch {ended}; read line; "
                      "printf 'got[%s]\\n' \"$line\"; sleep 600")
            name = "partial"
            tmux("new-session", "-d", "-s", name, "-x", "60", "-y", "6", "sh -c " +
                 shlex.quote(script))
            try:
                time.sleep(0.3)
                tmux("send-keys", "-t", name, "-l", "ab")
                deadline = time.monotonic() + 20
                self.wait_for(ended, deadline)
                tmux("send-keys", "-t", name, "BSpace", "BSpace", "c", "d", "Enter")
                while "got[" not in tmux("capture-pane", "-p", "-t", name):
                    self.assertLess(time.monotonic(), deadline, "the shell read nothing")
                    time.sleep(0.02)
                rows = [r.rstrip() for r in tmux("capture-pane", "-p", "-t", name).split("\n")]
            finally:
                tmux("kill-session", "-t", name)
        self.assertIn("got[cd]", rows)

    def test_a_number_in_a_pipeline_is_never_drawn_over(self):
        script = ("s=$(stty -g); i=0; while [ $i -lt 100 ]; do " + tool("/b", "x") + " | " +
                  tool("/b", "1.2.3.4") + "; i=$((i+1)); done; "
                  "[ \"$(stty -g)\" = \"$s\" ] && echo same modes")
        pane = run(script, height=210, timeout=120)
        rows = text(pane)
        self.assertEqual(rows.count("16909060"), 100, rows)
        self.assertEqual(rows.count(INVALID.decode()), 100, rows)
        self.assertEqual(rows[-1], "same modes")


if __name__ == "__main__":
    tmux_test.TOOL, tmux_test.VERSION = os.path.abspath(sys.argv[1]), sys.argv[2]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=1)
