#!/usr/bin/python3
"""Tavrix.exe under wine on a real terminal: a tmux pane of 100 by 30 on a private tmux server.

With no X display wine drives the pane through its tty console backend, which keeps a screen
buffer the size of the terminal and draws it with VT sequences, so the screen-buffer writes of the
display channel show up in the pane. Each case runs in a fresh session; the test waits for the
command's exit marker and compares the pane's text.

Usage: terminal_test.py --wine-run SCRIPT --prefix DIR --exe Tavrix.exe --version 1.0.1.2
           --attribution-text TEXT --web-address http://HOST/
           --other-exe Tavrix-other.exe --other-version 9.8.7.6 --bare-exe Tavrix-bare.exe
           --planted-dll version.dll --planted-probe probe.exe --launcher tavrix_launcher.exe
           --fatal-exit-probe fatal_exit_probe.exe

The second half runs copies of Tavrix.exe where users put them: in a folder whose name holds a
character outside the ANSI code page, under a path of more than 260 characters, beside a planted
version.dll (with wine told to prefer a version.dll found on the search path to its own), and in
a console whose modes a launcher sets and reads back around each run.
"""
import argparse
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
import tmux_driver  # noqa: E402

HELP = [
    "USAGE:",
    "  Tavrix.exe ipaddres [/b] [/? | /h]",
    "WHERE:",
    "  ipaddress Is the classic dotted form of an IP address (i.e 192.168.0.1).",
    "  /b        Suppress the banner (copyright info).",
    "  /? | /h   Display this help.",
]
MARKER = "[exit "


def show(server, command, width=100):
    """Runs the command and then the exit marker in a pane of the width and 30 rows; returns the
    pane's lines down to the last that holds something, trailing blanks cut."""
    try:
        pane = server.run(f'{command}; echo "{MARKER}$?]"', width=width, height=30, timeout=60,
                          poll=0.1)
    except tmux_driver.Unfinished as unfinished:
        pane = unfinished  # its screen then, which lacks the marker
    return tmux_driver.text(pane)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--attribution-text", required=True)
    parser.add_argument("--web-address", required=True)
    parser.add_argument("--other-exe", required=True, help="the tool with another version record")
    parser.add_argument("--other-version", required=True)
    parser.add_argument("--bare-exe", required=True, help="the tool without a version record")
    parser.add_argument("--planted-dll", required=True, help="the stand-in version.dll")
    parser.add_argument("--planted-probe", required=True,
                        help="a program that loads version.dll by the default search")
    parser.add_argument("--launcher", required=True, help="tavrix_launcher.exe")
    parser.add_argument("--fatal-exit-probe", required=True,
                        help="a program that sets up the console and ends through the fatal path")
    args = parser.parse_args()

    def under_wine(exe, *arguments):
        return " ".join(shlex.quote(part) for part in
                        [os.path.abspath(args.wine_run), "--prefix", os.path.abspath(args.prefix),
                         os.path.abspath(exe), *arguments])

    tool = under_wine(args.exe)
    # The attribution text and the host name of the web address (from position 8, 23 characters).
    attribution = args.attribution_text + args.web_address[7:7 + 23]
    banner = [attribution, f"Tavrix.exe converter version {args.version}",
              "Run Tavrix /? for help"]
    scratch = tempfile.mkdtemp(prefix="tavrix-win32-terminal-")
    out, err = os.path.join(scratch, "out"), os.path.join(scratch, "err")

    # (what the case shows, shell command, expected pane lines, expected files or None, width)
    cases = [
        ("no arguments: the banner with the version from the record", tool,
         banner + ["[exit 0]"], None),
        ("the version line comes from the running file's own record", under_wine(args.other_exe),
         [attribution, f"Tavrix.exe converter version {args.other_version}",
          "Run Tavrix /? for help", "[exit 0]"], None),
        ("without a version record the banner has no version line", under_wine(args.bare_exe),
         [attribution, "Run Tavrix /? for help", "[exit 0]"], None),
        ("/?: the help screen only", f"{tool} /?", [attribution] + HELP + ["[exit 0]"], None),
        ("abc: the banner, then the message", f"{tool} abc",
         banner + ["Invalid IP address!", "[exit 0]"], None),
        ("/B abc: the message alone", f"{tool} /B abc", ["Invalid IP address!", "[exit 0]"], None),
        ("/r: the dotted form on the same console", f"{tool} /r 3232235521",
         banner + ["192.168.0.1", "[exit 0]"], None),
        ("/r without a number: the message", f"{tool} /b /r", ["Invalid number!", "[exit 0]"],
         None),
        ("/c: the block's range", f"{tool} -b -C 10.1.2.3/8", ["167772160 184549375", "[exit 0]"],
         None),
        ("/c with prefix 33: the message", f"{tool} /b /c 10.0.0.0/33",
         ["Invalid address block!", "[exit 0]"], None),
        ("an address: the banner, then the number on the same console",
         f"{tool} 192.168.0.1", banner + ["3232235521", "[exit 0]"], None),
        ("standard output to a file: the banner stays on the console",
         f"{tool} 192.168.0.1 >{out}", banner + ["[exit 0]"], (b"3232235521\r\n", None)),
        ("both channels to files: nothing is shown, the number is in the file",
         f"{tool} 192.168.0.1 >{out} 2>{err}", ["[exit 0]"], (b"3232235521\r\n", b"")),
        ("both redirected, an invalid address: nothing anywhere",
         f"{tool} abc >{out} 2>{err}", ["[exit 0]"], (b"", b"")),
        # The cursor starts on the last row: every line scrolls the buffer up by one, and the
        # shell's own line end after the marker leaves one more blank row at the bottom.
        ("on the last row the screen scrolls", f"seq 1 40; {tool} abc",
         [str(n) for n in range(17, 41)] + banner + ["Invalid IP address!", "[exit 0]"], None),
        # A line longer than the buffer is wide goes on at column 0 of the next row.
        ("a line wider than the screen wraps at its edge", tool,
         [attribution[i:i + 40].rstrip() for i in range(0, len(attribution), 40)] + banner[1:]
         + ["[exit 0]"], None, 40),
    ]

    # Copies where users put them: (what the case shows, folder, files copied into it).
    odd_folder = os.path.join(scratch, "dir \u0416 tool")
    long_folder = scratch
    while len(long_folder) <= 280:
        long_folder = os.path.join(long_folder, "a folder name of forty characters, or so")
    planted_folder = os.path.join(scratch, "downloads")
    placed = [
        ("a folder named with a character outside the ANSI code page", odd_folder, [args.exe]),
        ("a path of more than 260 characters", long_folder, [args.exe]),
        ("a folder where a version.dll was planted beside Tavrix.exe", planted_folder,
         [args.exe, args.planted_dll, args.planted_probe]),
    ]
    for _, folder, files in placed:
        os.makedirs(folder, exist_ok=True)
        for file in files:
            shutil.copy(file, folder)
    marker = os.path.join(planted_folder, "version.dll.loaded")
    prefer_planted = "WINEDLLOVERRIDES=version=n,b "
    planted_probe = os.path.join(planted_folder, os.path.basename(args.planted_probe))
    planted_exe = os.path.join(planted_folder, "Tavrix.exe")
    modes_report = os.path.join(scratch, "modes")

    # The panes run under the environment that the test was given, its locale included.
    server = tmux_driver.Server("tavrix-win32", env=os.environ)
    failures = 0

    def report(ok, title, detail=""):
        nonlocal failures
        failures += not ok
        print(f"{'ok  ' if ok else 'FAIL'} {title}{'' if ok else detail}")

    try:
        for title, command, expected, files, *width in cases:
            for path in (out, err):
                if os.path.exists(path):
                    os.remove(path)
            lines = show(server, command, *width)
            ok = lines == expected
            detail = ""
            if files is not None:
                expected_out, expected_err = files
                got_out = open(out, "rb").read() if os.path.exists(out) else None
                got_err = open(err, "rb").read() if os.path.exists(err) else None
                if got_out != expected_out or (expected_err is not None and got_err != expected_err):
                    ok = False
                    detail = f"\n    files: stdout {got_out!r}, stderr {got_err!r}"
            report(ok, title, detail)
            if not ok:
                print("    pane:     " + "\n              ".join(repr(l) for l in lines))
                print("    expected: " + "\n              ".join(repr(l) for l in expected))

        for title, folder, _ in placed[:2]:
            exe = os.path.join(folder, "Tavrix.exe")
            lines = show(server, under_wine(exe))
            report(lines == banner + ["[exit 0]"], f"{title}: the banner has its version line",
                   f"\n    path of {len(exe)} characters; pane: {lines!r}")

        # The control first: a program that loads version.dll by the default search finds the
        # stand-in beside it, so the marker shows that the stand-in and wine's override work.
        lines = show(server, prefer_planted + under_wine(planted_probe))
        report(lines == ["[exit 0]"] and os.path.exists(marker),
               "control: an unguarded program beside the planted DLL loads it",
               f"\n    pane: {lines!r}, marker {os.path.exists(marker)}")
        if os.path.exists(marker):
            os.remove(marker)
        for arguments, expected in [((), banner), (("/b", "1.2.3.4"), ["16909060"])]:
            lines = show(server, prefer_planted + under_wine(planted_exe, *arguments))
            report(lines == expected + ["[exit 0]"] and not os.path.exists(marker),
                   f"beside a planted version.dll, {' '.join(arguments) or 'the banner'}: "
                   "it is never loaded", f"\n    pane: {lines!r}, marker {os.path.exists(marker)}")

        lines = show(server, under_wine(args.launcher, "--console-modes", args.exe,
                                        args.fatal_exit_probe) + f" >{modes_report}")
        got = open(modes_report).read() if os.path.exists(modes_report) else ""
        report(lines[-1:] == ["[exit 0]"],
               "the console's own modes are back after every run", "\n    " + got.rstrip()
               .replace("\n", "\n    "))
        # A list typed at the terminal ends on Ctrl+C, the terminal's modes as they were. Under
        # bash, which goes on after a child that an interrupt did not kill (dash ends with it).
        script = "exec bash -c " + shlex.quote(
            f"s=$(stty -g); {tool} /b -; echo ended; "
            "[ \"$(stty -g)\" = \"$s\" ] && echo same modes; sleep 600")
        with server.session(script, 80, 10) as name:
            # Typed once wine reads the terminal (raw, line input off): wine's console takes a
            # line typed ahead, which the terminal ended with LF, for an unfinished one.
            pane_tty = server.tmux("display-message", "-p", "-t", name, "#{pane_tty}").strip()
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline and " -icanon" not in subprocess.run(
                    ["stty", "-F", pane_tty, "-a"], capture_output=True, text=True).stdout:
                time.sleep(0.1)
            server.send_keys(name, "1.2.3.4", "Enter")
            rows = []
            for wanted, keys in (("16909060", ("C-c",)), ("same modes", ())):
                while wanted not in rows and time.monotonic() < deadline:
                    time.sleep(0.1)
                    rows = [r.rstrip() for r in server.rows(name)]
                if keys:
                    server.send_keys(name, *keys)
        report(rows[rows.index("16909060") + 1:][:2] == ["ended", "same modes"]
               if "16909060" in rows else False,
               "Ctrl+C ends a list typed at the terminal", f"\n    pane: {rows!r}")
        for title, check in (("copies take turns on the console's modes", ["--mode-turn", args.exe]),
                             ("pairs of copies started together leave the modes",
                              ["--mode-pairs", args.exe, "50"])):
            lines = show(server, under_wine(args.launcher, *check) + f" >{modes_report}")
            got = open(modes_report).read() if os.path.exists(modes_report) else ""
            report(lines[-1:] == ["[exit 0]"], title, "\n    " + got.rstrip())
    finally:
        server.close()
        shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
