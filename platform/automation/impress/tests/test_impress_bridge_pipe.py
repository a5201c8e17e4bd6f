#!/usr/bin/python3
"""How the office helper reaches the office on its UNO pipe, whose socket lies in the machine-wide
/tmp: a listener another user made there under the pipe's name is refused at once, without a byte of
UNO; one of this user that never answers (a hung office) fails the helper within the time it was
given; and nothing there fails it once that time is out. The pipes have names of this run's own.

Usage: test_impress_bridge_pipe.py <folder of impress_bridge.py>; needs python3-uno, and root and
setpriv for the other user (that case skips otherwise)."""

import json
import os
import secrets
import select
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(HERE, "..")
HELPER = os.path.join(FOLDER, "impress_bridge.py")
LISTENER = os.path.join(HERE, "..", "..", "..", "..", "tests", "fakes", "counting_listener.py")
PYTHON = "/usr/bin/python3"
NOBODY = 65534
# The helper's own allowance for one try, and more than enough for its start besides.
GREETING_S = 3.0
SLACK_S = 10.0


def line_within(stream, seconds):
    """The next line of a child's output, or None when none comes within the time."""
    ready, _, _ = select.select([stream], [], [], seconds)
    return stream.readline() if ready else None


def end_process(process):
    """Kills a process that still runs and closes the pipes to it."""
    if process.poll() is None:
        process.kill()
        process.wait()
    for stream in (process.stdin, process.stdout):
        stream.close()


class Listener:
    """A listener on the socket of a pipe, run by `user` (None: this user)."""

    def __init__(self, path, user=None):
        prefix = [] if user is None else ["/usr/bin/setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups"]
        self.process = subprocess.Popen(prefix + [PYTHON, LISTENER, path], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.listening = line_within(self.process.stdout, SLACK_S) == "listening\n"

    def received(self):
        """The bytes its connections brought and how many it took, or None; it ends."""
        self.process.stdin.close()
        words = (line_within(self.process.stdout, SLACK_S) or "").split()
        self.process.wait(SLACK_S)
        return (int(words[1]), int(words[4])) if len(words) == 6 else None

    def close(self):
        end_process(self.process)


class Helper:
    """The office helper, started on a pipe with the seconds it may try."""

    def __init__(self, pipe, wait):
        self.wait = wait
        self.process = subprocess.Popen([PYTHON, HELPER, pipe, str(wait)], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)

    def greeting(self):
        """Its first line, as long as the time it was given and a try besides; None without one."""
        line = line_within(self.process.stdout, self.wait + GREETING_S + SLACK_S)
        return json.loads(line) if line else None

    def ended(self):
        try:
            self.process.wait(SLACK_S)
            return True
        except subprocess.TimeoutExpired:
            return False

    def close(self):
        end_process(self.process)


def pipe_socket(pipe):
    return f"/tmp/OSL_PIPE_{os.getuid()}_{pipe}"


class ReachingTheOfficeTest(unittest.TestCase):
    def test_listeners_on_the_pipe(self):
        cases = [
            # name, who listens (None: nobody does), seconds given, refused as taken, UNO spoken
            ("another user's listener", NOBODY, 5, True, False),
            ("a listener of this user that never answers", "self", 1, False, True),
            ("no listener", None, 1, False, False),
        ]
        for name, user, wait, taken, spoken in cases:
            with self.subTest(name):
                if user == NOBODY and not (os.geteuid() == 0 and os.access("/usr/bin/setpriv", os.X_OK)):
                    print(f"{name}: skipped, needs root and setpriv")
                    continue
                pipe = "corvane_impress_test_" + secrets.token_hex(8)
                listener = None
                if user is not None:
                    listener = Listener(pipe_socket(pipe), None if user == "self" else user)
                    self.addCleanup(listener.close)
                    self.assertTrue(listener.listening, "the listener did not come up")
                helper = Helper(pipe, wait)
                self.addCleanup(helper.close)
                greeting = helper.greeting()
                self.assertIsNotNone(greeting, "no greeting within the time given and one try")
                self.assertIn("failed", greeting)
                self.assertEqual(greeting.get("taken"), NOBODY if taken else None, greeting)
                self.assertTrue(helper.ended(), "the helper stays after its failure")
                if listener is not None:
                    received = listener.received()
                    self.assertIsNotNone(received)
                    self.assertGreater(received[1], 0, "the helper never came to the listener")
                    self.assertEqual(received[0] > 0, spoken, f"{received[0]} bytes reached the listener")


if __name__ == "__main__":
    unittest.main(verbosity=2)
