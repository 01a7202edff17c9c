"""Runs the built tool on a pseudo-terminal that the test plays itself: the tool's controlling
terminal, whose master side the test reads (and never answers); and without any terminal at all.

Every run is bounded by its own timeout, so a hang fails the test instead of stalling it, and
every process started here is ended before its run returns."""

import errno
import fcntl
import os
import select
import signal
import struct
import subprocess
import termios
import time

TOOL = None  # path of the built tool, set by the test runner

RUN_TIMEOUT = 20.0  # seconds; a bound on a hang, not a speed goal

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


def signal_name(status):
    if status is not None and status < 0:
        return signal.Signals(-status).name
    return None


def set_size(fd, rows, columns):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


class Terminal:
    """A pseudo-terminal of rows x columns; a program started on it has it as its controlling
    terminal, in a session of its own (one at a time: a terminal controls one session).
    output collects what the master side has read."""

    def __init__(self, rows=24, columns=80):
        self.master, self.slave = os.openpty()
        set_size(self.slave, rows, columns)
        self.modes = termios.tcgetattr(self.slave)  # as the terminal was before any run
        self.output = b""
        self.process = None  # the program started last
        self.processes = []  # every program started on it

    def start(self, argv, stdout="terminal", stderr="terminal", close_stdout=False,
              term="xterm", stdin="terminal"):
        """Starts argv in a session of its own on the terminal, its standard input; standard
        output and error are the terminal unless given (a descriptor, or subprocess.DEVNULL),
        and close_stdout starts it with descriptor 1 closed. TERM is a VT terminal's, whatever
        TERM the tests themselves run under, unless given."""
        slave = self.slave

        def become_terminal_child():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            if close_stdout:
                os.close(1)

        if close_stdout:
            stdout = None
        elif stdout == "terminal":
            stdout = slave
        self.process = subprocess.Popen(argv, stdin=slave if stdin == "terminal" else stdin,
                                        stdout=stdout,
                                        stderr=slave if stderr == "terminal" else stderr,
                                        preexec_fn=become_terminal_child,
                                        env=dict(os.environ, TERM=term))
        self.processes.append(self.process)
        return self.process

    def start_tool(self, *arguments, **options):
        """Starts the tool with the arguments on the terminal, with start()'s options."""
        return self.start(command(*arguments), **options)

    def read_some(self):
        """What the master side has now; it must be readable."""
        data = read_some(self.master)
        self.output += data
        return data

    def read_until(self, marker, seconds=10, count=1):
        """Reads until the output holds marker count times."""
        deadline = time.monotonic() + seconds
        while self.output.count(marker) < count:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.master], [], [], left)[0]:
                raise AssertionError(f"no {marker!r} (x{count}) in {self.output!r}")
            self.read_some()
        return self.output

    def read_for(self, seconds):
        """Reads what comes within the given time, and then what is there already."""
        deadline = time.monotonic() + seconds
        while select.select([self.master], [], [], max(0, deadline - time.monotonic()))[0]:
            if not self.read_some():
                break

    def finish(self, process=None, timeout=10):
        """Waits for the program (the last one started unless given) to end and returns its
        exit status; its output, still on its way through the kernel, is then read. The
        terminal stays open."""
        status = (process or self.process).wait(timeout=timeout)
        self.read_for(0.05)
        return status

    def wait_with_usage(self, process=None, timeout=10):
        """Waits for the program to end; returns its exit status and its resource usage."""
        process = process or self.process
        deadline = time.monotonic() + timeout
        while True:
            pid, status, usage = os.wait4(process.pid, os.WNOHANG)
            if pid:
                process.returncode = os.waitstatus_to_exitcode(status)
                return process.returncode, usage
            if time.monotonic() > deadline:
                raise AssertionError(f"{process.args[:3]}...: no end within {timeout} s")
            time.sleep(0.005)

    def pending_input(self):
        """What the next reader of the terminal gets, read at once without waiting for a line
        end; the modes are then put back."""
        modes = termios.tcgetattr(self.slave)
        quiet = termios.tcgetattr(self.slave)
        quiet[3] &= ~termios.ICANON
        quiet[6][termios.VMIN], quiet[6][termios.VTIME] = 0, 0
        termios.tcsetattr(self.slave, termios.TCSANOW, quiet)
        try:
            got = b""
            while chunk := os.read(self.slave, 4096):
                got += chunk
        finally:
            termios.tcsetattr(self.slave, termios.TCSANOW, modes)
        return got

    def hang_up(self):
        """Closes the terminal's own side, then reads what the program left on it."""
        os.close(self.slave)
        self.slave = None
        self.output += drain(self.master)

    def close_window(self):
        """Closes the master side, as a terminal window that is closed: the kernel hangs the
        terminal up."""
        os.close(self.master)
        self.master = None

    def close(self):
        """Ends every program started on the terminal that still runs, with all of its
        session (its background jobs included), and closes the terminal."""
        for process in self.processes:
            _kill_session(process.pid)
            if process.poll() is None:
                process.kill()
                process.wait()
        for fd in (self.master, self.slave):
            if fd is not None:
                os.close(fd)
        self.master = self.slave = None


def _kill_session(session):
    """Kills every process of a session."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as stat:
                fields = stat.read().rsplit(b")", 1)[1].split()
        except OSError:
            continue  # gone meanwhile
        if int(fields[3]) == session:
            try:
                os.kill(int(entry), signal.SIGKILL)
            except OSError:
                pass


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


def run_in_terminal(arguments, rows=24, columns=80, stdout="terminal", close_stdout=False,
                    background=False, timeout=RUN_TIMEOUT, stderr="terminal", stdin="terminal"):
    """Runs the tool on a fresh pseudo-terminal that is its controlling terminal, standard
    input and standard error, and its standard output unless stdout is "pipe" or close_stdout.
    The terminal never answers anything, and its output is read as it comes.

    background: run the tool as a background job of a shell that owns the terminal.
    stderr: "null" puts standard error on /dev/null.
    stdin: "pipe" gives the tool an empty pipe as standard input instead of the terminal."""
    terminal = Terminal(rows, columns)
    out_read = None
    exited = None
    out = bytearray()
    try:
        out_target = "terminal"
        if stdout == "pipe":
            out_read, out_target = os.pipe()
        in_read = in_write = None
        if stdin == "pipe":
            in_read, in_write = os.pipe()
            os.close(in_write)
        start = time.monotonic()
        try:
            process = terminal.start(command(*arguments, background=background),
                                     stdout=out_target, close_stdout=close_stdout,
                                     stderr=subprocess.DEVNULL if stderr == "null" else stderr,
                                     stdin="terminal" if in_read is None else in_read)
        finally:
            if out_read is not None:
                os.close(out_target)
            if in_read is not None:
                os.close(in_read)
        deadline = start + timeout
        readers = [terminal.master] + ([out_read] if out_read is not None else [])
        exited = _exit_notice(process.pid)
        if exited is not None:
            readers.append(exited)
        while process.poll() is None:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise AssertionError(f"{arguments[:3]}...: no end within {timeout} s; "
                                     f"terminal so far {terminal.output[:300]!r}")
            ready, _, _ = select.select(readers, [], [], min(remaining, 0.05))
            if out_read in ready:
                out += read_some(out_read)
            if terminal.master in ready:
                terminal.read_some()
        elapsed = time.monotonic() - start
        modes_after = termios.tcgetattr(terminal.slave)
        terminal.hang_up()
        if out_read is not None:
            out += drain(out_read)
    finally:
        for fd in (exited, out_read):
            if fd is not None:
                os.close(fd)
        terminal.close()
    return Run(process.returncode, elapsed, terminal.output, bytes(out), terminal.modes,
               modes_after)


def _exit_notice(pid):
    """A descriptor that turns readable when the process ends, where the system has them."""
    try:
        return os.pidfd_open(pid)
    except (AttributeError, OSError):
        return None


def read_some(fd):
    """What a readable descriptor has; nothing once the terminal's other side has closed."""
    try:
        return os.read(fd, 65536)
    except OSError as error:
        if error.errno == errno.EIO:
            return b""
        raise


def drain(fd, timeout=2.0):
    """Everything still waiting on a descriptor whose writers have all gone."""
    data = bytearray()
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if not ready:
            continue
        chunk = read_some(fd)
        if not chunk:
            break
        data += chunk
    return bytes(data)
