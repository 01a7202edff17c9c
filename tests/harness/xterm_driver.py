"""Runs commands in xterm windows of given sizes on a private Xvfb display and reads back their
screens cell by cell: the shell script ends by asking xterm to print its screen (MC, CSI i),
which xterm hands, with every cell's renditions, to a command that keeps it in a file. The
display is ended when the test is done with it."""

import os
import shlex
import shutil
import struct
import subprocess
import tempfile
import time

import tmux_driver

UTF8 = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")


def available():
    return shutil.which("xterm") is not None and shutil.which("Xvfb") is not None


def _window_pixels(path):
    """The pixels of an xwd file of a 24- or 32-bit window: (width, height, rgb(x, y))."""
    with open(path, "rb") as f:
        data = f.read()
    field = lambda i: struct.unpack(">I", data[i * 4:i * 4 + 4])[0]
    header_size, width, height = field(0), field(4), field(5)
    bits_per_pixel, bytes_per_line, colours = field(11), field(12), field(19)
    byte_order = field(7)  # 0 LSBFirst
    start = header_size + colours * 12
    step = bits_per_pixel // 8

    def rgb(x, y):
        at = start + y * bytes_per_line + x * step
        pixel = int.from_bytes(data[at:at + step], "little" if byte_order == 0 else "big")
        return (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF

    return width, height, rgb


class Window:
    """What an xterm window shows: the colour behind a cell, in black on white xterm."""

    def __init__(self, path, columns, rows):
        self.width, self.height, self.rgb = _window_pixels(path)
        self.columns, self.rows = columns, rows

    def background(self, column, row):
        """The colour at the cell's corner, where no glyph of a blank cell reaches."""
        x = column * self.width // self.columns + 1
        y = row * self.height // self.rows + 1
        return self.rgb(x, y)


class Display:
    """A private Xvfb display, on a number that the server picks itself."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="tavrix-xterm-")
        self.cases = 0
        read, write = os.pipe()
        try:
            self.server = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-screen", "0",
                 "1600x1200x24"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
            os.close(write)
            write = None
            number = b""
            deadline = time.monotonic() + 20
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline:
                    raise AssertionError("Xvfb gave no display number")
                chunk = os.read(read, 16)
                if not chunk:
                    raise AssertionError("Xvfb ended at its start")
                number += chunk
            self.display = ":" + number.decode().strip()
        except BaseException:
            self.close()
            raise
        finally:
            os.close(read)
            if write is not None:
                os.close(write)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def close(self):
        if getattr(self, "server", None) is not None and self.server.poll() is None:
            self.server.terminate()
            self.server.wait(timeout=10)
        shutil.rmtree(self.folder, ignore_errors=True)

    def cells(self, command, width, height, timeout=20):
        """Runs a shell command in an xterm of width x height and returns its screen once the
        command has ended, as rows of tmux_driver.Cell, every column."""
        self.cases += 1
        dump = os.path.join(self.folder, f"screen{self.cases}")
        keep = f"cat > {shlex.quote(dump)}.part && mv {shlex.quote(dump)}.part {shlex.quote(dump)}"
        script = f"{command}\nprintf '\\033[i'\nsleep 5"
        terminal = subprocess.Popen(
            ["xterm", "-u8", "-geometry", f"{width}x{height}",
             "-xrm", f"XTerm*printerCommand: {keep}", "-xrm", "XTerm*printAttributes: 2",
             "-xrm", "XTerm*printerAutoClose: true", "-e", "sh", "-c", script],
            env=dict(UTF8, DISPLAY=self.display), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        try:
            tmux_driver.wait_for(lambda: os.path.exists(dump), f"no screen from {command!r}",
                                 time.monotonic() + timeout)
        finally:
            terminal.kill()
            terminal.wait()
        with open(dump, encoding="utf-8", errors="replace") as f:
            printed = f.read()
        # Each row comes as DECSWL, the cells with their renditions, a reset and CR LF.
        printed = printed.replace("\x1b#5", "").replace("\r", "")
        return tmux_driver.screen_cells(printed, width, height)

    def screenshot(self, command, width, height, done, timeout=20):
        """Runs a shell command in a black-on-white xterm of width x height without a border; once
        the file done exists (the command makes it), takes a picture of the window."""
        self.cases += 1
        wid = os.path.join(self.folder, f"window{self.cases}")
        picture = wid + ".xwd"
        waiter = (f"(until [ -e {shlex.quote(done)} ]; do sleep 0.02; done; "
                  f"echo $WINDOWID > {shlex.quote(wid)}.part; mv {shlex.quote(wid)}.part "
                  f"{shlex.quote(wid)}) & {command}")
        terminal = subprocess.Popen(
            ["xterm", "-u8", "-b", "0", "-fg", "black", "-bg", "white", "-geometry",
             f"{width}x{height}", "-e", "sh", "-c", waiter],
            env=dict(UTF8, DISPLAY=self.display), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        try:
            tmux_driver.wait_for(lambda: os.path.exists(wid), f"no window for {command!r}",
                                 time.monotonic() + timeout)
            with open(wid) as f:
                window = f.read().strip()
            # Taken again until two pictures half a second apart agree: a terminal inside the
            # window (tmux) may redraw a moment later.
            previous = None
            for attempt in range(10):
                subprocess.run(["xwd", "-silent", "-id", window, "-out", picture], check=True,
                               env=dict(UTF8, DISPLAY=self.display), timeout=timeout)
                with open(picture, "rb") as f:
                    taken = f.read()
                if taken == previous:
                    break
                previous = taken
                time.sleep(0.5)
        finally:
            terminal.kill()
            terminal.wait()
        return Window(picture, width, height)
