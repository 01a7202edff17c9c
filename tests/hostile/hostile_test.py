"""The built tool in hostile surroundings.

Usage: hostile_test.py TOOL [TestClass ...]"""

import os
import re
import resource
import subprocess
import sys
import tempfile
import termios
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
import pty_driver  # noqa: E402
import vt  # noqa: E402
import syscalls  # noqa: E402
from pty_driver import run_in_terminal, run_plain  # noqa: E402

NUMBER_LINE = b"3232235521\n"
BANNER_HINT = "Run Tavrix /? for help"


class ToolTest(unittest.TestCase):
    def assertEnded(self, run, status=0):
        """The run ended by itself with the status, never by a signal."""
        self.assertIsNone(pty_driver.signal_name(run.status), run)
        self.assertEqual(run.status, status, run)


class LostStandardOutput(ToolTest):
    """A number that cannot be delivered ends the run with status 1, never with a signal."""

    def test_output_that_cannot_take_the_number(self):
        for name, kwargs in [
            ("closed", dict(close_stdout=True)),
            ("/dev/full", dict(stdout=open("/dev/full", "wb"))),
            ("pipe without reader", dict(stdout=_pipe_without_reader())),
        ]:
            with self.subTest(stdout=name):
                try:
                    run = run_plain(["/b", "192.168.0.1"], **kwargs)
                finally:
                    if "stdout" in kwargs:
                        _close(kwargs["stdout"])
                self.assertEnded(run, 1)

    def test_nothing_to_write_is_no_failure(self):
        # Only a lost number counts: an invalid address writes nothing on standard output.
        for arguments in (["/b", "abc"], ["/b"], ["/?"]):
            with self.subTest(arguments=arguments):
                self.assertEnded(run_plain(arguments, close_stdout=True), 0)

    def test_closed_output_is_not_replaced_by_the_terminal(self):
        # With descriptor 1 free, a descriptor the tool opens itself must not receive the number.
        run = run_in_terminal(["192.168.0.1"], close_stdout=True)
        self.assertEnded(run, 1)
        self.assertIn(BANNER_HINT, vt.visible_text(run.terminal), run)
        self.assertNotIn(b"3232235521", run.terminal, run)


class LongField(ToolTest):
    """Fields of 120 000 digits convert exactly: leading zeros, exponents, based integers."""

    def test_long_fields(self):
        zeros = "0" * 120000
        nines = "9" * 120000
        for address, expected in [
            (zeros + "192.168.0.1", 3232235521),
            ("192.168.0." + zeros + "1", 3232235521),
            (zeros + "1e2.0.0.1", 1677721601),  # leading zeros are no significant digits
            ("-" + zeros + ".1.2.3", 66051),  # minus zero
            ("1e" + zeros + "2.0.0.1", 1677721601),  # exponent digits that stay below 9999
            ("1e-" + nines + ".2.3.4", 131844),  # exponent saturates, the field reads as 0
            ("1" + zeros + ".0.0.1", None),  # beyond the range
            (nines + ".0.0.1", None),
            ("&H" + zeros + "C0.168.0.1", 3232235521),  # leading zero digits of a based integer
        ]:
            with self.subTest(address=address[:12] + "..." + address[-12:]):
                run = run_plain(["/b", address])
                self.assertEnded(run, 0)
                line = b"" if expected is None else b"%d\n" % expected
                self.assertEqual(run.stdout, line, run)


class ManyArguments(ToolTest):
    def test_sixteen_thousand_arguments(self):
        others = ["/b" if i % 2 else "10.0.0.%d" % (i % 250) for i in range(15999)]
        run = run_plain(["192.168.0.1", *others])
        self.assertEnded(run, 0)
        self.assertEqual(run.stdout, NUMBER_LINE, run)
        print(f"16 000 arguments: {run.elapsed:.3f} s")

    def test_help_switch_after_sixty_thousand_arguments(self):
        others = ["/b" if i % 3 == 0 else "10.0.%d.1" % (i % 250) for i in range(60000)]
        run = run_in_terminal(["192.168.0.1", *others, "/?"], stdout="pipe")
        self.assertEnded(run, 0)
        self.assertEqual(run.stdout, b"", run)
        text = vt.visible_text(run.terminal)
        self.assertIn("USAGE:", text, run)
        self.assertIn("Display this help.", text, run)
        self.assertNotIn(BANNER_HINT, text, run)
        print(f"60 001 arguments and a help switch: {run.elapsed:.3f} s")

    def test_banner_switch_after_150_thousand_arguments(self):
        # Near Linux's limit for a command line; the last argument still counts.
        others = ["x"] * 149998
        run = run_in_terminal(["192.168.0.1", *others, "/b"], stdout="pipe")
        self.assertEnded(run, 0)
        self.assertEqual(run.stdout, NUMBER_LINE, run)
        self.assertNotIn(BANNER_HINT, vt.visible_text(run.terminal), run)
        print(f"150 000 arguments, the banner switch last: {run.elapsed:.3f} s")


class SilentTerminal(ToolTest):
    """A terminal that never answers anything costs nothing: the tool asks it nothing."""

    def test_no_answer(self):
        for arguments, expected in [
            (["192.168.0.1"], [BANNER_HINT, "3232235521"]),
            (["/?"], ["USAGE:", "Display this help."]),
            (["abc"], [BANNER_HINT, "Invalid IP address!"]),
        ]:
            with self.subTest(arguments=arguments):
                run = run_in_terminal(arguments)
                self.assertEnded(run, 0)
                self.assertLess(run.elapsed, 5.0, run)  # a bound on a hang
                text = vt.visible_text(run.terminal)
                for piece in expected:
                    self.assertIn(piece, text, run)

    def test_terminal_settings_survive(self):
        # The user's shell gets its terminal back as it gave it: echo and line editing included.
        run = run_in_terminal(["192.168.0.1"])
        self.assertEnded(run, 0)
        self.assertEqual(run.modes_after, run.modes_before)


class BackgroundJob(ToolTest):
    """A background job draws plain lines: its colours could land inside the foreground
    program's output. It is neither stopped nor held up."""

    def test_background_job(self):
        run = run_in_terminal(["192.168.0.1"], background=True)
        self.assertEnded(run, 0)
        self.assertLess(run.elapsed, 5.0, run)
        self.assertNotIn(b"\x1b", run.terminal, run)
        text = vt.visible_text(run.terminal)
        self.assertIn(BANNER_HINT, text, run)
        self.assertIn("3232235521", text, run)
        self.assertIn("job status 0", text, run)


class TerminalSizes(ToolTest):
    """A terminal of one cell, one that reports no size at all, one beyond 16-bit coordinates:
    the stream does not depend on the size."""

    def test_odd_sizes(self):
        for rows, columns in [(1, 1), (0, 0), (1, 80), (24, 1), (2, 3), (65535, 65535),
                              (40000, 80)]:
            for stdout in ("pipe", "terminal"):
                with self.subTest(size=(rows, columns), stdout=stdout):
                    run = run_in_terminal(["192.168.0.1"], rows=rows, columns=columns,
                                          stdout=stdout)
                    self.assertEnded(run, 0)
                    self.assertLess(run.elapsed, 5.0, run)
                    self.assertTrue(run.terminal.startswith(vt.BEGIN_SCREEN), run)
                    if stdout == "pipe":
                        self.assertEqual(run.stdout, NUMBER_LINE, run)
                    else:
                        self.assertIn(b"3232235521", run.terminal, run)


class EveryByte(ToolTest):
    """No byte of an argument reaches the terminal as a control."""

    def strays(self, arguments, stdout="terminal"):
        run = run_in_terminal(arguments, stdout=stdout)
        self.assertEnded(run, 0)
        return vt.stray_controls(run.terminal), run

    def allowed(self):
        """What the layer itself sends around an error message and around a number."""
        invalid, run = self.strays(["x"])
        self.assertIn("Invalid IP address!", vt.visible_text(run.terminal), run)
        number, run = self.strays(["1.2.3.4"])
        self.assertIn("16909060", vt.visible_text(run.terminal), run)
        self.assertNotIn(0x1B, invalid | number, run)
        return invalid | number

    def test_every_byte(self):
        allowed = self.allowed()
        # An argument is never shown: a one-byte address draws exactly what "x" draws (or, for
        # a lone quote, which opens an empty quoted argument, what no argument draws).
        expected = [run_in_terminal(arguments).terminal
                    for arguments in (["x"], [])]
        for value in range(1, 256):
            with self.subTest(value=value):
                if value != ord("-"):  # a lone hyphen reads the list: tests/list/list_test.py
                    run = run_in_terminal([bytes([value])])
                    self.assertEnded(run, 0)
                    self.assertIn(run.terminal, expected, run)
                strays, run = self.strays([b"/b", bytes([value]) + b".2.3.4"])
                self.assertLessEqual(strays, allowed, run)

    def test_all_bytes_together(self):
        every = bytes(range(1, 256))
        allowed = self.allowed()
        for arguments in ([every], [bytes([b]) for b in range(1, 256)],
                          [every + b".1.2.3", b"1.2.3.4"]):
            for stdout in ("terminal", "pipe"):
                with self.subTest(arguments=arguments[0][:4], count=len(arguments),
                                  stdout=stdout):
                    strays, run = self.strays(arguments, stdout=stdout)
                    self.assertLessEqual(strays, allowed, run)


class NoQueries(ToolTest):
    """No run asks the terminal anything, however much it draws."""

    def test_no_query(self):
        for arguments, rows, columns in [
            (["192.168.0.1"], 24, 80),
            (["/?"], 24, 80),
            (["/?"], 3, 10),  # the help screen wraps and scrolls many times
            (["abc"], 1, 1),
            (["/b", "192.168.0.1"], 24, 80),
        ]:
            with self.subTest(arguments=arguments, size=(rows, columns)):
                run = run_in_terminal(arguments, rows=rows, columns=columns)
                self.assertEnded(run, 0)
                self.assertEqual(vt.QUERY.findall(run.terminal), [], run)


@unittest.skipIf(os.environ.get("TAVRIX_SANITIZED"), "the sanitizers make calls of their own")
class SystemCalls(ToolTest):
    """The terminal path does only the work it needs: one write for each screen, each descriptor
    asked once whether it is a terminal, the terminal never read, waited on, opened or changed,
    the version record read from the file once."""

    CALL = re.compile(r"^(\w+)\((.*)\)\s+=\s+(-?\d+|\?)", re.M)

    def setUp(self):
        if not syscalls.works():
            self.skipTest("strace cannot trace here")
        self.work = tempfile.TemporaryDirectory()
        self.log = os.path.join(self.work.name, "calls")
        pty_driver.WRAPPER = ["strace", "-qq", "-e", "signal=none", "-o", self.log]

    def tearDown(self):
        pty_driver.WRAPPER = []
        self.work.cleanup()

    def calls(self):
        with open(self.log) as log:
            return [(m.group(1), m.group(2)) for m in self.CALL.finditer(log.read())]

    def count(self, calls, name, first_argument=None, containing=None):
        return sum(1 for call, arguments in calls
                   if call == name and
                   (first_argument is None or arguments.split(",")[0] == first_argument) and
                   (containing is None or containing in arguments))

    def test_on_a_terminal(self):
        for arguments, screens in [(["192.168.0.1"], 1), (["abc"], 1), (["/?"], 1)]:
            with self.subTest(arguments=arguments):
                run = run_in_terminal(arguments)
                self.assertEnded(run, 0)
                calls = self.calls()
                terminal_writes = self.count(calls, "write") + self.count(calls, "writev")
                # The number's digits go out with the screen; its line end alone.
                numbers = 1 if arguments == ["192.168.0.1"] else 0
                self.assertEqual(terminal_writes, screens + numbers, calls)
                self.assertEqual(syscalls.terminal_touches(calls), [], calls)
                self.assertLessEqual(self.count(calls, "openat", containing=pty_driver.TOOL), 1)
                for fd in ("0", "1", "2"):
                    self.assertLessEqual(self.count(calls, "ioctl", fd, "TCGETS"), 1, calls)
                self.assertEqual(self.count(calls, "ioctl", containing="TIOCGWINSZ"), 0, calls)

    def test_nothing_to_draw_asks_no_terminal(self):
        # With a controlling terminal, but neither output on it: no query, no opening of it.
        for arguments in (["/b", "1.2.3.4"], ["abc"], ["1.2.3.4"]):
            with self.subTest(arguments=arguments):
                run = run_in_terminal(arguments, stdout="pipe",
                                      stderr="null")
                self.assertEnded(run, 0)
                calls = self.calls()
                self.assertEqual(self.count(calls, "openat", containing='"/dev/tty"'), 0, calls)
                self.assertEqual(run.terminal, b"", run)
                probes = [c for c in calls if c[0] == "ioctl" and "TCGETS" not in c[1]]
                self.assertEqual(probes, [], calls)


@unittest.skipIf(os.environ.get("TAVRIX_SANITIZED"), "the sanitizers need more address space")
class MemoryExhaustion(ToolTest):
    """With too little memory for its command line, the tool ends with 255 and prints nothing."""

    def test_small_address_space_and_a_long_command_line(self):
        arguments = ["/b", "1.2.3.4"] + ["x" * 999] * 1800  # about 1.8 MB
        for mib in (3, 4, 8, 64):
            with self.subTest(address_space_mib=mib):
                def limit(size=mib << 20):
                    os.setsid()
                    resource.setrlimit(resource.RLIMIT_AS, (size, size))

                run = subprocess.run(pty_driver.command(*arguments), stdin=subprocess.DEVNULL,
                                     capture_output=True, preexec_fn=limit,
                                     timeout=pty_driver.RUN_TIMEOUT)
                # Below some limit the C library's own start-up fails before the tool runs (the
                # loader's message and 127, as with glibc 2.43 in 3 MiB): not the tool's to say.
                if run.returncode == 127 and b"error while loading shared libraries" in run.stderr:
                    continue
                self.assertEqual(run.stderr, b"", mib)
                if run.returncode == 255:
                    self.assertEqual(run.stdout, b"", mib)
                else:
                    self.assertEqual((run.returncode, run.stdout), (0, b"16909060\n"), mib)
        # The largest limit leaves room for a normal run.
        self.assertEqual(run.returncode, 0)


def _pipe_without_reader():
    read_end, write_end = os.pipe()
    os.close(read_end)
    return write_end


def _close(target):
    if isinstance(target, int):
        os.close(target)
    elif target not in (None, subprocess.PIPE):
        target.close()


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    pty_driver.TOOL = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
