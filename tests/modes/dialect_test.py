#!/usr/bin/python3
"""The dialect check `/a`: how the strict dotted form, inet_aton's rules, the URL Standard and
the tool's own address mode each read a string, one tab-separated line per string
(VERDICT STRICT BSD WHATWG TAVRIX TAGS INPUT), against real readers.

A corpus of some 1,800 tricky strings (hand-written ones, then random spellings of every field
form from a seeded generator) goes through `/b /a -` as one list: each line's STRICT against
Python's ipaddress and glibc's inet_pton, BSD against glibc's inet_aton, WHATWG against Node's
URL (one run of node for the whole corpus), TAVRIX against the tool's own `/b /d -` on the same
lines, INPUT against the string's escape, the VERDICT recomputed from the four readings, and the
list's status. A table of strings with their whole expected line pins the tags and the format.
Then single runs of a sample (the same line as the list gives, and the status), the run without a
string, a string one byte too long, the help switch and the banner.

Usage: dialect_test.py TOOL                          (the native build: LF line ends)
       dialect_test.py --wine-run SCRIPT --prefix DIR Tavrix.exe   (under wine: CR LF)
"""
import concurrent.futures
import ctypes
import ctypes.util
import ipaddress
import json
import os
import random
import re
import shutil
import socket
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from tool_runs import tool_from_arguments  # noqa: E402

TIMEOUT = 120.0  # seconds: a bound on a hang, never a speed goal
LONGEST = 255  # bytes: a longer string is not judged
NODE = "node"

# Strings written by hand, one trouble each: leading zeros, hex, short forms, white space, junk
# after the address, the URL's own syntax, percent escapes, trailing dots, exponents, the tool's
# &H, signs, overflow, octal, Unicode digits and dots, raw Latin-1 bytes, names and brackets.
HAND_WRITTEN = [
    "1.2.3.4", "0.0.0.0", "255.255.255.255", "192.168.0.1", "0.0.0.1", "10.0.0.0",
    "0127.0.0.1", "010.010.010.010", "00", "0", "00.0.0.0", "01.2.3.4", "1.2.3.04", "0.0.0.00",
    "000000000000000000001.2.3.4", "0127.1", "00000377.0.0.1", "0000000000000000000000000",
    "0x7f.0.0.1", "0x7F000001", "0x", "0X", "0x.0.0.0", "0x0.0x0.0x0.0x0", "0xff.0xff.0xff.0xff",
    "0x100.0.0.1", "0xffffffff", "0x0000000000000000007f.1", "0X7F.1", "0x7f.1", "1.2.3.0x",
    "1.2.3.0xg", "0xg", "0x7g.0.0.1", "0xx1.2.3.4", "1.2.0x3.4", "0x1.0x2.0x3.0x4",
    "127.1", "127.0.1", "127.65535", "127.65536", "1.16777215", "1.16777216", "2130706433",
    "4294967295", "4294967296", "0x100000000", "037777777777", "040000000000", "1.2.65535",
    "1.2.65536", "1.0x10000", "0", "1", "99999999999999999999",
    " 1.2.3.4", "1.2.3.4 ", "1.2.3.4 junk", "1.2.3.4\tjunk", "1.2.3.4\t", "\t1.2.3.4",
    "1 .2.3.4", "1. 2.3.4", "1.2.3.4  5", "1.2.3.4\vx", "1.2.3.4\fx", "1.2.3.4\x0bjunk",
    "1.2\t.3.4", "1.2.3.4\rx", "1.2\r.3.4", "\r1.2.3.4", "1.2.3.4\r", " ", "\t", "   ",
    "1.2.3.4\x00", "1.2.3.4\x00junk", "1.2.3\x004", "\x001.2.3.4", "\x00", "1.2\x01.3.4",
    "1.2.3.4\x7f", "1.2.3.4\x1b[0m",
    "1.2.3.4x", "1.2.3.4/24", "1.2.3.4:80", "1.2.3.4:99999", "1.2.3.4:65535", "1.2.3.4:65536",
    "1.2.3.4:", "1.2.3.4:x", "user@1.2.3.4", "a@b@1.2.3.4", "user:pass@1.2.3.4", "@1.2.3.4",
    "1.2.3.4@", "\\1.2.3.4", "//1.2.3.4", "/1.2.3.4", "\\\\1.2.3.4", "1.2.3.4\\x", "1.2.3.4?x",
    "1.2.3.4#x", "1.2.3.4/", "1.2.3.4/x.y", "1.2.3.4;x", "1.2.3.4,5", "1,2,3,4", "1.2.3.4^",
    "1.2.3.4|", "1.2.3.4<", "1.2.3.4>x", "<1.2.3.4>", "1.2.3.4'", '"1.2.3.4"', "1.2.3.4&x",
    "%31.2.3.4", "1.2.3.%34", "1%2e2.3.4", "1%2E2%2E3%2E4", "%", "%zz", "%00", "%2", "%%",
    "1.2.3.4%", "1.2.3.4%20", "%20 1.2.3.4", "%30x7f.1", "%3127.0.0.1", "1.2.3.4%2f5",
    "%c3%a9.1.2.3", "1.2.3.%C3%A9", "1.2.3.4%80", "%ef%bc%91.2.3.4", "1.2.3.%ff", "1.2.3.%\te9",
    "1.2.3.%e\r9", "%3\t1.2.3.4",
    "1.2.3.4.", "1.2.3.4..", "....", "", ".", "..", "1.", "1..", "127.1.", "0x7f.1.",
    ".1.2.3", ".1.2.3.4", "1..2.3", "1.2..3", "1.2.3..", "1.2.3.4.5", "1.2.3.4.5.", "1.2.3.4.x",
    "1.2.3.4.0x", "1.2.3.4.5.6.7.8", "0.0.0.0.", "255.255.255.255.",
    "1e2.0.0.1", "1E2.0.0.1", "1d2.0.0.1", "1e-1.2.3.4", "1e+1.2.3.4", "1.2.3.4e0", "1.2.3.4e",
    "1e3.0.0.1", "2.55e2.0.0.1", "1.2.3.1e1", "1e2", "0e0.0.0.1", "1.5.2.3",
    "&HC0.&HA8.0.1", "&hc0.&ha8.0.1", "&H.1.1.1", "&HFF.1.1.1", "&H100.1.1.1", "&Hxyz.1.1.1",
    "1.2.3.&H4", "&O7.1.1.1",
    "+1.2.3.4", "-1", "-1.2.3.4", "1.2.3.-4", "1.+2.3.4", "+0x7f.1", "1.-0.3.4",
    "256.1.1.1", "1.256.1.1", "1.1.1.256", "999.999.999.999", "1000.1.1.1", "255.255.255.256",
    "08", "09.1.1.1", "08.1.1.1", "1.2.3.08", "0377.0377.0377.0377", "0400.0.0.0", "01777777777",
    "0.0.0.07", "0.0.0.08", "0.0.0.010", "00000000000000000000010.0.0.1",
    "localhost", "example.com", "xn--", "xn--nxasmq6b", "xn--zz", "a.b.c.d", "1.2.3.a",
    "a.1.2.3", "ex ample.com", "LOCALHOST", "1.2.3.4.example.com", "example.1", "example.0x1",
    "[::1]", "[1.2.3.4]", "[::ffff:1.2.3.4]", "::1", "[::1", "1.2.3.4]", "[]",
    "0X7F.0X0.0X0.0X1", "0XFF", "1.2.3.0X", "1.2.3.0XG", "0x7fffffff", "0x80000000",
]

# Non-ASCII strings as bytes: Unicode digits and dots in UTF-8 (which the URL Standard maps or
# rejects before its IPv4 parser), and raw Latin-1 bytes that are no UTF-8 at all.
NON_ASCII = [
    "１２７．０．０．１".encode(), "127。0。0。1".encode(), "١٢٧.٠.٠.١".encode(),
    "1.2.3.４".encode(), "1．2．3．4".encode(), "1.2.3.4。".encode(), "𝟏.2.3.4".encode(),
    "1.2.3.4\u00a0".encode(), "\u00a01.2.3.4".encode(), "1.2.3.4/é".encode(), "é.1.2.3".encode(),
    "1.2.3.4?é".encode(), "user\u00e9@1.2.3.4".encode(), "1.2.3.4\u2028".encode(),
    "１.２.３.４".encode(), "0x７f.1".encode(), "¹.2.3.4".encode(), "1.2.3.4\u200b".encode(),
    "ß.1.2.3".encode(), "१.२.३.४".encode(), "1\uff0e2.3.4".encode(), "1\u30022.3.4".encode(),
    b"1.2.3.\xe9", b"\xff1.2.3.4", b"1.2.3.4\x80", b"1.2.3.4/\xe9", b"1.2.3.4 \xe9",
    b"\xa01.2.3.4",
    b"1.2.\xb2.4", b"\xc3", b"1.2.3.4\xc3", b"1.2.3.4?\xff",
]


def percent_escape(rng, text):
    """`text` with one of its characters written as a percent escape, now and then."""
    if not text or rng.random() < 0.9:
        return text
    at = rng.randrange(len(text))
    escape = f"%{ord(text[at]):02X}" if rng.random() < 0.5 else f"%{ord(text[at]):02x}"
    return text[:at] + escape + text[at + 1:]


def random_field(rng):
    """One field in one of the spellings that the readers disagree on."""
    kind = rng.randrange(14)
    small = rng.choice([0, 1, 7, 8, 9, 10, 127, 128, 255, rng.randrange(256)])
    big = rng.choice([256, 377, 999, 65535, 65536, 16777215, 16777216, 2**31, 2**32 - 1, 2**32,
                      rng.randrange(256, 2**33)])
    if kind <= 3:
        return str(small)
    if kind == 4:
        return str(big)
    if kind == 5:
        return "0" * rng.randrange(1, 4) + str(small)
    if kind == 6:
        return "0" + format(rng.choice([small, big & 0o777]), "o")
    if kind == 7:
        return "0" + "".join(rng.choice("0123456789") for _ in range(rng.randrange(1, 4)))
    if kind == 8:
        digits = format(rng.choice([small, big]), rng.choice(["x", "X"]))
        return rng.choice(["0x", "0X"]) + "0" * rng.randrange(0, 3) * (rng.random() < 0.3) + digits
    if kind == 9:
        return rng.choice(["0x", "0X", "0xg", "0x1g", "0xx"])
    if kind == 10:
        return ""
    if kind == 11:
        return f"{rng.randrange(1, 10)}{rng.choice('eEdD')}{rng.choice(['', '+', '-'])}" \
               f"{rng.randrange(0, 4)}"
    if kind == 12:
        return rng.choice(["&H", "&h"]) + format(rng.randrange(300), "X")
    return str(small) + rng.choice(["x", "a", "g", "/", ":", "-", "e", "_"])


def random_strings(rng, count):
    """`count` strings of 1 to 5 random fields, with a trailing dot, junk, white space and
    percent escapes now and then."""
    strings = []
    for _ in range(count):
        fields = rng.choices([1, 2, 3, 4, 5], weights=[2, 2, 2, 8, 1])[0]
        text = ".".join(random_field(rng) for _ in range(fields))
        if rng.random() < 0.1:
            text += "."
        if rng.random() < 0.1:
            text += rng.choice([" junk", "x", "/8", ":80", ":99999", "?q", "#f", "\\x", "@h"])
        if rng.random() < 0.06:
            text += rng.choice([" ", "\t", "\r"])
        if rng.random() < 0.04:
            text = rng.choice([" ", "\t", "\r", "user@", "//"]) + text
        strings.append(percent_escape(rng, text).encode())
    return strings


def corpus():
    """Every string of the list: the hand-written ones, the non-ASCII ones, the table's, the
    generated ones, and the longest string that is judged and one a byte longer. No string holds
    a line feed."""
    rng = random.Random(33)
    strings = [s.encode() for s in HAND_WRITTEN] + NON_ASCII + [s for s, _ in TABLE]
    strings += random_strings(rng, 1600)
    strings += [b"1.2.3." + b"0" * (LONGEST - 7) + b"4", b"1.2.3." + b"0" * (LONGEST - 6) + b"4"]
    seen = set()
    unique = [s for s in strings if not (s in seen or seen.add(s))]
    assert all(b"\n" not in s for s in unique)
    return unique


def escape(string):
    """The INPUT column: the string's bytes with control bytes, DEL, bytes of 0x80 and above and
    the backslash written \\xHH."""
    return b"".join(b"\\x%02X" % byte if byte < 0x20 or byte == 0x7F or byte >= 0x80 or byte == 0x5C
                    else bytes([byte]) for byte in string)


LIBC = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)


def as_c_string(string):
    """The string as C sees it: up to its first NUL byte."""
    return string.split(b"\0", 1)[0]


def bsd_reading(string):
    """glibc's inet_aton on the string."""
    packed = ctypes.create_string_buffer(4)
    if not LIBC.inet_aton(as_c_string(string), packed):
        return "-"
    return socket.inet_ntoa(packed.raw)


def pton_reading(string):
    """glibc's inet_pton on the string, or None where it holds a NUL byte (C would stop there)."""
    if b"\0" in string:
        return None
    packed = ctypes.create_string_buffer(4)
    if LIBC.inet_pton(socket.AF_INET, string, packed) != 1:
        return "-"
    return socket.inet_ntoa(packed.raw)


def strict_reading(string):
    """Python's ipaddress on the string (its non-ASCII bytes as Latin-1 characters, which it
    rejects as it rejects any non-ASCII digit)."""
    try:
        return str(ipaddress.IPv4Address(string.decode("latin-1")))
    except ipaddress.AddressValueError:
        return "-"


# Node's URL parser on each string of a JSON array read from standard input: its hostname, or
# null where the URL fails.
NODE_SCRIPT = r"""
let text = "";
process.stdin.setEncoding("utf8");
process.stdin.on("data", (chunk) => { text += chunk; });
process.stdin.on("end", () => {
  const hosts = JSON.parse(text).map((s) => {
    try { return new URL("http://" + s + "/").hostname; } catch (e) { return null; }
  });
  process.stdout.write(JSON.stringify(hosts));
});
"""


def whatwg_readings(strings):
    """Node's reading of each string that is UTF-8 (None for the others): the address where the
    host is an IPv4 address, else "-"."""
    texts = {}
    for i, string in enumerate(strings):
        try:
            texts[i] = string.decode("utf-8")
        except UnicodeDecodeError:
            pass
    done = subprocess.run([NODE, "-e", NODE_SCRIPT],
                          input=json.dumps(list(texts.values())).encode(), capture_output=True,
                          timeout=TIMEOUT, check=True)
    hosts = dict(zip(texts, json.loads(done.stdout)))
    readings = [None] * len(strings)
    for i, host in hosts.items():
        is_address = host is not None and re.fullmatch(r"\d{1,3}(\.\d{1,3}){3}", host)
        readings[i] = host if is_address else "-"
    return readings


def may_go_unjudged(string):
    """Whether the URL column may be `?`: a byte of 0x80 or above, or a percent escape of one
    once the URL parser has removed tabs and line ends."""
    url_text = re.sub(rb"[\t\r\n]", b"", string)
    return any(byte >= 0x80 for byte in string) or bool(re.search(rb"%[89a-fA-F][0-9a-fA-F]",
                                                                   url_text))


def verdict(readings):
    """The verdict over the judged readings (`?` left out)."""
    judged = [r for r in readings if r != "?"]
    addresses = {r for r in judged if r != "-"}
    if len(addresses) > 1:
        return "conflict"
    if addresses and "-" in judged:
        return "split"
    return "same" if addresses else "none"


# Strings and their whole expected line but for INPUT, their escape: VERDICT STRICT BSD WHATWG
# TAVRIX TAGS. It pins the tags and the format; its readings are checked against the oracles too.
TABLE = [
    (b"1.2.3.4", "same 1.2.3.4 1.2.3.4 1.2.3.4 1.2.3.4 -"),
    (b"0127.0.0.1", "conflict - 87.0.0.1 87.0.0.1 127.0.0.1 leading-zero"),
    (b"010.010.010.010", "conflict - 8.8.8.8 8.8.8.8 10.10.10.10 leading-zero"),
    (b"0x7f.0.0.1", "conflict - 127.0.0.1 127.0.0.1 0.0.0.1 hex"),
    (b"0x7F000001", "split - 127.0.0.1 127.0.0.1 - hex,short-form"),
    (b"0X7F.1", "split - 127.0.0.1 127.0.0.1 - hex,short-form"),
    (b"127.1", "split - 127.0.0.1 127.0.0.1 - short-form"),
    (b"2130706433", "split - 127.0.0.1 127.0.0.1 - short-form"),
    (b"0.0.0.0", "split 0.0.0.0 0.0.0.0 0.0.0.0 - -"),
    (b"1.2.3.4 junk", "split - 1.2.3.4 - 1.2.3.4 whitespace,trailing-junk"),
    (b" 1.2.3.4", "split - - - 1.2.3.4 whitespace"),
    (b"1.2.3.4\t", "split - 1.2.3.4 1.2.3.4 1.2.3.4 whitespace"),
    (b"1.2.3.4x", "split - - - 1.2.3.4 trailing-junk"),
    (b"1.2.3.4/24", "split - - 1.2.3.4 1.2.3.4 trailing-junk"),
    (b"1.2.3.4:99999", "split - - - 1.2.3.4 trailing-junk"),
    (b"1.2.3.4\0junk", "split - 1.2.3.4 - 1.2.3.4 trailing-junk"),
    (b"1e2.0.0.1", "split - - - 100.0.0.1 exponent"),
    (b"1e-1.2.3.4", "split - - - 0.2.3.4 exponent"),
    (b"&HC0.&HA8.0.1", "split - - - 192.168.0.1 based"),
    (b"256.1.1.1", "none - - - - -"),
    (b"1.2.3.4.5", "none - - - - trailing-junk"),
    (b"4294967296", "none - - - - short-form"),
    (b"1.2.3.4.", "split - - 1.2.3.4 - trailing-dot"),
    (b"127.1.", "split - - 127.0.0.1 - short-form,trailing-dot"),
    (b"0377.0377.0377.0377", "split - 255.255.255.255 255.255.255.255 - leading-zero"),
    (b"08.1.1.1", "split - - - 8.1.1.1 leading-zero"),
    (b"%31.2.3.4", "conflict - - 1.2.3.4 0.2.3.4 percent"),
    (b"%", "none - - - - percent"),
    (b"a@b@1.2.3.4", "conflict - - 1.2.3.4 0.2.3.4 -"),
    (b"\\1.2.3.4", "conflict - - 1.2.3.4 0.2.3.4 -"),
    (b"+1.2.3.4", "split - - - 1.2.3.4 -"),
    (b"1.2.3.0x", "split - - 1.2.3.0 1.2.3.0 hex"),
    (b"1.2.3.0xg", "split - - - 1.2.3.0 hex,trailing-junk"),
    (b"0x", "split - - 0.0.0.0 - hex,short-form"),
    (b"1..2.3", "split - - - 1.0.2.3 -"),
    ("１２７．０．０．１".encode(), "none - - ? - non-ascii"),
    (b"1.2.3.\xe9", "split - - ? 1.2.3.0 non-ascii"),
    (b"%c3%a9.1.2.3", "split - - ? 0.1.2.3 percent"),
    (b"0x7f.1 x", "split - 127.0.0.1 - - hex,short-form,whitespace,trailing-junk"),
    (b"01.0x2.3.4.", "split - - 1.2.3.4 - leading-zero,hex,trailing-dot"),
]


def main():
    run, line_end, under_wine = tool_from_arguments(TIMEOUT)

    failures = 0

    def report(ok, what, detail=""):
        nonlocal failures
        failures += not ok
        print(f"{'ok  ' if ok else 'FAIL'} {what}" + (f"; {detail}" if detail and not ok else ""))

    if shutil.which(NODE) is None:
        report(False, "node, the URL Standard's oracle, is not installed (tools/setup installs "
               "Debian's nodejs)")
        sys.exit(1)

    strings = corpus()
    # The list: LF line ends, CR LF for every third line and for a string that ends in CR (whose
    # own CR the CR before the LF keeps), the last line without its line end.
    given = b""
    for i, string in enumerate(strings):
        end = b"\r\n" if i % 3 == 0 or string.endswith(b"\r") else b"\n"
        given += string + (end if i + 1 < len(strings) else b"")
    status, out, err = run(["/b", "/a", "-"], given)
    lines = out.split(line_end)
    report(lines[-1] == b"" and len(lines) - 1 == len(strings) and err == b"",
           f"/b /a - on {len(strings)} strings: {len(lines) - 1} lines, stderr {err[:200]!r}",
           f"expected {len(strings)} lines")
    lines = lines[:-1]
    if len(lines) != len(strings):
        sys.exit(1)
    _, address_out, _ = run(["/b", "/d", "-"], given)
    address_lines = address_out.split(line_end)[:-1]
    report(len(address_lines) == len(strings),
           f"/b /d - on the same lines: {len(address_lines)} lines")

    urls = whatwg_readings(strings)
    rows = {}
    wrong = {column: [] for column in ["format", "INPUT", "STRICT", "STRICT (inet_pton)", "BSD",
                                       "WHATWG", "WHATWG ?", "TAVRIX", "VERDICT"]}
    url_compared = 0
    split_or_conflict = False
    for i, (string, line) in enumerate(zip(strings, lines)):
        if len(string) > LONGEST:
            if line != b"":
                wrong["format"].append((string, line, b""))
            continue
        columns = line.split(b"\t")
        if len(columns) != 7:
            wrong["format"].append((string, line, "7 tab-separated columns"))
            continue
        got_verdict, strict, bsd, url, tavrix, tags, shown = columns
        rows[string] = line
        if shown != escape(string):
            wrong["INPUT"].append((string, shown, escape(string)))
        if strict.decode() != strict_reading(string):
            wrong["STRICT"].append((string, strict, strict_reading(string)))
        if pton_reading(string) not in (None, strict.decode()):
            wrong["STRICT (inet_pton)"].append((string, strict, pton_reading(string)))
        if bsd.decode() != bsd_reading(string):
            wrong["BSD"].append((string, bsd, bsd_reading(string)))
        if url == b"?":
            if not may_go_unjudged(string):
                wrong["WHATWG ?"].append((string, url, "judged: no byte >= 0x80, no %8x..%Fx"))
        elif urls[i] is not None:
            url_compared += 1
            if url.decode() != urls[i]:
                wrong["WHATWG"].append((string, url, urls[i]))
        if i < len(address_lines):
            expected_tavrix = address_lines[i].decode("latin-1") or "-"
            if tavrix.decode("latin-1") != expected_tavrix:
                wrong["TAVRIX"].append((string, tavrix, expected_tavrix))
        readings = [c.decode("latin-1") for c in (strict, bsd, url, tavrix)]
        if got_verdict.decode("latin-1") != verdict(readings):
            wrong["VERDICT"].append((string, got_verdict, verdict(readings)))
        split_or_conflict |= verdict(readings) in ("split", "conflict")
    for column, cases in wrong.items():
        what = {"format": "each line 7 tab-separated columns (an empty line for the long string)",
                "INPUT": "INPUT is the string's escape",
                "STRICT": "STRICT as Python's ipaddress reads it",
                "STRICT (inet_pton)": "STRICT as glibc's inet_pton reads it (no NUL byte)",
                "BSD": "BSD as glibc's inet_aton reads it",
                "WHATWG": f"WHATWG as Node's URL reads it ({url_compared} strings compared)",
                "WHATWG ?": "WHATWG `?` only for bytes >= 0x80 or their percent escapes",
                "TAVRIX": "TAVRIX as the tool's own /b /d - reads it",
                "VERDICT": "VERDICT from the four readings"}[column]
        report(not cases, f"{what}: {len(cases)} wrong",
               "; ".join(f"{string!r}: got {got!r}, expected {expected!r}"
                         for string, got, expected in cases[:10]))
    report(status == (2 if split_or_conflict else 0), f"/b /a - status {status}",
           f"expected {2 if split_or_conflict else 0}")

    # The table: whole lines, and its own readings against the oracles (a check of the table).
    for string, fields in TABLE:
        want = "\t".join(fields.split(" ")).encode() + b"\t" + escape(string)
        got = rows.get(string)
        oracle = [strict_reading(string), bsd_reading(string)]
        columns = fields.split(" ")
        table_right = columns[1:3] == oracle and verdict(columns[1:5]) == columns[0]
        report(got == want, f"/a on {string!r}: {got!r}",
               f"expected {want!r}" + ("" if table_right else " (the table's row is wrong)"))

    # Lists: statuses with and without /e, the banner never on standard output.
    plain = b"1.2.3.4\n256.1.1.1\nexample.com\n10.0.0.1\r\n"
    long_line = b"1.2.3." + b"0" * (LONGEST - 6) + b"4"
    list_cases = [
        (["/b", "/a", "-"], plain, 0, None),
        (["/a", "-"], plain, 0, 4),
        (["/b", "/a", "-", "/e"], plain, 0, 4),
        (["/b", "/a", "-"], plain + b"0127.0.0.1\n", 2, 5),
        (["/b", "/a", "-"], plain + long_line + b"\n", 0, 5),
        (["/b", "/a", "/e", "-"], plain + long_line + b"\n", 2, 5),
        (["/b", "/a", "-"], b"", 0, 0),
        (["/b", "/a", "/d", "-"], b"0127.0.0.1", 2, 1),
    ]
    for arguments, text, want_status, want_lines in list_cases:
        status, out, err = run(arguments, text)
        got_lines = out.split(line_end)
        ok = status == want_status and err == b"" and got_lines[-1] == b""
        if want_lines is not None:
            ok &= len(got_lines) - 1 == want_lines
        report(ok, f"{arguments} on {text[:60]!r}: status {status}, {len(got_lines) - 1} lines, "
               f"stderr {err[:200]!r}", f"expected status {want_status}, {want_lines} lines")

    # Single runs of a sample of the strings that a command line passes whole, several at a time:
    # the list's line, status 2 for split or conflict. Not a string that reads as a switch, nor
    # one that holds a help switch (which wins wherever it stands on the command line).
    passes_whole = [s for s in rows if s and s[:1] not in (b"/", b"-")
                    and not any(byte in b" \t\r\0'\"" or byte >= 0x80 for byte in s)
                    and not re.search(rb"[/-][hH?]", s)]
    # (Natively the table's strings too; under wine, where each run costs far more, a sample.)
    sample = random.Random(6943).sample(passes_whole, 30 if under_wine else 200)
    if not under_wine:
        sample = sorted(set(sample) | {s for s, _ in TABLE if s in passes_whole})
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=8)
    outcomes = list(pool.map(lambda s: run(["/b", "/a", s.decode()]), sample))
    mismatches = []
    for string, (status, out, err) in zip(sample, outcomes):
        want_status = 2 if rows[string].split(b"\t")[0] in (b"split", b"conflict") else 0
        if (status, out, err) != (want_status, rows[string] + line_end, b""):
            mismatches.append((string, (status, out, err), (want_status, rows[string] + line_end)))
    report(not mismatches, f"{len(sample)} single runs /b /a STRING: the list's line and status",
           "; ".join(f"{s!r}: got {g!r}, expected {e!r}" for s, g, e in mismatches[:10]))

    judged = b"1.2.3." + b"0" * (LONGEST - 7) + b"4"
    single_cases = [
        (["/a"], b"", 0),
        (["/b", "/a"], b"", 0),
        (["/b", "/a", "/e"], b"", 2),
        (["/b", "/a", long_line.decode()], b"", 0),
        (["/b", "/a", long_line.decode(), "/e"], b"", 2),
        (["/b", "/a", judged.decode()], b"split\t-\t1.2.3.4\t1.2.3.4\t1.2.3.4\tleading-zero\t"
         + judged, 2),
        (["/a", "1.2.3.4", "/?"], b"", 0),
        (["/b", "/a", "0127.0.0.1", "-h"], b"", 0),
        (["/a", "1.2.3.4"], b"same\t1.2.3.4\t1.2.3.4\t1.2.3.4\t1.2.3.4\t-\t1.2.3.4", 0),
        (["/a", "0x7f.1"], b"split\t-\t127.0.0.1\t127.0.0.1\t-\thex,short-form\t0x7f.1", 2),
        (["/b", "/a", "/e", "256.1.1.1"], b"none\t-\t-\t-\t-\t-\t256.1.1.1", 0),
        (["/b", "/d", "/a", "0127.0.0.1"], rows[b"0127.0.0.1"], 2),
        (["-A", "/b", "010.010.010.010"], rows[b"010.010.010.010"], 2),
    ]
    outcomes = list(pool.map(lambda case: run(case[0]), single_cases))
    pool.shutdown()
    for (arguments, want, want_status), (status, out, err) in zip(single_cases, outcomes):
        want_out = want + line_end if want else b""
        shown = [a if len(a) < 40 else f"{a[:12]}...({len(a)} bytes)" for a in arguments]
        report((status, out, err) == (want_status, want_out, b""),
               f"{shown}: {out[:80]!r}, status {status}, stderr {err[:200]!r}",
               f"expected {want_out[:80]!r}, status {want_status}, empty stderr")

    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
