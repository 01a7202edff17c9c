#!/usr/bin/python3
"""The built tool on a real terminal: each case runs in a tmux pane of its own size, and the
screen, the cursor and the exit status are read back once the pane's command has finished.

Usage: tmux_test.py TAVRIX VERSION
"""
import os
import shlex
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
import syscalls  # noqa: E402
import tmux_driver  # noqa: E402
from tmux_driver import text  # noqa: E402

TOOL = ""
VERSION = ""


def tool(*args):
    return shlex.join([TOOL, *args])


class TerminalTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.version_line = f"Tavrix.exe converter version {VERSION}"
        cls.hint = "Run Tavrix /? for help"
        cls.server = tmux_driver.Server("tavrix-e2e")
        cls.addClassCleanup(cls.server.close)
        cls.attribution = cls.server.run(tool()).rows[0]

    def banner(self):
        return [self.attribution, self.version_line, self.hint]

    def test_banner_and_number(self):
        pane = self.server.run(tool("192.168.0.1"))
        self.assertTrue(self.attribution.startswith("Tavrix"), self.attribution)
        self.assertEqual(text(pane), self.banner() + ["3232235521"])
        self.assertEqual(pane.cursor, (0, 4))
        self.assertEqual(pane.status, 0)
        # The display's cells are light grey on black; the number comes in the terminal's own.
        # (capture-pane -e gives a colour where it changes; tmux 3.3a also names the default
        # colours at the start of a row, which 3.5a leaves out.)
        self.assertRegex(pane.coloured[0], r"^(\x1b\[(37|40)m){2}Tavrix")
        self.assertRegex(pane.coloured[3], r"^((\x1b\[(39|49)m){2})?3232235521$")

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
            # The other modes: their results in the terminal's own colours, their messages drawn.
            (("/r", "3232235521"), self.banner() + ["192.168.0.1"]),
            (("/b", "/r", "1e3"), ["Invalid number!"]),
            (("-R",), self.banner() + ["Invalid number!"]),
            (("/b", "/c", "10.1.2.3/8"), ["167772160 184549375"]),
            (("/b", "/c", "10.0.0.0/33"), ["Invalid address block!"]),
            (("/c", "/b"), ["Invalid address block!"]),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                pane = self.server.run(tool(*args))
                self.assertEqual(text(pane), expected)
                self.assertEqual(pane.status, 0)
                self.assertEqual(pane.cursor, (0, len(expected)))

    def test_help_wraps_and_scrolls_on_a_small_pane(self):
        pane = self.server.run(tool("/?"), width=30, height=5)
        # The last line is exactly 30 wide: the line end that follows leaves an empty row.
        self.assertEqual(pane.rows, ["  /b        Suppress the banne", "r (copyright info).",
                                     "  /? | /h   Display this help.", "", ""])
        self.assertEqual(pane.cursor, (0, 4))
        self.assertEqual(pane.status, 0)

    def test_help_on_a_pane_it_fits(self):
        pane = self.server.run(tool("1.2.3.4", "-H"), width=80, height=10)
        self.assertEqual(text(pane), [
            self.attribution, "USAGE:", "  Tavrix.exe ipaddres [/b] [/? | /h]", "WHERE:",
            "  ipaddress Is the classic dotted form of an IP address (i.e 192.168.0.1).",
            "  /b        Suppress the banner (copyright info).", "  /? | /h   Display this help."])
        self.assertEqual(pane.cursor, (0, 7))

    def test_text_starts_where_earlier_output_left_the_cursor(self):
        pane = self.server.run("printf abc; " + tool("1.2.3.4"))
        self.assertEqual(text(pane), ["abc" + self.attribution, self.version_line, self.hint,
                                      "16909060"])
        # Near the right edge the line goes on at column 0 of the next row.
        pane = self.server.run("printf '%95s' x; " + tool("1.2.3.4"))
        self.assertEqual(pane.rows[0][95:] + pane.rows[1], self.attribution)
        self.assertEqual(pane.rows[2:5], [self.version_line, self.hint, "16909060"])
        # On the last row every line end scrolls the screen up.
        pane = self.server.run("printf '\\n\\n\\n\\n'; " + tool("1.2.3.4"), height=5)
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

            pane = self.server.run(tool("192.168.0.1") + " >out", cwd=work)
            self.assertEqual(files()[0], b"3232235521\n")
            self.assertEqual(text(pane), self.banner())
            self.assertEqual(pane.status, 0)

            pane = self.server.run(tool("192.168.0.1") + " 2>err", cwd=work)
            self.assertEqual(text(pane), self.banner() + ["3232235521"])

            # Both redirected: the display is not a terminal, and nothing is shown anywhere.
            for args in (("abc",), ("1.2.3.4",), ("/?",)):
                with self.subTest(args=args):
                    pane = self.server.run(tool(*args) + " >out 2>err </dev/null", cwd=work)
                    self.assertEqual(files(), (b"16909060\n" if args == ("1.2.3.4",) else b"",
                                               b""))
                    self.assertEqual(text(pane), [])
                    self.assertEqual(pane.status, 0)

    def test_lost_number_fails(self):
        for redirect in (">&-", ">/dev/full"):
            with self.subTest(redirect=redirect):
                pane = self.server.run(tool("1.2.3.4") + " " + redirect)
                self.assertEqual(pane.status, 1)
                self.assertEqual(text(pane), self.banner())
        # Nothing is lost when there is no number to write.
        pane = self.server.run(tool("abc") + " >/dev/full")
        self.assertEqual(pane.status, 0)

    def test_plain_lines_without_a_vt_terminal(self):
        for term in ("TERM=dumb", "env -u TERM"):
            with self.subTest(term=term):
                pane = self.server.run(f"printf abc; {term} " + tool("1.2.3.4", "/b", "x"))
                self.assertEqual(text(pane), ["abc16909060"])
                pane = self.server.run(f"printf abc; {term} " + tool("abc"))
                self.assertEqual(text(pane), ["abc" + self.attribution, self.version_line,
                                              self.hint, "Invalid IP address!"])
                self.assertEqual(pane.cursor, (0, 4))
                self.assertEqual(pane.status, 0)
                self.assertNotRegex("".join(pane.coloured), r"\x1b\[[0-9;]*[34][0-7]m")
        # A background job is not asked either: changing the terminal's modes would stop it.
        pane = self.server.run("set -m; " + tool("abc") + " & wait $!")
        self.assertEqual(text(pane), self.banner() + ["Invalid IP address!"])
        self.assertEqual(pane.status, 0)
        self.assertNotRegex("".join(pane.coloured), r"\x1b\[[0-9;]*[34][0-7]m")

    @unittest.skipUnless(syscalls.works(), "strace cannot trace here")
    @unittest.skipIf(os.environ.get("TAVRIX_SANITIZED"), "the sanitizers do not run under strace")
    def test_a_drawing_run_never_reads_asks_or_changes_the_terminal(self):
        runs = [("1.2.3.4",), ("/?",), ("abc",), ("/r", "1e3"), ("/c", "x"), ("/r", "1"),
                ("/c", "10.0.0.0/8")]
        with tempfile.TemporaryDirectory() as work:
            log = os.path.join(work, "calls")
            for args in runs:
                with self.subTest(args=args):
                    pane = self.server.run(shlex.join(syscalls.prefix(log)) + " " + tool(*args))
                    self.assertEqual(pane.status, 0)
                    self.assertIn(self.hint if args[0] != "/?" else "USAGE:", text(pane))
                    traced = syscalls.calls(log)
                    self.assertIn("execve", [name for name, _ in traced])
                    self.assertEqual(syscalls.terminal_touches(traced), [], traced)

    def test_executable_without_a_version_record(self):
        with tempfile.TemporaryDirectory() as work:
            bare = os.path.join(work, "tavrix-bare")
            subprocess.run(["objcopy", "--remove-section", ".tavrix_version", TOOL, bare],
                           check=True)
            pane = self.server.run(shlex.quote(bare) + " 1.2.3.4")
            self.assertEqual(text(pane), [self.attribution, self.hint, "16909060"])
            self.assertEqual(pane.status, 0)


if __name__ == "__main__":
    TOOL, VERSION = os.path.abspath(sys.argv[1]), sys.argv[2]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=1)
