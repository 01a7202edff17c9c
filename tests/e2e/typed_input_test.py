#!/usr/bin/python3
"""What the user types or pastes while the tool runs, in tmux, locally and over a slow link that
delays both ways by 250 ms, each beside the same loop with `sleep` in the tool's place as the
yardstick: a paste of 200 commands into a loop of drawing runs runs them all in order, keys typed
one by one during a loop of drawing runs arrive intact, and a list of 1,800 addresses pasted
into `tavrix -` is converted whole and ended by Ctrl+D. The tool never reads the terminal, so
the shell after it gets exactly what it would get with `sleep` there.

Usage: typed_input_test.py TAVRIX VERSION
"""
import ipaddress
import os
import shlex
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
import tmux_driver  # noqa: E402

TOOL = ""
SLOW_LINK = 0.25  # seconds each way
LINKS = (None, SLOW_LINK)  # locally, then over the slow link
# What stands in the tool's place in a loop: the tool drawing its banner, or the yardstick.
DRAWING_RUN = "{tool} 10.0.0.1"
YARDSTICK = "sleep 0.001"


def commands(work, count):
    """count shell commands of about 46 bytes each, each adding its number to a file."""
    out = os.path.join(work, "ran")
    return [f"echo step{i:05d} >> {shlex.quote(out)}  # typed\n" for i in range(count)], out


class TypedInputTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.server = tmux_driver.Server("tavrix-typed")
        cls.addClassCleanup(cls.server.close)

    def place(self, yardstick):
        return YARDSTICK if yardstick else DRAWING_RUN.format(tool=shlex.quote(TOOL))

    def pane(self, script, each_way, work):
        """A session running the script (behind the slow link if each_way), which starts by
        making the file "started"; yields the session's name once it has."""
        started = os.path.join(work, "started")
        script = f"touch {shlex.quote(started)}; {script}"
        return started, self.server.session(tmux_driver.over_slow_link(script, each_way), 100,
                                            20, cwd=work)

    def paste(self, name, work, text):
        path = os.path.join(work, "paste")
        with open(path, "w") as f:
            f.write(text)
        self.server.tmux("load-buffer", "-b", name, path)
        self.server.tmux("paste-buffer", "-d", "-b", name, "-t", name)

    def wait_for_lines(self, path, count, seconds):
        deadline = time.monotonic() + seconds

        def lines():
            if not os.path.exists(path):
                return 0
            with open(path) as f:
                return f.read().count("\n")
        tmux_driver.wait_for(lambda: lines() >= count, f"{lines()} of {count} lines in {path}",
                             deadline)
        time.sleep(0.1)
        with open(path) as f:
            return f.read().splitlines()

    def test_a_paste_into_a_loop_of_twelve_runs_runs_every_command_in_order(self):
        for each_way in LINKS:
            for yardstick in (True, False):
                with self.subTest(each_way=each_way, yardstick=yardstick), \
                        tempfile.TemporaryDirectory() as work:
                    typed, out = commands(work, 200)
                    self.assertGreater(len("".join(typed)), 9000)
                    # Each round rests a little, so that the paste lands inside the loop.
                    loop = (f"for i in $(seq 12); do {self.place(yardstick)}; sleep 0.05; "
                            "done; exec sh")
                    started, session = self.pane(loop, each_way, work)
                    with session as name:
                        tmux_driver.wait_for(lambda: os.path.exists(started), "no start",
                                             time.monotonic() + 20)
                        time.sleep(0.1)
                        self.paste(name, work, "".join(typed))
                        ran = self.wait_for_lines(out, 200, 150)
                    self.assertEqual(ran, [f"step{i:05d}" for i in range(200)])

    def test_keys_typed_one_by_one_during_a_loop_of_runs_arrive_intact(self):
        lines = ["echo abcdefghijklmnopqrstuvwxyz >> typed1.txt",
                 "echo 0123456789 >> 'typed 2.txt'",
                 "cat typed1.txt 'typed 2.txt' > ord2.txt"]
        for each_way in LINKS:
            for yardstick in (True, False):
                with self.subTest(each_way=each_way, yardstick=yardstick), \
                        tempfile.TemporaryDirectory() as work:
                    stop = os.path.join(work, "stop")
                    loop = (f"while [ ! -e {shlex.quote(stop)} ]; do {self.place(yardstick)}; "
                            "done; exec sh")
                    started, session = self.pane(loop, each_way, work)
                    with session as name:
                        tmux_driver.wait_for(lambda: os.path.exists(started), "no start",
                                             time.monotonic() + 20)
                        for line in lines:
                            for key in line:
                                self.server.send_keys(name, "-l", key)
                                time.sleep(0.04)
                            self.server.send_keys(name, "Enter")
                            time.sleep(0.04)
                        open(stop, "w").close()
                        got = self.wait_for_lines(os.path.join(work, "ord2.txt"), 2, 120)
                    self.assertEqual(got, ["abcdefghijklmnopqrstuvwxyz", "0123456789"])

    def test_a_list_pasted_into_the_list_mode_is_converted_whole_and_ctrl_d_ends_it(self):
        addresses = [f"10.{i // 256 % 256}.{i % 256}.{i % 7}" for i in range(1800)]
        numbers = [str(int(ipaddress.IPv4Address(a))) for a in addresses]
        for each_way in LINKS:
            for yardstick in (True, False):
                with self.subTest(each_way=each_way, yardstick=yardstick), \
                        tempfile.TemporaryDirectory() as work:
                    out, status = os.path.join(work, "out"), os.path.join(work, "status")
                    reader = "cat" if yardstick else shlex.quote(TOOL) + " -"
                    script = f"{reader} > out; echo $? > status; sleep 600"
                    started, session = self.pane(script, each_way, work)
                    with session as name:
                        tmux_driver.wait_for(lambda: os.path.exists(started), "no start",
                                             time.monotonic() + 20)
                        time.sleep(0.1)
                        self.paste(name, work, "\n".join(addresses) + "\n")
                        self.server.send_keys(name, "C-d")
                        self.wait_for_lines(status, 1, 150)
                        with open(out) as f:
                            got = f.read().splitlines()
                        with open(status) as f:
                            ended = f.read().strip()
                    self.assertEqual(ended, "0")
                    self.assertEqual(got, addresses if yardstick else numbers)


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=1)
