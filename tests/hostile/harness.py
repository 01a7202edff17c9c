"""Runs the built tool in the surroundings a user or a script may give it: closed or failing
output, a pseudo-terminal that answers late, wrongly or never, odd sizes and hostile bytes.

Every run is bounded by its own timeout, so a hang fails the test instead of stalling it."""

import errno
import fcntl
import os
import re
import select
import signal
import struct
import subprocess
import termios
import time

TOOL = None  # path of the built tool, set by the test runner

RUN_TIMEOUT = 20.0  # seconds; a bound on a hang, not a speed goal

# The cursor-position query and the kinds of control sequence the terminal layer may send.
CURSOR_QUERY = b"\x1b[6n"
# The primary device-attributes query, and what a VT terminal answers to it.
ATTRIBUTES_QUERY = b"\x1b[c"
ATTRIBUTES_ANSWER = b"\x1b[?1;2c"
_CSI = rb"\x1b\[[\x30-\x3f]*[\x20-\x2f]*[\x40-\x7e]"
_STRING = rb"\x1b[\]P_^][^\x07\x1b]*(?:\x07|\x1b\\)"
_SHORT_ESCAPE = rb"\x1b[\x20-\x2f]*[\x30-\x7e]"
ESCAPE_SEQUENCE = re.compile(b"|".join([_CSI, _STRING, _SHORT_ESCAPE]))
# Sequences that ask the terminal for an answer: device status, device attributes, size reports.
QUERY = re.compile(rb"\x1b\[[0-9;?]*n|\x1b\[[>=]?[0-9;]*c|\x1b\[(?:14|16|18|19)t")


class Run:
    """What one run of the tool left behind."""

    def __init__(self, status, elapsed, terminal=b"", stdout=b"", modes_before=None,
                 modes_after=None):
        self.status = status  # exit status, or minus the signal number
        self.elapsed = elapsed
        self.terminal = terminal  # every byte the tool sent to the terminal
        self.stdout = stdout  # what reached a redirected standard output
        self.modes_before = modes_before
        self.modes_after = modes_after

    def __repr__(self):
        return (f"Run(status={self.status}, elapsed={self.elapsed:.3f}s, "
                f"terminal={self.terminal[:400]!r}, stdout={self.stdout[:200]!r})")


# A program that runs the tool, put in front of its command line (strace, for one).
WRAPPER = []


def command(*arguments, background=False):
    if WRAPPER:
        return [*WRAPPER, TOOL, *arguments]
    if background:
        # A job-control shell on the terminal starts the tool as a background job and waits.
        return ["/bin/bash", "-m", "-c", '"$@" & wait $!; echo "job status $?"', "bash", TOOL,
                *arguments]
    return [TOOL, *arguments]


def run_plain(arguments, stdout=subprocess.PIPE, close_stdout=False, timeout=RUN_TIMEOUT):
    """Runs the tool without any terminal: its own session, standard input and error on
    /dev/null, standard output as given (a pipe by default, or closed)."""
    preexec = (lambda: os.close(1)) if close_stdout else None
    start = time.monotonic()
    with subprocess.Popen(command(*arguments), stdin=subprocess.DEVNULL,
                          stdout=None if close_stdout else stdout, stderr=subprocess.DEVNULL,
                          start_new_session=True, preexec_fn=preexec) as process:
        try:
            out, _ = process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            raise AssertionError(f"{arguments[:3]}...: no end within {timeout} s")
        return Run(process.returncode, time.monotonic() - start, stdout=out or b"")


def set_size(fd, rows, columns):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


def run_in_terminal(arguments, rows=24, columns=80, reply=None, stdout="terminal",
                    close_stdout=False, background=False, timeout=RUN_TIMEOUT,
                    stderr="terminal"):
    """Runs the tool on a fresh pseudo-terminal that is its controlling terminal, standard
    input and standard error, and its standard output unless stdout is "pipe" or close_stdout.

    reply: None for a terminal that never answers and is not read until the tool has ended;
    otherwise a function from the cursor query's ordinal (1, 2, ...) to the bytes sent back,
    and the device attributes answered after them, as a VT terminal does.
    background: run the tool as a background job of a shell that owns the terminal.
    stderr: "null" puts standard error on /dev/null."""
    master, slave = os.openpty()
    set_size(slave, rows, columns)
    modes_before = termios.tcgetattr(slave)

    def become_terminal_child():
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        if close_stdout:
            os.close(1)

    out_read = None
    out_target = slave
    if stdout == "pipe":
        out_read, out_target = os.pipe()
    terminal = bytearray()
    out = bytearray()
    exited = None
    start = time.monotonic()
    # A terminal that understands VT sequences, whatever TERM the tests themselves run under.
    process = subprocess.Popen(command(*arguments, background=background), stdin=slave,
                               stdout=None if close_stdout else out_target,
                               stderr=subprocess.DEVNULL if stderr == "null" else slave,
                               preexec_fn=become_terminal_child,
                               env=dict(os.environ, TERM="xterm"))
    if out_read is not None:
        os.close(out_target)
    try:
        deadline = start + timeout
        replies = 0
        readers = [out_read] if out_read is not None else []
        if reply is not None:
            readers.append(master)
        exited = _exit_notice(process.pid)
        if exited is not None:
            readers.append(exited)
        while process.poll() is None:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                process.kill()
                process.wait()
                raise AssertionError(f"{arguments[:3]}...: no end within {timeout} s; "
                                     f"terminal so far {bytes(terminal[:300])!r}")
            ready, _, _ = select.select(readers, [], [], min(remaining, 0.05))
            if out_read in ready:
                out += _read_some(out_read)
            if master in ready:
                terminal += _read_some(master)
                while terminal.count(CURSOR_QUERY) > replies:
                    replies += 1
                    answer = reply(replies)
                    if ATTRIBUTES_QUERY in terminal.split(CURSOR_QUERY)[replies]:
                        answer += ATTRIBUTES_ANSWER
                    os.write(master, answer)
        elapsed = time.monotonic() - start
        modes_after = termios.tcgetattr(slave)
        os.close(slave)
        slave = None
        terminal += _drain(master)
        if out_read is not None:
            out += _drain(out_read)
    finally:
        if exited is not None:
            os.close(exited)
        if process.poll() is None:
            process.kill()
            process.wait()
        for fd in (master, slave, out_read):
            if fd is not None:
                os.close(fd)
    return Run(process.returncode, elapsed, bytes(terminal), bytes(out), modes_before,
               modes_after)


def _exit_notice(pid):
    """A descriptor that turns readable when the process ends, where the system has them."""
    try:
        return os.pidfd_open(pid)
    except (AttributeError, OSError):
        return None


def _read_some(fd):
    try:
        return os.read(fd, 65536)
    except OSError as error:
        if error.errno == errno.EIO:  # the terminal's other side has closed
            return b""
        raise


def _drain(fd, timeout=2.0):
    """Everything still waiting on a descriptor whose writers have all gone."""
    data = bytearray()
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if not ready:
            continue
        chunk = _read_some(fd)
        if not chunk:
            break
        data += chunk
    return bytes(data)


def answer_at(row, column):
    """A terminal that reports the cursor at the given place, counted from 1."""
    return lambda ordinal: b"\x1b[%d;%dR" % (row, column)


def stray_controls(terminal):
    """The bytes of the terminal output that would act as controls on their own: C0 controls
    and DEL outside well-formed escape sequences, and C1 controls, raw or UTF-8 encoded."""
    plain = ESCAPE_SEQUENCE.sub(b"", terminal)
    strays = {b for b in plain if b < 0x20 or b == 0x7F}
    text = plain.decode("utf-8", errors="surrogateescape")
    for character in text:
        code = ord(character)
        if 0x80 <= code <= 0x9F:
            strays.add(code)  # a C1 control as UTF-8
        elif 0xDC80 <= code <= 0xDC9F:
            strays.add(code - 0xDC00)  # a raw byte 0x80 to 0x9F: an 8-bit control
    return strays


def visible_text(terminal):
    """The terminal output without its escape sequences, as text."""
    return ESCAPE_SEQUENCE.sub(b"", terminal).decode("utf-8", errors="replace")


def signal_name(status):
    if status is not None and status < 0:
        return signal.Signals(-status).name
    return None
