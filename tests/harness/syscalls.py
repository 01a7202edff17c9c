"""Traces a run with strace and tells what it did to a terminal: every read of a terminal, every
wait on one, every byte given back to its input (TIOCSTI), every change of its modes, every
opening of the controlling terminal; what a drawing run must never do."""

import re
import subprocess

# One traced call, with strace -y naming each descriptor's file: "read(0</dev/pts/3>, ...) = 5".
_CALL = re.compile(r"^(?:\d+\s+)?(\w+)\((.*)\)\s+=\s+(-?\d+|\?)", re.M)
_TERMINAL = r"<(?:/dev/pts/\d+|/dev/tty\w*|/dev/console)>"
_READS = {"read", "readv", "pread64", "preadv", "preadv2", "recvfrom", "recvmsg"}
_WAITS = {"poll", "ppoll", "select", "pselect6", "epoll_wait", "epoll_pwait"}
# The ioctls that write to a terminal's input or change its modes, line discipline or size.
_CHANGES = re.compile(r"\b(?:TIOCSTI|TCSETS\w*|TCSETA\w*|TCFLSH|TCXONC|TIOCSETD|TIOCSWINSZ|"
                      r"TIOCSCTTY|TIOCSPGRP)\b")


def prefix(log):
    """The command line that runs a program under strace, following its children, into log."""
    return ["strace", "-f", "-qq", "-y", "-e", "signal=none", "-o", log]


def works():
    """True when strace can trace here (a container may forbid ptrace)."""
    try:
        return subprocess.run(["strace", "-o", "/dev/null", "true"], capture_output=True,
                              timeout=20).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        return False


def calls(log):
    """Every traced call in the log, as (name, arguments)."""
    with open(log) as f:
        return [(m.group(1), m.group(2)) for m in _CALL.finditer(f.read())]


def terminal_touches(traced):
    """The calls among traced that read, wait for, open, give bytes back to or change a
    terminal."""
    found = []
    for name, arguments in traced:
        on_terminal = re.match(r"\d+" + _TERMINAL, arguments) is not None
        if name in _READS and on_terminal:
            found.append((name, arguments))
        elif name in _WAITS and re.search(_TERMINAL, arguments):
            found.append((name, arguments))
        elif name == "ioctl" and _CHANGES.search(arguments):
            found.append((name, arguments))
        elif name in ("open", "openat") and '"/dev/tty"' in arguments:
            found.append((name, arguments))
    return found
