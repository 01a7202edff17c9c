"""Runs commands in tmux panes of given sizes on a private tmux server with a socket of its own,
and reads back their screens: text, colours and renditions cell by cell, the cursor and the exit
status. The server is killed when the test is done with it."""

import contextlib
import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time

# A UTF-8 locale for tmux and the panes, whatever the tests themselves run under.
UTF8 = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
# The relay that stands between a pane and its shell, delaying both ways.
RELAY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "relay.py")


def over_slow_link(script, each_way):
    """The shell script as a pane runs it behind the relay, over a link that delays each way by
    each_way seconds; the script itself when each_way is None."""
    if each_way is None:
        return script
    return f"/usr/bin/python3 {shlex.quote(RELAY)} {each_way} sh -c " + shlex.quote(script)


def wait_for(done, what, deadline):
    """Polls done() until it holds; fails with what once the monotonic deadline has passed."""
    while not done():
        if time.monotonic() >= deadline:
            raise AssertionError(what)
        time.sleep(0.01)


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


class Unfinished(AssertionError):
    """A command that had not ended by its deadline; rows is its screen then."""

    def __init__(self, message, rows):
        super().__init__(message)
        self.rows = rows


_SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def _plain():
    return dict(foreground=39, background=49, bold=False, underline=False)


def screen_cells(captured, width, height):
    """The cells of capture-pane -e -N output: tmux gives each change of rendition once, where it
    happens, so the renditions run on from cell to cell and from row to row."""
    rendition = _plain()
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
                        rendition.update(_plain())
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
            row.append(Cell(" ", _plain()))
        rows.append(row[:width])
    return rows


def text(pane):
    """The rows down to the last one that holds something."""
    rows = list(pane.rows)
    while rows and not rows[-1]:
        rows.pop()
    return rows


class Server:
    """A private tmux server. A session that lives as long as the server keeps it from exiting
    between cases, where the next case could reach it while it is going away; close() (or the
    end of a with block) kills it."""

    def __init__(self, name="tavrix", env=UTF8):
        # The socket in a folder of its own, which goes with the server: tmux leaves it behind.
        self.folder = tempfile.mkdtemp(prefix=f"{name}-tmux-")
        self.socket = os.path.join(self.folder, "socket")
        self.env = env
        self.sessions = 0
        try:
            self.tmux("new-session", "-d", "-s", "keep", "exec sleep 600")
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], env=self.env,
                       capture_output=True)
        shutil.rmtree(self.folder, ignore_errors=True)

    def tmux(self, *args):
        done = subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null", *args],
                              env=self.env, capture_output=True, text=True)
        if done.returncode != 0:
            raise AssertionError(f"tmux {' '.join(args)}: {done.stderr.strip()}")
        return done.stdout

    @contextlib.contextmanager
    def session(self, command, width, height, cwd=None):
        """A session of one pane of width x height running a shell command; yields its name and
        kills it on leaving."""
        self.sessions += 1
        name = f"case{self.sessions}"
        self.tmux("new-session", "-d", "-s", name, "-x", str(width), "-y", str(height),
                  "-c", cwd or os.getcwd(), "sh -c " + shlex.quote(command))
        try:
            yield name
        finally:
            self.tmux("kill-session", "-t", name)

    def send_keys(self, name, *keys):
        self.tmux("send-keys", "-t", name, *keys)

    def rows(self, name, height=None):
        """The pane's rows as text, untrimmed."""
        return self.tmux("capture-pane", "-p", "-t", name).split("\n")[:height]

    def cells(self, name, width, height):
        return screen_cells(self.tmux("capture-pane", "-p", "-e", "-N", "-t", name), width,
                            height)

    def run(self, command, width=100, height=12, cwd=None, timeout=20, poll=0.005):
        """Runs a shell command in a fresh pane of width x height and waits for it to end. The
        exit status comes back in the pane's title, which tmux sets only after it has taken in
        every byte the command wrote before it."""
        script = f"{command}\nprintf '\\033]2;done:%d\\033\\\\' $?\nexec sleep 600"
        with self.session(script, width, height, cwd) as name:
            deadline = time.monotonic() + timeout
            while True:
                title = self.tmux("display-message", "-p", "-t", name, "#{pane_title}").strip()
                if title.startswith("done:"):
                    break
                if time.monotonic() > deadline:
                    rows = self.rows(name)
                    raise Unfinished(f"{command!r} did not finish; screen:\n" + "\n".join(rows),
                                     [r.rstrip(" ") for r in rows[:height]])
                time.sleep(poll)
            rows = self.rows(name, height)
            coloured = self.tmux("capture-pane", "-p", "-e", "-t", name).split("\n")[:height]
            cells = self.cells(name, width, height)
            x, y = self.tmux("display-message", "-p", "-t", name,
                             "#{cursor_x} #{cursor_y}").split()
            return Pane([r.rstrip(" ") for r in rows], coloured, (int(x), int(y)),
                        int(title[len("done:"):]), cells)
