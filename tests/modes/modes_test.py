#!/usr/bin/python3
"""The built tool's other directions, `/r NUMBER` (the dotted form), `/c BLOCK` (the block's
first and last numbers, with a prefix or a mask, in one argument or two), `/s RANGE` (the fewest
blocks that cover it), and the switches `/d` (dotted output) and `/e` (status 2 for an invalid
operand or line), as single runs and as lists, and `--version`, with standard output to a file
or a pipe.

Single runs: a table of cases, the bytes on standard output and the status (an invalid operand
leaves standard output empty; its message goes to a console only), then random blocks, ranges and
addresses against Python's ipaddress (thousands natively, a sample under wine, where each run
costs much more). Lists: `/r -`, `/c -` (prefixes and masks), `/s -` (every form of range) and
`/d -` on 20,000 random lines each, every line against Python's ipaddress, and `/e` on lists.

Usage: modes_test.py TOOL                          (the native build: LF line ends)
       modes_test.py --wine-run SCRIPT --prefix DIR Tavrix.exe   (under wine: CR LF)
"""
import concurrent.futures
import ipaddress
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from tool_runs import tool_from_arguments  # noqa: E402

TIMEOUT = 120.0  # seconds: a bound on a hang, never a speed goal

# (arguments, standard output with "\n" for the line end[, status]); the status is 0 unless given.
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
    # Masks after the slash and as the next argument; prefixes as the next argument.
    (["/b", "/c", "10.1.2.3/255.0.0.0"], "167772160 184549375\n"),
    (["/b", "/c", "10.0.0.0", "255.0.0.0"], "167772160 184549375\n"),
    (["/b", "/c", "10.0.0.0", "8"], "167772160 184549375\n"),
    (["/b", "/c", "10.0.0.0", "/8"], "167772160 184549375\n"),
    (["/b", "/c", "1.2.3.4/0.0.0.0"], "0 4294967295\n"),
    (["/b", "/c", "1.2.3.4", "255.255.255.255"], "16909060 16909060\n"),
    (["/b", "/c", "10.0.0.0/255.0.255.0"], ""),
    (["/b", "/c", "10.0.0.0", "0.0.0.255"], ""),
    (["/b", "/c", "10.0.0.5", "10.0.0.20"], ""),
    (["/b", "/c", "10.0.0.0/8", "255.255.0.0"], "167772160 184549375\n"),
    # Ranges in both forms, with blanks, backwards, at the ends of the space.
    (["/b", "/s", "1.1.1.0", "1.1.1.2"], "1.1.1.0/31 1.1.1.2/32\n"),
    (["/b", "/s", "1.1.1.0-1.1.1.2"], "1.1.1.0/31 1.1.1.2/32\n"),
    (["/b", "/s", "1.1.1.0", "-", "1.1.1.2"], "1.1.1.0/31 1.1.1.2/32\n"),
    (["/b", "/s", "0.0.0.0", "255.255.255.255"], "0.0.0.0/0\n"),
    (["/b", "/s", "255.255.255.255-255.255.255.255"], "255.255.255.255/32\n"),
    (["/b", "/s", "1.1.1.2", "1.1.1.0"], ""),
    (["/b", "/s", "1.1.1.2"], ""),
    (["/s"], ""),
    # Dotted output, anywhere on the line.
    (["/b", "/d", "&HC0.168.0.1"], "192.168.0.1\n"),
    (["&HC0.168.0.1", "-D", "/b"], "192.168.0.1\n"),
    (["/b", "/c", "10.1.2.3/8", "/d"], "10.0.0.0 10.255.255.255\n"),
    (["/b", "/d", "/r", "1"], "0.0.0.1\n"),
    (["/b", "/dd", "1.2.3.4"], ""),
    # The status for scripts: 2 for an invalid operand or none; the help screen still wins.
    (["/b", "/e", "1.2.3.4"], "16909060\n", 0),
    (["/b", "/e", "0.0.0.0"], "", 2),
    (["/b", "-E", "/r", "-1"], "", 2),
    (["/b", "/c", "10.0.0.0", "255.0.255.0", "/e"], "", 2),
    (["/b", "/e", "/s", "2.2.2.2-1.1.1.1"], "", 2),
    (["/b", "/e"], "", 2),
    (["/e", "/?"], "", 0),
    (["/b", "0.0.0.0"], "", 0),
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


def random_address(rng):
    """An address, often with few bits set, its ends now and then."""
    choice = rng.random()
    if choice < 0.05:
        return rng.choice([0, 2**32 - 1, 1, 2**31])
    if choice < 0.3:
        return rng.randrange(2**32) >> rng.randrange(32) << rng.randrange(32) & (2**32 - 1)
    return rng.randrange(2**32)


def dotted(value):
    return str(ipaddress.IPv4Address(value))


def random_mask(rng):
    """A contiguous mask mostly; else a mask with a bit off or on, or a host mask."""
    prefix = rng.randrange(33)
    mask = (2**32 - 1) ^ (2**(32 - prefix) - 1)
    choice = rng.random()
    if choice < 0.15:
        mask ^= 1 << rng.randrange(32)
    elif choice < 0.2:
        mask ^= 2**32 - 1
    return dotted(mask)


def expected_masked_block(address, mask):
    """The block's two numbers where ipaddress reads the mask as a netmask (not as a host mask,
    which the tool does not take)."""
    try:
        network = ipaddress.IPv4Network(f"{address}/{mask}", strict=False)
    except ValueError:
        return b""
    if str(network.netmask) != mask:
        return b""
    return b"%d %d" % (int(network.network_address), int(network.broadcast_address))


def random_range(rng):
    """A range's two ends: within a block of random size mostly, backwards now and then."""
    first = random_address(rng)
    if rng.random() < 0.8:
        last = min(2**32 - 1, first + (rng.randrange(2**rng.randrange(33)) if rng.random() < 0.9
                                      else 0))
    else:
        last = random_address(rng)
    return dotted(first), dotted(last)


def expected_range(first, last):
    try:
        blocks = ipaddress.summarize_address_range(ipaddress.IPv4Address(first),
                                                   ipaddress.IPv4Address(last))
        return " ".join(str(block) for block in blocks).encode()
    except ValueError:
        return b""


def random_single_runs(rng, count):
    """Single runs of every new form: (arguments, the standard output expected without its line
    end). Blocks with a prefix or a mask, in one argument or two; ranges in each form; addresses
    in dotted form."""
    runs = []
    for i in range(count):
        kind = i % 6
        address = dotted(random_address(rng))
        if kind == 0:
            prefix = rng.randrange(34)
            runs.append((["/b", "/c", address, str(prefix)], expected_block(address, prefix)))
        elif kind == 1:
            mask = random_mask(rng)
            runs.append((["/b", "/c", f"{address}/{mask}"], expected_masked_block(address, mask)))
        elif kind == 2:
            mask = random_mask(rng)
            runs.append((["/b", "/c", address, mask], expected_masked_block(address, mask)))
        elif kind == 3:
            first, last = random_range(rng)
            runs.append((["/b", "/s", first, last], expected_range(first, last)))
        elif kind == 4:
            first, last = random_range(rng)
            runs.append((["/b", "/s", f"{first}-{last}"], expected_range(first, last)))
        else:
            value = int(ipaddress.IPv4Address(address))
            lenient = ".".join(f"&H{b:X}" for b in ipaddress.IPv4Address(address).packed)
            runs.append((["/b", "/d", lenient], address.encode() if value else b""))
    return runs


def main():
    run, line_end, under_wine = tool_from_arguments(TIMEOUT)

    failures = 0
    # Several runs at a time: under wine each run costs most of a second.
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=8 if under_wine else 4)
    case_outcomes = pool.map(lambda case: run(case[0]), CASES)
    for case, (status, out, err) in zip(CASES, case_outcomes):
        arguments, expected = case[0], case[1]
        want_status = case[2] if len(case) > 2 else 0
        want = expected.encode().replace(b"\n", line_end)
        ok = (status, out, err) == (want_status, want, b"")
        failures += not ok
        print(f"{'ok  ' if ok else 'FAIL'} {arguments}: {out!r}, status {status}, stderr "
              f"{err[:200]!r}" + ("" if ok else f" (expected {want!r}, {want_status}, empty)"))

    rng = random.Random(24)
    # Random single runs: thousands natively; under wine, where a run takes far longer, a sample,
    # several at a time.
    singles = random_single_runs(rng, 120 if under_wine else 3000)
    outcomes = list(pool.map(lambda single: run(single[0] + ["/e"]), singles))
    pool.shutdown()
    wrong = [(arguments, expected, outcome) for (arguments, expected), outcome
             in zip(singles, outcomes)
             if outcome != ((0, expected + line_end, b"") if expected else (2, b"", b""))]
    failures += bool(wrong)
    print(f"{'ok  ' if not wrong else 'FAIL'} {len(singles)} random single runs of /c, /s and /d "
          f"against ipaddress, with /e" + (f"; first wrong: {wrong[0]!r}" if wrong else ""))

    numbers = random_numbers(rng, 20000)
    blocks = random_blocks(rng, 20000)
    masked = []
    for i in range(20000):
        address = dotted(random_address(rng))
        if i % 4 == 0:
            prefix = rng.randrange(34)
            masked.append((f"{address}/{prefix}", expected_block(address, prefix)))
        else:
            mask = random_mask(rng)
            masked.append((f"{address}/{mask}", expected_masked_block(address, mask)))
    ranges = []
    for i in range(20000):
        first, last = random_range(rng)
        separator = ["-", " ", " - ", "\t"][i % 4]
        ranges.append((f"{first}{separator}{last}", expected_range(first, last)))
    addresses = [dotted(random_address(rng)) for _ in range(20000)]
    lists = [
        ("/r - on 20,000 numbers", ["/b", "/r", "-"], [t for t, _ in numbers],
         [expected_number(t, n) for t, n in numbers]),
        ("/c - on 20,000 blocks", ["/b", "/c", "-"], [t for t, _, _ in blocks],
         [expected_block(a, p) for _, a, p in blocks]),
        ("/c - on 20,000 blocks with masks and prefixes", ["/b", "/c", "-"],
         [t for t, _ in masked], [e for _, e in masked]),
        ("/c /d - on the same", ["/b", "/c", "/d", "-"], [t for t, _ in masked],
         [b" ".join(dotted(int(n)).encode() for n in e.split()) for _, e in masked]),
        ("/s - on 20,000 ranges", ["/b", "/s", "-"], [t for t, _ in ranges],
         [e for _, e in ranges]),
        ("/d - on 20,000 addresses", ["/b", "/d", "-"],
         [a if i % 2 else ".".join("0" + f for f in a.split(".")) for i, a in enumerate(addresses)],
         [a.encode() if a != "0.0.0.0" else b"" for a in addresses]),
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

    # /e on lists: 2 when a line was invalid, 0 when none was.
    list_statuses = [
        (["/b", "/e", "-"], b"1.2.3.4\n5.6.7.8\n", 0),
        (["/b", "/e", "-"], b"1.2.3.4\n256.6.7.8\n5.6.7.8\n", 2),
        (["/b", "/e", "-"], b"", 0),
        (["/b", "/c", "-", "/e"], b"10.0.0.0/8\n10.0.0.0/255.0.0.0\n", 0),
        (["/b", "/c", "-", "/e"], b"10.0.0.0/8\n10.0.0.0/255.0.0.1\n", 2),
        (["/e", "/b", "/s", "-"], b"1.1.1.1-1.1.1.2\n1.1.1.2 1.1.1.1\n", 2),
        (["/b", "/s", "-"], b"1.1.1.2 1.1.1.1\n", 0),
    ]
    for arguments, given, want_status in list_statuses:
        status, out, err = run(arguments, given)
        ok = status == want_status and err == b""
        failures += not ok
        print(f"{'ok  ' if ok else 'FAIL'} {arguments} on {given!r}: status {status}"
              + ("" if ok else f" (expected {want_status})"))

    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
