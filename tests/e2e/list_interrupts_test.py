#!/usr/bin/python3
"""The list mode interrupted at a terminal, typed or fed from a long file, and
writing to a pipe that an event-loop parent left non-blocking and reads slowly.

Usage: list_interrupts_test.py TAVRIX VERSION
"""
import os
import select
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

HARNESS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness")
sys.path.insert(0, HARNESS)
import pty_driver  # noqa: E402
import vt  # noqa: E402

TOOL = ""
NUMBER = b"16909060"


class InterruptTest(unittest.TestCase):
    """An interrupt ends the list: what was converted is out, the terminal as it was, and the
    status that of the signal (130 for Ctrl+C, as a shell shows it)."""

    def terminal(self):
        t = pty_driver.Terminal()
        self.addCleanup(t.close)
        return t

    def start(self, t, *arguments, stdin="terminal"):
        # No core file for Ctrl+\.
        return t.start(["sh", "-c", 'ulimit -c 0; exec "$@"', "sh", TOOL, *arguments],
                       stdin=stdin)

    def test_an_interrupt_key_ends_a_typed_list(self):
        for arguments, key, number in ((("/b", "-"), b"\x03", signal.SIGINT),
                                       (("/b", "-"), b"\x1c", signal.SIGQUIT),
                                       (("-",), b"\x03", signal.SIGINT)):  # after the banner
            with self.subTest(arguments=arguments, key=key):
                t = self.terminal()
                self.start(t, *arguments)
                if arguments == ("-",):
                    t.read_until(vt.END_SCREEN)
                time.sleep(0.2)
                os.write(t.master, b"1.2.3.4\n")
                t.read_until(NUMBER)
                os.write(t.master, key)
                self.assertEqual(t.finish(timeout=5), -number)
                self.assertEqual(termios.tcgetattr(t.slave), t.modes)

    def test_ctrl_d_ends_a_typed_list_as_it_ends_cat(self):
        # At the start of a line, and after a partial line (which it hands over first).
        for arguments, keys, results in ((("-",), b"1.2.3.4\n\x04", [b"16909060"]),
                                         (("/b", "/r", "-"), b"1\n2\x04\x04",
                                          [b"0.0.0.1", b"0.0.0.2"])):
            with self.subTest(arguments=arguments, keys=keys):
                t = self.terminal()
                self.start(t, *arguments)
                time.sleep(0.2)
                os.write(t.master, keys)
                self.assertEqual(t.finish(timeout=5), 0)
                for result in results:
                    self.assertEqual(t.output.count(result + b"\r\n"), 1, t.output)
                self.assertEqual(termios.tcgetattr(t.slave), t.modes)

    def test_an_interrupt_ends_a_long_list_at_once_with_whole_lines(self):
        with tempfile.TemporaryFile() as lines:
            count = 2_000_000
            lines.write(b"1.2.3.4\n" * count)
            lines.seek(0)
            t = self.terminal()
            # The kernel discards the output not yet shown on an interrupt key, unless told not
            # to: told, so that the tool's own output can be seen whole.
            modes = termios.tcgetattr(t.slave)
            modes[3] |= termios.NOFLSH
            termios.tcsetattr(t.slave, termios.TCSANOW, modes)
            t.modes = modes
            process = self.start(t, "/b", "-", stdin=lines)
            t.read_until(NUMBER * 1, seconds=5)
            os.write(t.master, b"\x03")
            deadline = time.monotonic() + 10
            while process.poll() is None and time.monotonic() < deadline:
                if select.select([t.master], [], [], 0.05)[0]:
                    t.read_some()
            self.assertEqual(process.wait(timeout=1), -signal.SIGINT)
            t.read_for(0.1)
            output = t.output.replace(b"^C", b"", 1)  # the kernel's echo of the key
            written = output.count(NUMBER + b"\r\n")
            self.assertLess(written, count)
            self.assertEqual(output, (NUMBER + b"\r\n") * written)
            self.assertEqual(termios.tcgetattr(t.slave), t.modes)


class NonBlockingOutputTest(unittest.TestCase):
    def test_a_slow_non_blocking_pipe_gets_every_line(self):
        count = 200_000
        with tempfile.TemporaryFile() as lines:
            lines.write(b"1.2.3.4\n" * count)
            lines.seek(0)
            read_end, write_end = os.pipe()
            os.set_blocking(write_end, False)  # the parent's event loop left it so
            process = subprocess.Popen([TOOL, "/b", "-"], stdin=lines, stdout=write_end,
                                       stderr=subprocess.DEVNULL)
            os.close(write_end)
            got = bytearray()
            try:
                time.sleep(0.3)  # the reader is slow to start
                while chunk := os.read(read_end, 4096):
                    got += chunk
                    time.sleep(0.0002)
            finally:
                os.close(read_end)
            self.assertEqual(process.wait(timeout=20), 0)
        self.assertEqual(bytes(got), (NUMBER + b"\n") * count)


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv[1])
    pty_driver.TOOL = TOOL
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=1)
