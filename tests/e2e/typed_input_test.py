#!/usr/bin/python3
"""Keys that the user types while the tool runs: typed ahead of its query or during the wait for
the terminal's answers, one key or pastes of many kilobytes, on a pseudo-terminal that the test
plays, on tmux panes and over a slow link. They reach the next reader whole, in order, without a
byte of the answers among them; an interrupt key drops what was typed before it, as the kernel
does; the list mode shows what is typed during the banner's wait; 8-bit answers count.

Usage: typed_input_test.py TAVRIX VERSION
"""
import os
import shlex
import sys
import tempfile
import termios
import time
import unittest

HARNESS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness")
sys.path.insert(0, HARNESS)
import pty_driver  # noqa: E402
import tmux_driver  # noqa: E402
from vt import ATTRIBUTES_ANSWER, QUERIES, cursor_report  # noqa: E402

TOOL = ""
REPORT = cursor_report(3, 5)
MOVE_TO_REPORT = b"\x1b[3;5H"
SIZES = (1, 1023, 1025, 4095, 4096, 10000)
# What a terminal's input queue takes back at most: the kernel keeps 4,096 bytes, one free.
QUEUE_ROOM = 4095


def paste(size):
    """size bytes of numbered lines, the last one cut short where the size ends."""
    lines = b"".join(b"echo step%05d\n" % i for i in range(size // 15 + 1))
    return lines[:size]


def given_back(keys):
    """What the input queue can take back of keys read during the wait: all of them when they
    fit, else up to the last line end that does."""
    if len(keys) <= QUEUE_ROOM:
        return keys
    return keys[:keys.rindex(b"\n", 0, QUEUE_ROOM) + 1]


def pending(t, expected, seconds=5):
    """What the next reader of the terminal gets: read without waiting for line ends until
    expected bytes have come, or until nothing more comes for a while."""
    modes = termios.tcgetattr(t.slave)
    quiet = termios.tcgetattr(t.slave)
    quiet[3] &= ~termios.ICANON
    quiet[6][termios.VMIN], quiet[6][termios.VTIME] = 0, 0
    termios.tcsetattr(t.slave, termios.TCSANOW, quiet)
    got = b""
    try:
        deadline = time.monotonic() + seconds
        idle = time.monotonic()
        while len(got) < expected and time.monotonic() < deadline:
            chunk = os.read(t.slave, 65536)
            if chunk:
                got += chunk
                idle = time.monotonic()
            elif time.monotonic() - idle > 0.2:
                break
            else:
                time.sleep(0.005)
    finally:
        termios.tcsetattr(t.slave, termios.TCSANOW, modes)
    return got


class PtyTest(unittest.TestCase):
    """On a terminal that the test plays: every size, typed ahead and during the wait."""

    def terminal(self):
        t = pty_driver.Terminal()
        self.addCleanup(t.close)
        return t

    def test_keys_typed_ahead_stay_whole_and_in_order(self):
        for size in SIZES:
            with self.subTest(size=size):
                t = self.terminal()
                keys = paste(size)
                os.write(t.master, keys)
                t.start_tool("/b", "x")
                self.assertEqual(t.finish(), 0)
                self.assertNotIn(QUERIES, t.output)  # not asked: plain lines
                self.assertEqual(pending(t, len(keys)), keys)
                self.assertEqual(termios.tcgetattr(t.slave), t.modes)

    def test_keys_typed_during_the_wait_come_back_in_order_without_answers(self):
        for size in SIZES:
            for behind in (b"", b" tail"):
                with self.subTest(size=size, behind=behind):
                    t = self.terminal()
                    t.start_tool("/b", "x")
                    t.read_until(QUERIES)
                    keys = paste(size)
                    os.write(t.master, keys + REPORT + ATTRIBUTES_ANSWER + behind)
                    self.assertEqual(t.finish(), 0)
                    self.assertIn(MOVE_TO_REPORT, t.output)
                    expected = given_back(keys + behind)
                    self.assertEqual(pending(t, len(expected)), expected)
                    self.assertEqual(termios.tcgetattr(t.slave), t.modes)

    def test_an_interrupt_key_during_the_wait_drops_what_was_typed_before_it(self):
        for key in (b"\x03", b"\x1c"):  # Ctrl+C, Ctrl+\
            with self.subTest(key=key):
                t = self.terminal()
                t.start_tool("/b", "x")
                t.read_until(QUERIES)
                os.write(t.master, b"echo typed-before")
                time.sleep(0.1)
                os.write(t.master, key)
                time.sleep(0.1)
                os.write(t.master, b"after" + REPORT + ATTRIBUTES_ANSWER)
                self.assertEqual(t.finish(), 0)  # the run goes on
                self.assertIn(MOVE_TO_REPORT, t.output)
                self.assertEqual(pending(t, 5), b"after")
                self.assertEqual(termios.tcgetattr(t.slave), t.modes)

    def test_8bit_answers_are_recognised(self):
        t = self.terminal()
        start = time.monotonic()
        t.start_tool("/b", "x")
        t.read_until(QUERIES)
        os.write(t.master, b"\x9b?6;2$y\x9b4;2$y\x9b3;5R\x9b?62;22c")
        self.assertEqual(t.finish(), 0)
        self.assertLess(time.monotonic() - start, 0.9)  # not the whole 1 s wait
        self.assertIn(MOVE_TO_REPORT, t.output)
        self.assertEqual(pending(t, 0, seconds=0.3), b"")

    def test_the_list_shows_lines_typed_during_the_banners_wait(self):
        t = self.terminal()
        t.start_tool("-")
        t.read_until(QUERIES)
        os.write(t.master, b"1.2.3.4\n" + REPORT + ATTRIBUTES_ANSWER)
        t.read_until(b"16909060")
        banner_end = t.output.rindex(b"Run Tavrix")
        self.assertIn(b"1.2.3.4", t.output[banner_end:t.output.rindex(b"16909060")])
        os.write(t.master, b"\x04")
        self.assertEqual(t.finish(), 0)
        self.assertEqual(termios.tcgetattr(t.slave), t.modes)


GIVE_BACK_SETTING = "/proc/sys/dev/tty/legacy_tiocsti"


@unittest.skipUnless(os.geteuid() == 0 and os.access(GIVE_BACK_SETTING, os.W_OK),
                     "turning the give-back off needs root")
class GiveBackForbiddenTest(unittest.TestCase):
    """With the give-back turned off for all but administrators (Linux 6.2 and later), a run
    that cannot give keys back never asks: plain lines, and every key stays in the kernel. Root
    without CAP_SYS_ADMIN, as in a container, is no administrator here."""

    @staticmethod
    def set_give_back(value):
        with open(GIVE_BACK_SETTING, "w") as f:
            f.write(value)

    def setUp(self):
        with open(GIVE_BACK_SETTING) as f:
            self.addCleanup(self.set_give_back, f.read().strip())
        self.set_give_back("0")

    def run_with(self, wrapper, keys=b""):
        """Runs the tool under wrapper and types keys once it would be waiting for answers."""
        t = pty_driver.Terminal()
        self.addCleanup(t.close)
        t.start([*wrapper, TOOL, "/b", "x"])
        if keys:
            time.sleep(0.3)
            os.write(t.master, keys)
        self.assertEqual(t.finish(), 0)
        return t

    def test_without_the_capability_the_run_writes_plain_lines_and_keeps_every_key(self):
        keys = b"echo typed-during\n"
        t = self.run_with(["setpriv", "--bounding-set", "-sys_admin", "--inh-caps", "-sys_admin",
                           "--"], keys)
        self.assertNotIn(QUERIES, t.output)
        self.assertEqual(pending(t, len(keys)), keys)
        self.assertEqual(termios.tcgetattr(t.slave), t.modes)

    def test_an_administrator_still_asks(self):
        self.assertIn(QUERIES, self.run_with([]).output)


class TmuxTest(unittest.TestCase):
    """On tmux panes, locally and over a slow link: a real terminal's pastes."""

    @classmethod
    def setUpClass(cls):
        cls.server = tmux_driver.Server("tavrix-typed")
        cls.addClassCleanup(cls.server.close)

    def what_the_next_reader_gets(self, runs, keys, when, each_way=None):
        """Runs the commands in a pane, over a slow link of each_way seconds each way if given,
        and pastes keys: ahead (while a sleep runs before them) or during (as they start, so
        that over the link the paste arrives during the first run's wait). Returns what a reader
        started after them got."""
        with tempfile.TemporaryDirectory() as work:
            started, ended, out = (os.path.join(work, n) for n in ("started", "ended", "out"))
            script = (f"touch {started}; {'sleep 0.8; ' if when == 'ahead' else ''}{runs}; "
                      f"touch {ended}; head -c {len(keys)} > {out}; sleep 600")
            script = tmux_driver.over_slow_link(script, each_way)
            keys_file = os.path.join(work, "keys")
            with open(keys_file, "wb") as f:
                f.write(keys)
            with self.server.session(script, 80, 10) as name:
                deadline = time.monotonic() + 20

                def wait_for(done, what):
                    tmux_driver.wait_for(done, what, deadline)

                wait_for(lambda: os.path.exists(started), "the shell did not start")
                time.sleep(0.3 if when == "ahead" else 0.15)
                self.server.tmux("load-buffer", "-b", name, keys_file)
                self.server.tmux("paste-buffer", "-d", "-b", name, "-t", name)
                wait_for(lambda: os.path.exists(ended), "the runs did not end")
                wait_for(lambda: os.path.exists(out) and os.path.getsize(out) >= len(keys),
                         "the reader did not get every key")
                time.sleep(0.1)
                with open(out, "rb") as f:
                    return f.read()

    def test_a_paste_during_many_runs_reaches_the_shell_in_order(self):
        # The field's case: a paste of commands while a loop runs the tool many times.
        keys = paste(2500)[:2500 - 2500 % 15]
        runs = ("i=0; while [ $i -lt 200 ]; do " + shlex.join([TOOL, "10.0.0.1"]) +
                " >/dev/null; i=$((i+1)); done")
        self.assertEqual(self.what_the_next_reader_gets(runs, keys, "during"), keys)

    def test_pastes_ahead_and_during_the_wait_over_a_slow_link(self):
        for size, when in ((10000, "ahead"), (1025, "during"), (4095, "during")):
            with self.subTest(size=size, when=when):
                keys = paste(size)[:size - size % 15]
                got = self.what_the_next_reader_gets(shlex.join([TOOL, "/b", "x"]), keys, when,
                                                     each_way=0.25)
                self.assertEqual(got, keys)


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv[1])
    pty_driver.TOOL = TOOL
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=1)
