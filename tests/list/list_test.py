#!/usr/bin/python3
"""The built tool's list mode, `tavrix /b -`, on real pipes and files.

Usage: list_test.py TOOL [CASE ...]   (CASE: a test class below, or none for all)

Every run is bounded by a timeout, a bound on a hang and never a speed goal. Under the sanitizers
(TAVRIX_SANITIZED set) the memory bounds are not checked: the sanitizers' shadow memory is theirs.
"""
import os
import random
import select
import signal
import subprocess
import sys
import threading
import time
import unittest

TOOL = None
TIMEOUT = 60.0  # seconds
LONGEST_LINE = 1 << 20  # the documented limit, in bytes without the line end


def spawn(stdin, stdout, *arguments):
    """Starts `tavrix /b - ARGUMENTS` in a session of its own (no terminal), stderr discarded."""
    return subprocess.Popen([TOOL, "/b", "-", *arguments], stdin=stdin, stdout=stdout,
                            stderr=subprocess.DEVNULL, start_new_session=True)


def spawn_on_pipes():
    """Starts the list on two pipes of its own; gives the process, the writing end of its
    standard input and the reading end of its standard output."""
    in_read, in_write = os.pipe()
    out_read, out_write = os.pipe()
    process = spawn(in_read, out_write)
    os.close(in_read)
    os.close(out_write)
    return process, in_write, out_read


def wait(process):
    """The exit status, or minus the signal number that ended the tool."""
    try:
        return process.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise AssertionError("the tool did not end in time")


def read_line(fd, timeout=TIMEOUT):
    """One line from the descriptor, waiting at most the timeout for it."""
    line = b""
    deadline = time.monotonic() + timeout
    while not line.endswith(b"\n"):
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            raise AssertionError(f"no answer line in time; got {line!r}")
        byte = os.read(fd, 1)
        if not byte:
            raise AssertionError(f"the output ended; got {line!r}")
        line += byte
    return line


class Interactive(unittest.TestCase):
    """A program that writes one line into a pipe and waits gets its answer at once."""

    def test_each_line_is_answered_while_standard_input_stays_open(self):
        process, in_write, out_read = spawn_on_pipes()
        try:
            for line, answer in [(b"192.168.0.1\n", b"3232235521\n"), (b"abc\n", b"\n"),
                                 (b"1.2.3.4\r\n", b"16909060\n")]:
                os.write(in_write, line)
                self.assertEqual(read_line(out_read), answer)
            # A line cut in two writes is answered once whole.
            os.write(in_write, b"10.0.")
            time.sleep(0.05)
            os.write(in_write, b"0.1\n")
            self.assertEqual(read_line(out_read), b"167772161\n")
            os.close(in_write)
            self.assertEqual(wait(process), 0)
            self.assertEqual(os.read(out_read, 100), b"")
        finally:
            if process.returncode is None:
                process.kill()
                process.wait()
            os.close(out_read)


class Failures(unittest.TestCase):
    """A closed reader ends the run with status 1 at once, never through SIGPIPE, without reading
    on; a failed read with status 1 after what was converted."""

    def test_closed_reader_ends_with_status_one_without_reading_on(self):
        in_read, in_write = os.pipe()
        out_read, out_write = os.pipe()
        os.close(out_read)
        process = spawn(in_read, out_write)
        os.close(in_read)
        os.close(out_write)
        # Standard input stays open with more lines waiting: a tool that read on would wait.
        os.write(in_write, b"1.2.3.4\n")
        self.assertEqual(wait(process), 1)
        os.close(in_write)

    def test_closed_reader_with_sigpipe_at_its_default(self):
        # The tool ignores SIGPIPE itself, whatever its parent left it.
        out_read, out_write = os.pipe()
        os.close(out_read)
        process = subprocess.Popen([TOOL, "/b", "-"], stdin=subprocess.PIPE, stdout=out_write,
                                   stderr=subprocess.DEVNULL,
                                   preexec_fn=lambda: signal.signal(signal.SIGPIPE,
                                                                    signal.SIG_DFL))
        os.close(out_write)
        try:
            process.stdin.write(b"1.2.3.4\n" * 100000)
            process.stdin.flush()
        except BrokenPipeError:
            pass  # the tool ended without reading on
        self.assertEqual(wait(process), 1)
        try:
            process.stdin.close()
        except BrokenPipeError:
            pass

    def test_read_error_ends_with_status_one_after_what_was_converted(self):
        # A directory as standard input: the first read fails.
        directory = os.open("/", os.O_RDONLY)
        process = spawn(directory, subprocess.PIPE)
        os.close(directory)
        output = process.stdout.read()
        process.stdout.close()
        self.assertEqual(wait(process), 1)
        self.assertEqual(output, b"")

    def test_full_disk_ends_with_status_one(self):
        with open("/dev/full", "wb") as full:
            process = spawn(subprocess.PIPE, full)
            process.stdin.write(b"1.2.3.4\n")
            process.stdin.close()
            self.assertEqual(wait(process), 1)


class SameAsArguments(unittest.TestCase):
    """Each line's number is what `tavrix /b TEXT` prints for the same text."""

    def test_sample_of_texts(self):
        rng = random.Random(16)
        alphabet = "0123456789...&HhOoBbEe+-x\t\r"
        texts = ["192.168.0.1", "&HC0.&HA8.0.1", "1e2.0.0.1", "25e-1.0.0.0", "1..2.3",
                 "1e-99999.0.0.1", "1e99999.0.0.1", "0.0.0.0", "256.0.0.1", "1.2.3"]
        while len(texts) < 150:
            if rng.random() < 0.5:
                texts.append(".".join(str(rng.randrange(300)) for _ in range(4)))
            else:
                texts.append("".join(rng.choice(alphabet) for _ in range(rng.randrange(1, 20))))
        texts = [t for t in texts if t.strip(" ") and not t.startswith('"')]
        listed = subprocess.run([TOOL, "/b", "-"], input="".join(t + "\n" for t in texts).encode(),
                                capture_output=True, timeout=TIMEOUT)
        self.assertEqual(listed.returncode, 0)
        lines = listed.stdout.split(b"\n")
        self.assertEqual(lines[-1], b"")
        self.assertEqual(len(lines) - 1, len(texts))
        for text, line in zip(texts, lines):
            one = subprocess.run([TOOL, "/b", text], capture_output=True, timeout=TIMEOUT)
            self.assertEqual(line + b"\n" if line else b"", one.stdout, repr(text))

    def test_bytes_of_a_file_and_the_banner_apart(self):
        with open(os.path.join(os.environ.get("TMPDIR", "/tmp"), f"list-{os.getpid()}"),
                  "w+b") as file:
            file.write(b"192.168.0.1\r\n\n\x00\n1.2.3.4")
            file.flush()
            file.seek(0)
            os.unlink(file.name)
            # No terminal: the banner is drawn nowhere; standard output holds the numbers alone.
            run = subprocess.run([TOOL, "-"], stdin=file, capture_output=True, timeout=TIMEOUT,
                                 start_new_session=True)
        self.assertEqual((run.returncode, run.stdout, run.stderr),
                         (0, b"3232235521\n\n\n16909060\n", b""))


def tricky_list(size, rng):
    """About `size` bytes of lines of every kind: plain quads, numbers and blocks (LF and CR LF),
    lenient and invalid lines, NUL, a CR alone, lines at and past the line limit; no LF at the
    end."""
    pieces = []
    total = 0
    at_limit = b" " * (LONGEST_LINE - 7) + b"1.2.3.4"
    while total < size:
        kind = rng.random()
        if kind < 0.6:
            line = b"%d.%d.%d.%d" % tuple(rng.randrange(256) for _ in range(4))
        elif kind < 0.7:
            line = b"%d" % rng.randrange(1 << 32)
        elif kind < 0.8:
            line = b"%d.%d.%d.%d/%d" % (*(rng.randrange(256) for _ in range(4)), rng.randrange(34))
        elif kind < 0.9999:
            line = rng.choice([b"", b" 1.2.3.4 ", b"&HC0.&HA8.0.1", b"25e-1.0.0.0", b"1e2.0.0.1",
                               b"0x7f.1", b"1..2.3", b"256.0.0.1", b"1.2.3.4\x00", b"\r",
                               b"\x00", b"4294967296", b"10.0.0.0 / 8"])
        else:
            line = rng.choice([at_limit, b" " + at_limit])
        line += b"\r\n" if rng.random() < 0.1 else b"\n"
        pieces.append(line)
        total += len(line)
    return b"".join(pieces) + b"10.0.0.1"


class FromFile(unittest.TestCase):
    """A regular file as standard input is read on every processor: the output is byte for byte
    the output from a pipe, in every mode and into a file, a pipe or /dev/null; one processor
    (taskset) gives the same; the read starts at the file's read place and leaves it at the end;
    a closed reader, a full disk and an interrupt end it as from a pipe."""

    @classmethod
    def setUpClass(cls):
        cls.directory = os.environ.get("TMPDIR", "/tmp")
        cls.path = os.path.join(cls.directory, f"list-file-{os.getpid()}")
        with open(cls.path, "wb") as file:
            file.write(tricky_list(12 << 20, random.Random(32)))

    @classmethod
    def tearDownClass(cls):
        os.unlink(cls.path)

    def run_on_file(self, mode, out, prefix=()):
        with open(self.path, "rb") as file:
            run = subprocess.run([*prefix, TOOL, "/b", *mode, "-"], stdin=file, stdout=out,
                                 stderr=subprocess.DEVNULL, timeout=TIMEOUT,
                                 start_new_session=True)
        return run.returncode, run.stdout

    def test_every_mode_as_from_a_pipe(self):
        # /e makes an invalid line status 2, from a file as from a pipe.
        for mode in [(), ("/r",), ("/c",), ("/s",), ("/d",), ("/d", "/c"), ("/e",), ("/e", "/s")]:
            with open(self.path, "rb") as file:
                piped = subprocess.run(f"cat | {TOOL} /b {' '.join(mode)} -", shell=True,
                                       stdin=file, capture_output=True, timeout=TIMEOUT)
            status = 2 if "/e" in mode else 0
            self.assertEqual(piped.returncode, status, mode)
            self.assertEqual(self.run_on_file(mode, subprocess.PIPE), (status, piped.stdout), mode)
            out_path = self.path + ".out"
            with open(out_path, "w+b") as out:
                self.assertEqual(self.run_on_file(mode, out)[0], status)
                out.seek(0)
                self.assertTrue(out.read() == piped.stdout, mode)
            os.unlink(out_path)
            if subprocess.run(["taskset", "-c", "0", "true"]).returncode == 0:
                self.assertEqual(self.run_on_file(mode, subprocess.PIPE, ("taskset", "-c", "0")),
                                 (status, piped.stdout), mode)

    def test_starts_at_the_read_place_and_leaves_it_at_the_end(self):
        with open(self.path, "rb") as file:
            file.seek(5 << 20)
            rest = file.read()
        expected = subprocess.run([TOOL, "/b", "-"], input=rest, capture_output=True,
                                  timeout=TIMEOUT).stdout
        with open(self.path, "rb") as file:
            file.seek(5 << 20)
            run = subprocess.run([TOOL, "/b", "-"], stdin=file, capture_output=True,
                                 timeout=TIMEOUT)
            self.assertEqual((run.returncode, run.stdout), (0, expected))
            self.assertEqual(file.tell(), os.path.getsize(self.path))

    def test_closed_reader_and_full_disk_end_with_status_one(self):
        out_read, out_write = os.pipe()
        os.close(out_read)
        self.assertEqual(self.run_on_file((), out_write)[0], 1)
        os.close(out_write)
        with open("/dev/full", "wb") as full:
            self.assertEqual(self.run_on_file((), full)[0], 1)
        # A reader that takes a little and goes: what came is whole lines, the list's first.
        with open(self.path, "rb") as file:
            process = spawn(file, subprocess.PIPE)
        got = process.stdout.read(100000)
        process.stdout.close()
        self.assertEqual(wait(process), 1)
        expected = self.run_on_file((), subprocess.PIPE)[1]
        self.assertEqual(got, expected[:len(got)])

    def test_an_interrupt_ends_it_with_whole_lines_written(self):
        big = self.path + ".big"
        with open(self.path, "rb") as file:
            part = file.read()
        with open(big, "wb") as file:
            for _ in range(8):
                file.write(part[:part.rindex(b"\n") + 1])
        try:
            with open(big, "rb") as file:
                process = spawn(file, subprocess.PIPE)
            got = process.stdout.read(1 << 20)
            process.send_signal(signal.SIGINT)
            got += process.stdout.read()
            process.stdout.close()
            self.assertEqual(wait(process), -signal.SIGINT)
            with open(big, "rb") as file:
                expected = subprocess.run(f"cat | {TOOL} /b -", shell=True, stdin=file,
                                          capture_output=True, timeout=TIMEOUT).stdout
            self.assertLess(len(got), len(expected))
            self.assertEqual(got, expected[:len(got)])
            self.assertTrue(got.endswith(b"\n"))
        finally:
            os.unlink(big)


@unittest.skipIf(os.environ.get("TAVRIX_SANITIZED"), "the sanitizers' memory is their own")
class MemoryBounds(unittest.TestCase):
    """Peak resident memory, whatever the input: lines too long are not held whole. The peak is
    the tool's own (VmHWM), read while it waits for more input after answering everything: the
    exit's resource usage would count the memory of the Python that forked it."""

    def run_fed(self, chunks, answers):
        """Feeds the chunks, reads the answers, then reads the peak and ends the input."""
        process, in_write, out_read = spawn_on_pipes()
        try:
            feeder = threading.Thread(target=lambda: [os.write(in_write, c) for c in chunks],
                                      daemon=True)
            feeder.start()
            output = b""
            while output.count(b"\n") < answers:
                ready, _, _ = select.select([out_read], [], [], TIMEOUT)
                self.assertTrue(ready, "no answer in time")
                got = os.read(out_read, 1 << 16)
                self.assertTrue(got, "the output ended early")
                output += got
            feeder.join()
            with open(f"/proc/{process.pid}/status") as status:
                peak_kib = int(next(l for l in status if l.startswith("VmHWM:")).split()[1])
            os.close(in_write)
            self.assertEqual(wait(process), 0)
            self.assertEqual(os.read(out_read, 100), b"")
            print(f"peak resident memory {peak_kib} KiB", file=sys.stderr)
            return output, peak_kib
        finally:
            if process.returncode is None:
                process.kill()
                process.wait()
            os.close(out_read)

    def test_a_256_mib_line_without_lf(self):
        block = b"1" * (1 << 20)
        output, peak_kib = self.run_fed([b"1.2.3.4\n"] + [block] * 256 + [b"\n5.6.7.8\n"], 3)
        self.assertEqual(output, b"16909060\n\n84281096\n")
        self.assertLess(peak_kib, 64 * 1024)

    def test_two_million_lines(self):
        rng = random.Random(2)
        lines = b"".join(b"%d.%d.%d.%d\n" % tuple(rng.randrange(256) for _ in range(4))
                         for _ in range(100000))
        output, peak_kib = self.run_fed([lines] * 20, 2000000)
        self.assertEqual(output.count(b"\n\n"), 0)
        self.assertLess(peak_kib, 16 * 1024)

    def test_files_whose_lines_give_far_longer_output(self):
        """From a regular file on every processor: ranges of 62 blocks and dialect lines of
        one-digit strings, 50 and 22 times the lines read, are cut into parts small enough that
        each thread's four parts' output stays within a few MiB. The peak is the child's own
        maximum (wait4), which counts the forking Python's pages too: the bound is above what a
        run on an empty list shows."""
        threads = min(len(os.sched_getaffinity(0)), 32)

        def peak_of(mode, given):
            process = subprocess.Popen([TOOL, "/b", mode, "-"], stdin=given,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       start_new_session=True)
            _, status, usage = os.wait4(process.pid, 0)
            process.returncode = os.waitstatus_to_exitcode(status)
            return process.returncode, usage.ru_maxrss

        with open(os.devnull, "rb") as nothing:
            _, forked_kib = peak_of("/s", nothing)
        cases = [("/s", b"0.0.0.1-255.255.255.254\n", 0, 13 * 1024),
                 ("/a", b"5\n", 2, 8 * 1024)]
        for mode, line, want_status, per_thread_kib in cases:
            path = f"/tmp/tavrix-long-output-{os.getpid()}.txt"
            try:
                # 8 MiB written a piece at a time: a whole 8 MiB in this Python would count in
                # the child's peak.
                piece = line * ((64 << 10) // len(line))
                with open(path, "wb") as file:
                    for _ in range(128):
                        file.write(piece)
                with open(path, "rb") as given:
                    status, peak_kib = peak_of(mode, given)
            finally:
                os.unlink(path)
            print(f"{mode} -: peak resident memory {peak_kib} KiB on {threads} threads (an empty "
                  f"list's {forked_kib} KiB)", file=sys.stderr)
            self.assertEqual(status, want_status, mode)
            self.assertLess(peak_kib, max(forked_kib + 1024, 4 * 1024 + threads * per_thread_kib),
                            mode)

    def test_lines_at_and_past_the_limit(self):
        at = b" " * (LONGEST_LINE - 7) + b"1.2.3.4"
        output, _ = self.run_fed([at + b"\n", at + b"\r\n", b" " + at + b"\n", b"5.6.7.8\n"], 4)
        self.assertEqual(output, b"16909060\n16909060\n\n84281096\n")


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[2:]])
