#!/usr/bin/python3
"""The screens on the terminals users have, tmux, GNU screen (inside tmux) and xterm (on a
private Xvfb display), for each rule of the console that a stream keeps or approximates: the
cursor at column 0 and mid-row, a text ending exactly at the right edge, the bottom row, a narrow
pane, a cursor in the last column, the user's colours and bold before and after; and 16 runs at
once on one terminal, each screen whole. After each run the script prints "@" in whatever
renditions are then in force: where it lands is where the tool left the cursor.

Usage: screens_test.py TAVRIX VERSION
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
import tmux_driver  # noqa: E402
import xterm_driver  # noqa: E402

TOOL = ""
VERSION = ""
INVALID = "Invalid IP address!"
GREY_ON_BLACK = (37, 40)
DEFAULT = (39, 49)
MARK = "; printf @"


def tool(*args):
    return shlex.join([TOOL, *args])


def rows(cells):
    """The rows as text, trailing blanks removed, down to the last one that holds something."""
    found = ["".join(cell.char for cell in row).rstrip() for row in cells]
    while found and not found[-1]:
        found.pop()
    return found


def mark(cells):
    """The cell (column, row) where the "@" printed after the tool landed."""
    for y, row in enumerate(cells):
        for x, cell in enumerate(row):
            if cell.char == "@":
                return x, y
    return None


class Tmux:
    name = "tmux"
    erases_in_current_colours = True  # back-colour erase
    keeps_renditions = False  # ignores XTPUSHSGR and XTPOPSGR

    def __init__(self):
        self.server = tmux_driver.Server("tavrix-screens")

    def close(self):
        self.server.close()

    def cells(self, command, width, height):
        return self.server.run(command, width=width, height=height).cells


class GnuScreen(Tmux):
    """GNU screen in a tmux pane: what it draws reaches tmux, which keeps it cell by cell."""
    name = "GNU screen"
    erases_in_current_colours = False

    def cells(self, command, width, height):
        with tempfile.TemporaryDirectory() as work:
            done = os.path.join(work, "done")
            sockets = os.path.join(work, "sockets")
            os.mkdir(sockets, 0o700)  # screen's own, whatever the system's state
            inner = f"{command}; touch {done}; sleep 600"
            screen = (f"SCREENDIR={shlex.quote(sockets)} exec screen -c /dev/null -q sh -c " +
                      shlex.quote(inner))
            try:
                with self.server.session(screen, width, height) as name:
                    tmux_driver.wait_for(lambda: os.path.exists(done), "no end under GNU screen",
                                         time.monotonic() + 20)
                    time.sleep(0.3)  # screen passes the last bytes on to tmux
                    return self.server.cells(name, width, height)
            finally:
                # Its pane killed, screen detaches and lives on: its session is ended here.
                subprocess.run(["screen", "-X", "quit"], env=dict(os.environ, SCREENDIR=sockets),
                               capture_output=True, timeout=20)
                deadline = time.monotonic() + 5
                while os.listdir(sockets) and time.monotonic() < deadline:
                    time.sleep(0.02)


class Xterm:
    name = "xterm"
    erases_in_current_colours = True
    keeps_renditions = True  # XTPUSHSGR and XTPOPSGR

    def __init__(self):
        self.display = xterm_driver.Display()

    def close(self):
        self.display.close()

    def cells(self, command, width, height):
        return self.display.cells(command, width, height)


def terminals():
    found = [Tmux]
    if shutil.which("screen"):
        found.append(GnuScreen)
    if xterm_driver.available():
        found.append(Xterm)
    return found


class ScreensTest(unittest.TestCase):
    """Each case runs on every terminal; the terminal's name is in each failure."""

    @classmethod
    def setUpClass(cls):
        cls.terminals = []
        for kind in terminals():
            terminal = kind()
            cls.addClassCleanup(terminal.close)
            cls.terminals.append(terminal)
        cls.attribution = rows(cls.terminals[0].cells(tool(), 100, 5))[0]
        cls.banner = [cls.attribution, f"Tavrix.exe converter version {VERSION}",
                      "Run Tavrix /? for help"]

    def each(self, before, args, width, height):
        """The screen of `before`, then the tool, then the mark, on each terminal, as (name,
        terminal, cells)."""
        return [(terminal.name, terminal,
                 terminal.cells(before + tool(*args) + MARK, width, height))
                for terminal in self.terminals]

    def test_text_starts_at_the_cursor_at_column_0_and_mid_row(self):
        for before, start in (("", 0), ("printf abc; ", 3)):
            for name, terminal, cells in self.each(before, ["/b", "x"], 40, 6):
                with self.subTest(terminal=name, before=before):
                    self.assertEqual(rows(cells), ["abc" * bool(start) + INVALID, "@"])
                    self.assertEqual(mark(cells), (0, 1))
                    if start:
                        self.assertEqual(cells[0][start - 1].colours(), DEFAULT)
                    for x in range(start, start + len(INVALID)):
                        self.assertEqual(cells[0][x].colours(), GREY_ON_BLACK, (x, cells[0]))
                    # The edge probe's blank, right after the text, in the screen's colours.
                    blank = cells[0][start + len(INVALID)]
                    self.assertEqual((blank.char, blank.colours()), (" ", GREY_ON_BLACK))
                    self.assertEqual(cells[0][start + len(INVALID) + 1].colours(), DEFAULT)

    def test_a_text_ending_at_the_right_edge_leaves_one_empty_row(self):
        # From mid-row, and from column 0 on a pane exactly as wide as the text.
        for before, width in (("printf '%21s' x; ", 40), ("", len(INVALID))):
            for name, terminal, cells in self.each(before, ["/b", "x"], width, 6):
                with self.subTest(terminal=name, before=before):
                    first = " " * 20 + "x" + INVALID if before else INVALID
                    self.assertEqual(rows(cells), [first, "", "@"])
                    self.assertEqual(mark(cells), (0, 2))

    def test_a_narrow_pane_wraps_every_line(self):
        expected = []
        for line in self.banner:
            expected += [line[i:i + 30] for i in range(0, len(line), 30)]
            if len(line) % 30 == 0:
                expected.append("")
        for name, terminal, cells in self.each("", ["1.2.3.4"], 30, 12):
            with self.subTest(terminal=name):
                self.assertEqual(rows(cells), expected + ["16909060", "@"])

    def test_the_bottom_row_scrolls_the_screen_up(self):
        for width, expected in ((40, ["", "", INVALID, "@"]), (len(INVALID),
                                                                ["", INVALID, "", "@"])):
            for name, terminal, cells in self.each("printf '\\n\\n\\n'; ", ["/b", "x"],
                                                   width, 4):
                with self.subTest(terminal=name, width=width):
                    self.assertEqual(rows(cells), expected)
                    self.assertEqual(mark(cells), (0, 3))

    def test_a_cursor_in_the_last_column(self):
        # Moved there: the text begins in that cell. Left there by a full row, with the wrap
        # still pending: the text begins on the next row, where a console's cursor stands.
        for before, expected in (("printf 'ab\\033[40G'; ", ["ab" + " " * 37 + "I",
                                                               INVALID[1:], "@"]),
                                 ("printf '%40s' x; ", [" " * 39 + "x", INVALID, "@"])):
            for name, terminal, cells in self.each(before, ["/b", "x"], 40, 6):
                with self.subTest(terminal=name, before=before):
                    self.assertEqual(rows(cells), expected)

    def test_the_users_renditions_before_and_after(self):
        user = (33, 44, True)
        for name, terminal, cells in self.each("printf '\\033[1;33;44mYB '; ", ["1.2.3.4"],
                                               80, 8):
            with self.subTest(terminal=name):
                rendition = lambda cell: (cell.foreground, cell.background, cell.bold)
                self.assertEqual(rows(cells), ["YB " + self.attribution] + self.banner[1:] +
                                 ["16909060", "@"])
                self.assertEqual(rendition(cells[0][0]), user)
                # The tool's cells alone are light grey on black, without the user's bold.
                self.assertEqual(rendition(cells[0][3]), (37, 40, False))
                self.assertEqual(rendition(cells[1][0]), (37, 40, False))
                # The number and what follows: the user's renditions where the terminal keeps
                # a stack of them, else the terminal's defaults.
                after = user if terminal.keeps_renditions else (39, 49, False)
                self.assertEqual(rendition(cells[3][0]), after)
                self.assertEqual(rendition(cells[4][0]), after)

    def test_sixteen_runs_at_once_each_screen_whole(self):
        runs = "seq 1 16 | xargs -P16 -n1 " + shlex.quote(TOOL) + " x"
        for terminal in self.terminals:
            cells = terminal.cells(runs + MARK, 80, 70)
            with self.subTest(terminal=terminal.name):
                self.assertEqual(rows(cells), (self.banner + [INVALID]) * 16 + ["@"])


@unittest.skipUnless(xterm_driver.available(), "xterm or Xvfb is not installed")
class ScrolledInRowsTest(unittest.TestCase):
    """The colour of the rows that the screen's line ends scroll in, as a black-on-white xterm
    shows them, directly and through tmux and GNU screen in it: neither tmux nor xterm keeps an
    erased cell's colour in what it prints of its screen, so the window itself is looked at."""

    WIDTH, HEIGHT = 30, 4
    BLACK, WHITE = (0, 0, 0), (255, 255, 255)

    @classmethod
    def setUpClass(cls):
        cls.display = xterm_driver.Display()
        cls.addClassCleanup(cls.display.close)

    def window(self, wrap, end=None):
        """The window once the tool has drawn on the bottom row, inside `wrap`, a function from
        the inner script and a work folder to the command that xterm runs; `end`, given the
        folder, ends what the command left running."""
        with tempfile.TemporaryDirectory() as work:
            done = os.path.join(work, "done")
            inner = "printf '\\n\\n\\n'; " + tool("/b", "x") + f"; touch {done}; sleep 600"
            try:
                return self.display.screenshot(wrap(inner, work), self.WIDTH, self.HEIGHT, done)
            finally:
                if end:
                    end(work)

    def check(self, window, scrolled_in, rest_of_the_row=WHITE):
        # Row 2: the message, its row's right part as it was; row 3: brought in by the line end.
        self.assertEqual(window.background(0, 2), self.BLACK)
        self.assertEqual(window.background(self.WIDTH - 1, 2), rest_of_the_row)
        self.assertEqual(window.background(self.WIDTH - 1, 3), scrolled_in)

    def test_xterm_brings_them_in_black(self):
        self.check(self.window(lambda inner, work: inner), self.BLACK)

    def test_tmux_brings_them_in_black(self):
        def in_tmux(inner, work):
            return (f"exec tmux -S {shlex.quote(os.path.join(work, 'tmux'))} -f /dev/null "
                    f"new-session {shlex.quote(inner)} \\; set status off")

        def end(work):
            subprocess.run(["tmux", "-S", os.path.join(work, "tmux"), "kill-server"],
                           capture_output=True, timeout=20)
        # tmux keeps the rest of the message's row as it was (its own record of the pane says
        # so), but at times redraws it in the screen's black: that part is not looked at.
        window = self.window(in_tmux, end)
        self.check(window, self.BLACK, window.background(self.WIDTH - 1, 2))

    @unittest.skipUnless(shutil.which("screen"), "GNU screen is not installed")
    def test_gnu_screen_brings_them_in_its_own_colours_before_5(self):
        def in_screen(inner, work):
            sockets = os.path.join(work, "sockets")
            os.mkdir(sockets, 0o700)
            return (f"SCREENDIR={shlex.quote(sockets)} exec screen -c /dev/null -q sh -c " +
                    shlex.quote(inner))

        def end(work):
            subprocess.run(["screen", "-X", "quit"],
                           env=dict(os.environ, SCREENDIR=os.path.join(work, "sockets")),
                           capture_output=True, timeout=20)
        # GNU screen 4 fills them in its own colours; screen 5 erases in the current ones.
        version = subprocess.run(["screen", "-v"], capture_output=True, text=True).stdout
        major = re.search(r"version (\d+)", version, re.IGNORECASE)
        scrolled_in = self.BLACK if major and int(major.group(1)) >= 5 else self.WHITE
        self.check(self.window(in_screen, end), scrolled_in)


if __name__ == "__main__":
    TOOL, VERSION = os.path.abspath(sys.argv[1]), sys.argv[2]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=1)
