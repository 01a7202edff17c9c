#!/usr/bin/python3
"""Tavrix.exe under wine with its standard output (and standard error) redirected to files.

The file must receive the number and CR LF and nothing else; standard error must stay empty,
since the screens and the message go to a console and never become bytes in a file; the exit
status is 0 for every normal run and 1 when the number could not be written. The list mode reads
its addresses from a file (on several threads) and from a pipe: one line out, ended by CR LF, for
each line in.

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


# The list on standard input, and the bytes expected on standard output: from a file, several
# units of it read on threads of their own, the extended precision in each.
LIST = (b"192.168.0.1\n1.2.3.4\r\n\nabc\n\x00\n&HC0.&HA8.0.1\n254500000000000001e-15.0.0.1\n"
        b"0.0.0.0\n" + (b"10.0.0.1\n" * 20000 + b"254500000000000001e-15.0.0.1\n") * 3 +
        b"9.9.9.9")
LIST_OUTPUT = (b"3232235521\r\n16909060\r\n\r\n\r\n\r\n3232235521\r\n4278190081\r\n\r\n" +
               (b"167772161\r\n" * 20000 + b"4278190081\r\n") * 3 + b"151587081\r\n")


def run(args, exe, arguments, stdout, stdin=subprocess.DEVNULL):
    with tempfile.TemporaryFile() as err:
        status = subprocess.run([args.wine_run, "--prefix", args.prefix, exe, *arguments],
                                stdin=stdin, stdout=stdout, stderr=err,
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

    # The list mode: standard input a file, then a pipe.
    for how in ["file", "pipe"]:
        with tempfile.TemporaryFile() as given, tempfile.TemporaryFile() as out:
            given.write(LIST)
            given.seek(0)
            if how == "file":
                status, err = run(args, exe, ["/b", "-"], out, stdin=given)
            else:
                feeder = subprocess.Popen(["cat"], stdin=given, stdout=subprocess.PIPE)
                status, err = run(args, exe, ["/b", "-"], out, stdin=feeder.stdout)
                feeder.stdout.close()
                feeder.wait()
            out.seek(0)
            got = out.read()
        ok = got == LIST_OUTPUT and status == 0 and err == b""
        failures += not ok
        print(f"{'ok  ' if ok else 'FAIL'} /b - < {how}: {len(got)} bytes, status {status}, "
              f"stderr {err[:200]!r}" + ("" if ok else f"; first bytes {got[:120]!r}"))

    # A write that fails (no room on the device) must not pass for success.
    with open("/dev/full", "wb") as full:
        status, err = run(args, exe, ["192.168.0.1"], full)
    ok = status == 1 and err == b""
    failures += not ok
    print(f"{'ok  ' if ok else 'FAIL'} stdout on /dev/full: status {status} (expected 1)")

    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
