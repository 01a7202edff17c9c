#!/usr/bin/python3
"""Runs a command with a mark of its own in the environment, which every process that it starts
inherits, however detached (a GNU screen session, a tmux server, a wineserver). The marked
processes still running 5 s after the command ended are listed, ended, and fail the run.

    tools/no_leftovers.py COMMAND [ARGUMENT ...]

Its exit status is the command's, or 1 when the command succeeded but left processes behind. A
subreaper would have changed what it watches: GNU screen ends differently when its orphans are
not re-parented to init."""
import os
import signal
import subprocess
import sys
import time

GRACE_SECONDS = 5


def marked(mark):
    """The processes, other than this one, whose environment holds the mark: (pid, command)."""
    found = []
    for name in os.listdir("/proc"):
        if name.isdigit() and int(name) != os.getpid():
            try:
                with open(f"/proc/{name}/environ", "rb") as f:
                    environment = f.read().split(b"\0")
                with open(f"/proc/{name}/cmdline", "rb") as f:
                    command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
            except OSError:
                continue
            if mark.encode() in environment and command:
                found.append((int(name), command))
    return found


def main():
    value = f"{os.getpid()}.{time.time_ns()}"
    mark = f"TAVRIX_CHECK_RUN={value}"
    status = subprocess.call(sys.argv[1:], env=dict(os.environ, TAVRIX_CHECK_RUN=value))

    deadline = time.monotonic() + GRACE_SECONDS
    while marked(mark) and time.monotonic() < deadline:
        time.sleep(0.2)
    leftovers = marked(mark)
    if not leftovers:
        return status
    print(f"tools/check: {sys.argv[1:]} left {len(leftovers)} processes running:")
    for pid, command in leftovers:
        print(f"  {pid}: {command}")
    while leftovers:
        for pid, _ in leftovers:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        time.sleep(0.1)
        leftovers = marked(mark)
    return status or 1


if __name__ == "__main__":
    sys.exit(main())
