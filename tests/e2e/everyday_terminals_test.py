#!/usr/bin/python3
"""The built tool in the surroundings that users meet every day, on tmux panes: keys typed ahead,
a slow link, pipelines, and many copies drawing on one terminal at once. (The screens' rules on
tmux, GNU screen and xterm are in screens_test.py.)

Usage: everyday_terminals_test.py TAVRIX VERSION
"""
import os
import shlex
import sys
import tempfile
import time
import unittest

HARNESS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness")
sys.path.insert(0, HARNESS)
import tmux_driver  # noqa: E402
from tmux_driver import text  # noqa: E402

TOOL = ""
VERSION = ""
RELAY = os.path.join(HARNESS, "relay.py")
INVALID = "Invalid IP address!"
GREY_ON_BLACK = (37, 40)


def tool(*args):
    return shlex.join([TOOL, *args])


class EverydayTerminalsTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.server = tmux_driver.Server("tavrix-everyday")
        cls.addClassCleanup(cls.server.close)
        cls.attribution = cls.server.run(tool()).rows[0]
        cls.banner = [cls.attribution, f"Tavrix.exe converter version {VERSION}",
                      "Run Tavrix /? for help"]

    def test_keys_typed_ahead_reach_the_shell(self):
        # "ls" typed without Enter while the command before the tool runs: the shell's next read
        # still gets it, once Enter is pressed after the tool has ended.
        with tempfile.TemporaryDirectory() as work:
            ended = os.path.join(work, "ended")
            script = (f"sleep 1; {tool('/b', 'x')}; touch {ended}; read line; "
                      "printf 'got[%s]\\n' \"$line\"; sleep 600")
            with self.server.session(script, 60, 6) as name:
                time.sleep(0.3)
                self.server.send_keys(name, "-l", "ls")
                deadline = time.monotonic() + 20
                while not os.path.exists(ended):
                    self.assertLess(time.monotonic(), deadline, "the tool did not end")
                    time.sleep(0.02)
                self.server.send_keys(name, "Enter")
                while not any("got[" in row for row in self.server.rows(name)):
                    self.assertLess(time.monotonic(), deadline, "the shell read nothing")
                    time.sleep(0.02)
                rows = [r.rstrip() for r in self.server.rows(name)]
        # The echo of the keys, the message drawn right behind it, the keys left for the shell.
        self.assertEqual(rows[:3], ["ls" + INVALID, "", "got[ls]"], rows)

    def test_a_slow_link_sends_nothing_to_the_shell_and_costs_no_wait(self):
        # 150 ms each way, then 250 ms: nothing is asked, so nothing comes back for the shell to
        # read, which it shows between the brackets.
        inner = ("s=$(stty -g); " + tool("1.2.3.4") +
                 "; stty -icanon -echo min 0 time 10; stray=$(cat -v); stty \"$s\"; "
                 "printf 'stray[%s]\\n' \"$stray\"; "
                 "[ \"$(stty -g)\" = \"$s\" ] && echo same modes")
        for each_way in ("0.15", "0.25"):
            with self.subTest(each_way=each_way):
                pane = self.server.run("printf abc; /usr/bin/python3 " + shlex.quote(RELAY) +
                                       " " + each_way + " sh -c " + shlex.quote(inner),
                                       timeout=30)
                self.assertEqual(pane.status, 0)
                self.assertEqual(text(pane), ["abc" + self.banner[0]] + self.banner[1:] +
                                 ["16909060", "stray[]", "same modes"])
                # Cell-exact: drawn from where the cursor stood, grey on black.
                self.assertEqual(pane.cells[0][2].colours(), (39, 49))
                self.assertEqual(pane.cells[0][3].colours(), GREY_ON_BLACK)
                self.assertEqual(pane.cells[3][0].colours(), (39, 49))

    def test_two_copies_in_a_pipeline_two_hundred_times(self):
        script = ("s=$(stty -g); changed=0; i=0; while [ $i -lt 200 ]; do " +
                  tool("/b", "abc") + " | " + tool("/b", "def") +
                  "; [ \"$(stty -g)\" = \"$s\" ] || changed=$((changed+1)); stty \"$s\"; "
                  "i=$((i+1)); done; echo \"modes changed $changed times\"")
        pane = self.server.run(script, height=30, timeout=120)
        self.assertEqual(pane.status, 0)
        # Every message whole on a row of its own: none drew over another.
        self.assertEqual(text(pane), [INVALID] * 28 + ["modes changed 0 times"])

    def test_eight_copies_at_once_fifty_times(self):
        # Each round ends by itself (no copy left waiting for a key), leaves the modes as they
        # were, and shows all sixteen messages whole, each copy's screen in one piece.
        addresses = "seq 1 16 | sed 's/$/.0.0.1/' | xargs -P8 -n1 "
        check = "; [ \"$(stty -g)\" = \"$s\" ] || echo modes changed"
        for round in range(50):
            with self.subTest(round=round):
                if round % 2:
                    pane = self.server.run("s=$(stty -g); " + addresses + tool("x") +
                                           " >/dev/null" + check, height=70, timeout=60)
                    self.assertEqual(text(pane), (self.banner + [INVALID]) * 16)
                else:
                    pane = self.server.run("s=$(stty -g); " + addresses + tool("/b", "x") +
                                           check, height=20, timeout=60)
                    self.assertEqual(text(pane), [INVALID] * 16)
                self.assertEqual(pane.status, 0)


if __name__ == "__main__":
    TOOL, VERSION = os.path.abspath(sys.argv[1]), sys.argv[2]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=1)
