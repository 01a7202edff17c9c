#!/usr/bin/python3
"""A slow link: runs a command on a pseudo-terminal of its own and relays its bytes to and from
the terminal that this script runs on, each way delayed by the same time, in order, as over a
far SSH connection. Ends with the command's exit status once every byte has been delivered.

Usage: relay.py SECONDS_EACH_WAY COMMAND [ARGUMENT ...]
"""
import collections
import fcntl
import os
import pty
import select
import sys
import termios
import time
import tty

from pty_driver import read_some


def main():
    delay = float(sys.argv[1])
    command = sys.argv[2:]
    size = fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8)
    pid, master = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, size)
        os.execvp(command[0], command)
    outer_modes = termios.tcgetattr(0)
    tty.setraw(0)  # the bytes pass through unchanged, both ways
    to_outer = collections.deque()  # (due, bytes) from the command to the terminal
    to_inner = collections.deque()  # (due, bytes) from the terminal to the command
    inner_open = True
    status = None
    try:
        while inner_open or to_outer:
            now = time.monotonic()
            for queue, fd in ((to_outer, 1), (to_inner, master)):
                while queue and queue[0][0] <= now:
                    data = queue.popleft()[1]
                    try:
                        while data:
                            data = data[os.write(fd, data):]
                    except OSError:
                        pass
            dues = [q[0][0] for q in (to_outer, to_inner) if q]
            wait = max(0.0, min(dues) - now) if dues else 0.5
            readers = [0] + ([master] if inner_open else [])
            ready, _, _ = select.select(readers, [], [], wait)
            now = time.monotonic()
            if master in ready:
                data = read_some(master)
                if data:
                    to_outer.append((now + delay, data))
                else:
                    inner_open = False
            if 0 in ready:
                data = os.read(0, 65536)
                if data:
                    to_inner.append((now + delay, data))
        _, status = os.waitpid(pid, 0)
    finally:
        termios.tcsetattr(0, termios.TCSADRAIN, outer_modes)
    return os.waitstatus_to_exitcode(status) if status is not None else 1


if __name__ == "__main__":
    sys.exit(main())
