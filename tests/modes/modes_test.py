#!/usr/bin/python3
"""The built tool's other directions, `/r NUMBER` (the dotted form) and `/c BLOCK` (the block's
first and last numbers), as single runs and as lists, and `--version`, with standard output to a
file or a pipe.

Single runs: a table of cases, the bytes on standard output and status 0 (an invalid operand
leaves standard output empty; its message goes to a console only). Lists: `/r -` on 20,000 random
numbers and `/c -` on 20,000 random blocks, each line against Python's ipaddress.

Usage: modes_test.py TOOL                          (the native build: LF line ends)
       modes_test.py --wine-run SCRIPT --prefix DIR Tavrix.exe   (under wine: CR LF)
"""
import argparse
import ipaddress
import os
import random
import subprocess
import sys

TIMEOUT = 120.0  # seconds: a bound on a hang, never a speed goal

# (arguments, standard output with "\n" for the line end); every run ends with status 0.
CASES = [
    # A number to its dotted form: bounds, blanks, leading zeros, what is no number.
    (["/r", "3232235521"], "192.168.0.1\n"),
    (["/b", "/r", "0"], "0.0.0.0\n"),
    (["/b", "/r", "4294967295"], "255.255.255.255\n"),
    (["/b", "/r", "00000000004294967295"], "255.255.255.255\n"),
    (["/b", "/r", " \t16909060\t "], "1.2.3.4\n"),
    (["/b", "/r", "4294967296"], ""),
    (["/b", "/r", "-1"], ""),
    (["/b", "/r", "+1"], ""),
    (["/b", "/r", "1e3"], ""),
    (["/b", "/r", "0x10"], ""),
    (["/b", "/r", ""], ""),
    (["/b", "/r"], ""),
    (["/r"], ""),
    # A block to its first and last numbers: prefixes 0, 31, 32, 33, host bits, lenient addresses.
    (["/c", "0.0.0.0/0"], "0 4294967295\n"),
    (["/b", "/c", "10.0.0.5/31"], "167772164 167772165\n"),
    (["/b", "/c", "10.0.0.5/32"], "167772165 167772165\n"),
    (["/b", "/c", "10.0.0.5"], "167772165 167772165\n"),
    (["/b", "/c", "10.0.0.5/33"], ""),
    (["/b", "/c", "10.1.2.3/8"], "167772160 184549375\n"),
    (["/b", "/c", "&HC0.168.0.0/16"], "3232235520 3232301055\n"),
    (["/b", "/c", "1e1.0.0.0/ 8 "], "167772160 184549375\n"),
    (["/b", "/c", "0.0.0.0"], "0 0\n"),
    (["/b", "/c", "10.0.0.0/"], ""),
    (["/b", "/c", "256.0.0.0/8"], ""),
    (["/b", "/c"], ""),
    (["/c"], ""),
    # The words, either case, "-" or "/"; banner switches around them; later arguments ignored.
    (["-R", "/b", "167772161", "1"], "10.0.0.1\n"),
    (["/r", "167772161", "-bogus"], "10.0.0.1\n"),
    (["-c", "-Banana", "1.2.3.4/30", "/r"], "16909060 16909063\n"),
    (["/b", "/rr", "1"], ""),
    # A help switch anywhere wins; an address still converts as before.
    (["/r", "1", "/?"], ""),
    (["/c", "-h"], ""),
    (["/b", "1.2.3.4", "/r"], "16909060\n"),
    # "--version" where the address would stand: the version line alone; a help switch wins.
    (["--version"], "Tavrix.exe converter version 1.0.1.2\n"),
    (["/b", "--VERSION", "1.2.3.4"], "Tavrix.exe converter version 1.0.1.2\n"),
    (["--version", "/?"], ""),
    (["1.2.3.4", "--version"], "16909060\n"),
]


def random_numbers(rng, count):
    """Numbers over the whole range and its edges, some with blanks and leading zeros, some not
    numbers at all; with the number that each line stands for, or None."""
    lines = []
    edges = [0, 1, 255, 256, 65535, 2**24, 2**31, 2**32 - 1, 2**32, 2**33, 10**12]
    for i in range(count):
        n = edges[i] if i < len(edges) else rng.choice(
            [rng.randrange(2**32), rng.randrange(2**32), rng.randrange(256),
             rng.randrange(2**32, 2**40)])
        text = str(n)
        if rng.random() < 0.2:
            text = "0" * rng.randrange(1, 12) + text
        if rng.random() < 0.2:
            text = rng.choice([" ", "\t", "  "]) + text + rng.choice(["", " ", "\t"])
        if rng.random() < 0.05:
            text = rng.choice(["+", "-", "x", "1e", "."]) + text
            n = None
        lines.append((text, n))
    return lines


def expected_number(text, n):
    if n is None:
        return b""
    try:
        return str(ipaddress.IPv4Address(n)).encode()
    except ipaddress.AddressValueError:
        return b""


def random_blocks(rng, count):
    """Blocks of every prefix, host bits set or not, some prefixes out of range; the address
    alone now and then (a block of one)."""
    lines = []
    for i in range(count):
        address = str(ipaddress.IPv4Address(rng.randrange(2**32)))
        prefix = rng.randrange(0, 34) if i >= 34 else i
        if rng.random() < 0.05:
            lines.append((address, address, 32))
        else:
            lines.append((f"{address}/{prefix}", address, prefix))
    return lines


def expected_block(address, prefix):
    try:
        network = ipaddress.IPv4Network(f"{address}/{prefix}", strict=False)
    except ValueError:
        return b""
    return b"%d %d" % (int(network.network_address), int(network.broadcast_address))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine-run")
    parser.add_argument("--prefix")
    parser.add_argument("tool")
    args = parser.parse_args()
    command = [os.path.abspath(args.tool)]
    line_end = b"\n"
    if args.wine_run:
        command = [args.wine_run, "--prefix", args.prefix, *command]
        line_end = b"\r\n"

    def run(arguments, given=b""):
        done = subprocess.run(command + arguments, input=given, capture_output=True,
                              timeout=TIMEOUT, start_new_session=True)
        return done.returncode, done.stdout, done.stderr

    failures = 0
    for arguments, expected in CASES:
        status, out, err = run(arguments)
        want = expected.encode().replace(b"\n", line_end)
        ok = (status, out, err) == (0, want, b"")
        failures += not ok
        print(f"{'ok  ' if ok else 'FAIL'} {arguments}: {out!r}, status {status}, stderr "
              f"{err[:200]!r}" + ("" if ok else f" (expected {want!r}, 0, empty)"))

    rng = random.Random(24)
    numbers = random_numbers(rng, 20000)
    blocks = random_blocks(rng, 20000)
    lists = [
        ("/r - on 20,000 numbers", ["/b", "/r", "-"], [t for t, _ in numbers],
         [expected_number(t, n) for t, n in numbers]),
        ("/c - on 20,000 blocks", ["/b", "/c", "-"], [t for t, _, _ in blocks],
         [expected_block(a, p) for _, a, p in blocks]),
    ]
    for what, arguments, lines, expected in lists:
        # CR LF input for half the lines: the CR before an LF is dropped.
        given = b"".join(line.encode() + (b"\r\n" if i % 2 else b"\n")
                         for i, line in enumerate(lines))
        status, out, err = run(arguments, given)
        got = out.split(line_end)
        ok = status == 0 and err == b"" and got[-1] == b"" and got[:-1] == expected
        failures += not ok
        detail = ""
        if not ok and len(got) - 1 == len(expected):
            wrong = next(i for i in range(len(expected)) if got[i] != expected[i])
            detail = f"; line {wrong} {lines[wrong]!r}: {got[wrong]!r}, expected {expected[wrong]!r}"
        print(f"{'ok  ' if ok else 'FAIL'} {what}: {len(got) - 1} lines, status {status}, "
              f"stderr {err[:200]!r}{detail}")

    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
