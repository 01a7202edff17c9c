#!/usr/bin/python3
"""Copies of Tavrix.exe that overlap on one console, under wine in a tmux pane of its own: the
test program starts them in its console and reads the console's modes back after each case.

Usage: console_copies_test.py --wine-run SCRIPT --prefix DIR --program console_copies_test.exe
           --exe Tavrix.exe --fatal-exit-probe fatal_exit_probe.exe --groups 500

It runs the program twice: --orders (a list and a single run in the four orders of start and
end, copies killed in the middle, records that copies left behind, the ways out beside a list),
then --mix with the number of groups.
"""
import argparse
import os
import shlex
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
import tmux_driver  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--program", required=True, help="console_copies_test.exe")
    parser.add_argument("--exe", required=True, help="Tavrix.exe")
    parser.add_argument("--fatal-exit-probe", required=True,
                        help="a program that sets up the console and ends through the fatal path")
    parser.add_argument("--groups", required=True, type=int)
    args = parser.parse_args()

    scratch = tempfile.mkdtemp(prefix="tavrix-win32-copies-")
    report = os.path.join(scratch, "report")
    server = tmux_driver.Server("tavrix-win32-copies", env=os.environ)
    failures = 0
    try:
        # The mix starts some 1,300 copies, a tenth of a second or so each under wine.
        checks = ((["--orders", os.path.abspath(args.exe), os.path.abspath(args.fatal_exit_probe)],
                   300),
                  (["--mix", os.path.abspath(args.exe), str(args.groups)], 240 + args.groups))
        for check, timeout in checks:
            command = " ".join(shlex.quote(part) for part in
                               [os.path.abspath(args.wine_run), "--prefix",
                                os.path.abspath(args.prefix), os.path.abspath(args.program),
                                *check])
            try:
                status = server.run(f"{command} >{report}", width=100, height=30,
                                    timeout=timeout, poll=0.1).status
            except tmux_driver.Unfinished:
                status = None
            got = open(report).read().rstrip() if os.path.exists(report) else ""
            print(got)
            if status != 0:
                failures += 1
                print(f"FAIL {check[0]} ended with {status}" if status is not None
                      else f"FAIL {check[0]} did not end within {timeout} s")
    finally:
        server.close()
        shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
