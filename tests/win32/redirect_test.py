#!/usr/bin/python3
"""Tavrix.exe under wine with its standard output (and standard error) redirected to files.

The file must receive the number and CR LF and nothing else; standard error must stay empty,
since the screens and the message go to a console and never become bytes in a file; the exit
status is 0 for every normal run and 1 when the number could not be written.

Usage: redirect_test.py --wine-run SCRIPT --prefix DIR --exe Tavrix.exe
"""
import argparse
import os
import subprocess
import sys
import tempfile

# (arguments, bytes expected on standard output)
CASES = [
    (["192.168.0.1"], b"3232235521\r\n"),
    (["/b", "127.0.0.1"], b"2130706433\r\n"),
    (["255.255.255.255"], b"4294967295\r\n"),
    (["&HC0.&HA8.0.1"], b"3232235521\r\n"),
    # Rounding to nearest even and extended precision in the Windows run-time.
    (["25e-1.35e-1.2545e-1.1"], b"33881601\r\n"),
    # 254.500000000000001 rounds up only with a 64-bit significand; in a double it is 254.5,
    # which rounds to 254 (4261412865).
    (["/b", "254500000000000001e-15.0.0.1"], b"4278190081\r\n"),
    (["1e2.0.0.1"], b"1677721601\r\n"),
    (["10.0.0.1", "192.168.0.1"], b"167772161\r\n"),
    (["abc"], b""),
    (["0.0.0.0"], b""),
    (["/?"], b""),
    (["192.168.0.1", "/h"], b""),
    ([], b""),
    (["/b"], b""),
]


def run(args, exe, arguments, stdout):
    with tempfile.TemporaryFile() as err:
        status = subprocess.run([args.wine_run, "--prefix", args.prefix, exe, *arguments],
                                stdin=subprocess.DEVNULL, stdout=stdout, stderr=err,
                                timeout=60).returncode
        err.seek(0)
        return status, err.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--exe", required=True)
    args = parser.parse_args()
    exe = os.path.abspath(args.exe)

    failures = 0
    for arguments, expected in CASES:
        with tempfile.TemporaryFile() as out:
            status, err = run(args, exe, arguments, out)
            out.seek(0)
            got = out.read()
        ok = got == expected and status == 0 and err == b""
        failures += not ok
        print(f"{'ok  ' if ok else 'FAIL'} {arguments}: stdout {got!r} stderr {err[:200]!r} "
              f"status {status}" + ("" if ok else f" (expected {expected!r}, empty, 0)"))

    # A write that fails (no room on the device) must not pass for success.
    with open("/dev/full", "wb") as full:
        status, err = run(args, exe, ["192.168.0.1"], full)
    ok = status == 1 and err == b""
    failures += not ok
    print(f"{'ok  ' if ok else 'FAIL'} stdout on /dev/full: status {status} (expected 1)")

    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
