#!/usr/bin/python3
"""The built tool on a real terminal: each case runs in a tmux pane of its own size, and the
screen, the cursor and the exit status are read back once the pane's command has finished.

Usage: tmux_test.py TAVRIX VERSION
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time
import unittest

TOOL = ""
VERSION = ""
SOCKET = f"tavrix-e2e-{os.getpid()}-{time.monotonic_ns()}"
ENV = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")


def tmux(*args):
    done = subprocess.run(["tmux", "-L", SOCKET, "-f", "/dev/null", *args], env=ENV,
                          capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError(f"tmux {' '.join(args)}: {done.stderr.strip()}")
    return done.stdout


class Pane:
    """What a finished command left in its pane."""

    def __init__(self, rows, coloured, cursor, status, cells=None):
        self.rows = rows          # the visible rows, trailing blanks removed
        self.coloured = coloured  # the same rows with their colours as SGR sequences
        self.cursor = cursor      # (column, row)
        self.status = status
        self.cells = cells        # rows of Cell, every column


class Cell:
    """One cell of a captured screen: its character and renditions."""

    def __init__(self, char, rendition):
        self.char = char
        self.foreground = rendition["foreground"]  # an SGR colour code, 39 for the default
        self.background = rendition["background"]  # 49 for the default
        self.bold = rendition["bold"]
        self.underline = rendition["underline"]

    def colours(self):
        return (self.foreground, self.background)

    def __repr__(self):
        return f"Cell({self.char!r}, {self.foreground}, {self.background}, " \
               f"bold={self.bold}, underline={self.underline})"


_SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def screen_cells(captured, width, height):
    """The cells of capture-pane -e -N output: tmux gives each change of rendition once, where it
    happens, so the renditions run on from cell to cell and from row to row."""
    rendition = dict(foreground=39, background=49, bold=False, underline=False)
    rows = []
    for line in captured.split("\n")[:height]:
        row = []
        at = 0
        while at < len(line):
            match = _SGR.match(line, at)
            if match:
                codes = [int(c) if c else 0 for c in re.split("[;:]", match.group(1))]
                while codes:
                    code = codes.pop(0)
                    if code == 0:
                        rendition.update(foreground=39, background=49, bold=False,
                                         underline=False)
                    elif code == 1:
                        rendition["bold"] = True
                    elif code == 4:
                        rendition["underline"] = True
                    elif code == 22:
                        rendition["bold"] = False
                    elif code == 24:
                        rendition["underline"] = False
                    elif code in (38, 48):
                        del codes[:2 if codes[:1] == [5] else 4]
                        rendition["foreground" if code == 38 else "background"] = -1
                    elif 30 <= code <= 37 or 90 <= code <= 97 or code == 39:
                        rendition["foreground"] = code
                    elif 40 <= code <= 47 or 100 <= code <= 107 or code == 49:
                        rendition["background"] = code
                at = match.end()
                continue
            row.append(Cell(line[at], rendition))
            at += 1
        while len(row) < width:
            row.append(Cell(" ", dict(foreground=39, background=49, bold=False,
                                      underline=False)))
        rows.append(row[:width])
    return rows


_sessions = 0


def run(command, width=100, height=12, cwd=None, timeout=20):
    """Runs a shell command in a fresh pane of width x height and waits for it to end. The exit
    status comes back in the pane's title, which tmux sets only after it has taken in every byte
    the command wrote before it."""
    global _sessions
    _sessions += 1
    name = f"case{_sessions}"
    script = f"{command}\nprintf '\\033]2;done:%d\\033\\\\' $?\nexec sleep 600"
    tmux("new-session", "-d", "-s", name, "-x", str(width), "-y", str(height),
         "-c", cwd or os.getcwd(), "sh -c " + shlex.quote(script))
    try:
        deadline = time.monotonic() + timeout
        while True:
            title = tmux("display-message", "-p", "-t", name, "#{pane_title}").strip()
            if title.startswith("done:"):
                break
            if time.monotonic() > deadline:
                raise AssertionError(f"{command!r} did not finish; screen:\n" +
                                     tmux("capture-pane", "-p", "-t", name))
            time.sleep(0.005)
        rows = tmux("capture-pane", "-p", "-t", name).split("\n")[:height]
        coloured = tmux("capture-pane", "-p", "-e", "-t", name).split("\n")[:height]
        cells = screen_cells(tmux("capture-pane", "-p", "-e", "-N", "-t", name), width, height)
        x, y = tmux("display-message", "-p", "-t", name, "#{cursor_x} #{cursor_y}").split()
        return Pane([r.rstrip(" ") for r in rows], coloured, (int(x), int(y)),
                    int(title[len("done:"):]), cells)
    finally:
        tmux("kill-session", "-t", name)


def tool(*args):
    return " ".join(shlex.quote(a) for a in (TOOL, *args))


def text(pane):
    """The rows down to the last one that holds something."""
    rows = list(pane.rows)
    while rows and not rows[-1]:
        rows.pop()
    return rows


class TerminalTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.version_line = f"Tavrix.exe converter version {VERSION}"
        cls.hint = "Run Tavrix /? for help"
        # A session that lives as long as the tests, so the server never exits between cases.
        tmux("new-session", "-d", "-s", "keep", "exec sleep 600")
        pane = run(tool())
        cls.attribution = pane.rows[0]

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["tmux", "-L", SOCKET, "kill-server"], capture_output=True)

    def banner(self):
        return [self.attribution, self.version_line, self.hint]

    def test_banner_and_number(self):
        pane = run(tool("192.168.0.1"))
        self.assertTrue(self.attribution.startswith("Tavrix"), self.attribution)
        self.assertEqual(text(pane), self.banner() + ["3232235521"])
        self.assertEqual(pane.cursor, (0, 4))
        self.assertEqual(pane.status, 0)
        # The display's cells are light grey on black; the number comes in the terminal's own.
        # (capture-pane -e gives a colour where it changes.)
        self.assertRegex(pane.coloured[0], r"^(\x1b\[(37|40)m){2}Tavrix")
        self.assertRegex(pane.coloured[3], r"^(\x1b\[(39|49)m){2}3232235521$")

    def test_screens_and_exit_statuses(self):
        invalid = "Invalid IP address!"
        cases = [
            ((), self.banner()),
            (("abc",), self.banner() + [invalid]),
            (("0.0.0.0",), self.banner() + [invalid]),
            (("/b", "abc"), [invalid]),
            (("/b",), []),
            (("/B", "255.255.255.255"), ["4294967295"]),
            (("10.0.0.1", "192.168.0.1", "-bogus"), ["167772161"]),
            # The shell's words come back whole: one argument, or none at all.
            (("/b 1.2.3.4",), []),
            (("1.2.3.4 /b",), self.banner() + ["16909060"]),
            (("", "/b", "", "1.2.3.4"), ["16909060"]),
            (("",), self.banner()),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                pane = run(tool(*args))
                self.assertEqual(text(pane), expected)
                self.assertEqual(pane.status, 0)
                self.assertEqual(pane.cursor, (0, len(expected)))

    def test_help_wraps_and_scrolls_on_a_small_pane(self):
        pane = run(tool("/?"), width=30, height=5)
        # The last line is exactly 30 wide: the line end that follows leaves an empty row.
        self.assertEqual(pane.rows, ["  /b        Suppress the banne", "r (copyright info).",
                                     "  /? | /h   Display this help.", "", ""])
        self.assertEqual(pane.cursor, (0, 4))
        self.assertEqual(pane.status, 0)

    def test_help_on_a_pane_it_fits(self):
        pane = run(tool("1.2.3.4", "-H"), width=80, height=10)
        self.assertEqual(text(pane), [
            self.attribution, "USAGE:", "  Tavrix.exe ipaddres [/b] [/? | /h]", "WHERE:",
            "  ipaddress Is the classic dotted form of an IP address (i.e 192.168.0.1).",
            "  /b        Suppress the banner (copyright info).", "  /? | /h   Display this help."])
        self.assertEqual(pane.cursor, (0, 7))

    def test_text_starts_where_earlier_output_left_the_cursor(self):
        pane = run("printf abc; " + tool("1.2.3.4"))
        self.assertEqual(text(pane), ["abc" + self.attribution, self.version_line, self.hint,
                                      "16909060"])
        # Near the right edge the line goes on at column 0 of the next row.
        pane = run("printf '%95s' x; " + tool("1.2.3.4"))
        self.assertEqual(pane.rows[0][95:] + pane.rows[1], self.attribution)
        self.assertEqual(pane.rows[2:5], [self.version_line, self.hint, "16909060"])
        # On the last row every line end scrolls the screen up.
        pane = run("printf '\\n\\n\\n\\n'; " + tool("1.2.3.4"), height=5)
        self.assertEqual(pane.rows, self.banner() + ["16909060", ""])
        self.assertEqual(pane.cursor, (0, 4))

    def test_redirected_streams(self):
        with tempfile.TemporaryDirectory() as work:
            out, err = os.path.join(work, "out"), os.path.join(work, "err")

            for path in (out, err):
                open(path, "wb").close()

            def files():
                with open(out, "rb") as o, open(err, "rb") as e:
                    return o.read(), e.read()

            pane = run(tool("192.168.0.1") + " >out", cwd=work)
            self.assertEqual(files()[0], b"3232235521\n")
            self.assertEqual(text(pane), self.banner())
            self.assertEqual(pane.status, 0)

            pane = run(tool("192.168.0.1") + " 2>err", cwd=work)
            self.assertEqual(text(pane), self.banner() + ["3232235521"])

            # Both redirected: the display is not a terminal, and nothing is shown anywhere.
            for args in (("abc",), ("1.2.3.4",), ("/?",)):
                with self.subTest(args=args):
                    pane = run(tool(*args) + " >out 2>err </dev/null", cwd=work)
                    self.assertEqual(files(), (b"16909060\n" if args == ("1.2.3.4",) else b"",
                                               b""))
                    self.assertEqual(text(pane), [])
                    self.assertEqual(pane.status, 0)

    def test_lost_number_fails(self):
        for redirect in (">&-", ">/dev/full"):
            with self.subTest(redirect=redirect):
                pane = run(tool("1.2.3.4") + " " + redirect)
                self.assertEqual(pane.status, 1)
                self.assertEqual(text(pane), self.banner())
        # Nothing is lost when there is no number to write.
        pane = run(tool("abc") + " >/dev/full")
        self.assertEqual(pane.status, 0)

    def test_plain_lines_without_a_vt_terminal(self):
        for term in ("TERM=dumb", "env -u TERM"):
            with self.subTest(term=term):
                pane = run(f"printf abc; {term} " + tool("1.2.3.4", "/b", "x"))
                self.assertEqual(text(pane), ["abc16909060"])
                pane = run(f"printf abc; {term} " + tool("abc"))
                self.assertEqual(text(pane), ["abc" + self.attribution, self.version_line,
                                              self.hint, "Invalid IP address!"])
                self.assertEqual(pane.cursor, (0, 4))
                self.assertEqual(pane.status, 0)
                self.assertNotRegex("".join(pane.coloured), r"\x1b\[[0-9;]*[34][0-7]m")
        # A background job is not asked either: changing the terminal's modes would stop it.
        pane = run("set -m; " + tool("abc") + " & wait $!")
        self.assertEqual(text(pane), self.banner() + ["Invalid IP address!"])
        self.assertEqual(pane.status, 0)
        self.assertNotRegex("".join(pane.coloured), r"\x1b\[[0-9;]*[34][0-7]m")

    def test_executable_without_a_version_record(self):
        with tempfile.TemporaryDirectory() as work:
            bare = os.path.join(work, "tavrix-bare")
            subprocess.run(["objcopy", "--remove-section", ".tavrix_version", TOOL, bare],
                           check=True)
            pane = run(shlex.quote(bare) + " 1.2.3.4")
            self.assertEqual(text(pane), [self.attribution, self.hint, "16909060"])
            self.assertEqual(pane.status, 0)


if __name__ == "__main__":
    TOOL, VERSION = os.path.abspath(sys.argv[1]), sys.argv[2]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=1)
