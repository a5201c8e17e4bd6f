#!/usr/bin/python3
"""The CorvaneService program on a private Xvfb of 1024 x 768: the phone's pointer, buttons and keys
as a program on that screen sees them (xev, xdotool), keys left down released at the shut-down, and
window switching and show desktop under openbox and without a window manager. Xvfb runs outside the
test's PID namespace; the service and everything else run in a network and PID namespace of their own.
Needs root, Xvfb, openbox, xdotool, xev and xprop; skipped (exit 77) otherwise."""

import os
import shutil
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))
import test_service_program as program  # noqa: E402  the service and its client
import xvfb_server  # noqa: E402

TOOLS = ("/usr/bin/Xvfb", "/usr/bin/openbox", "/usr/bin/xdotool", "/usr/bin/xev", "/usr/bin/xprop")


def run(*argv):
    """The tool's output; empty when it fails or hangs."""
    try:
        return subprocess.run(argv, capture_output=True, text=True, timeout=20).stdout
    except subprocess.TimeoutExpired:
        return ""


def pointer():
    """(x, y) of the pointer as xdotool reports it."""
    fields = dict(item.split(":") for item in run("xdotool", "getmouselocation").split() if ":" in item)
    return int(fields.get("x", -1)), int(fields.get("y", -1))


def active_window():
    text = run("xdotool", "getactivewindow").strip()
    return int(text) if text.isdigit() else 0


class Watcher:
    """xev's window over the whole screen: the button and key events it reports, in order."""

    def __init__(self, root, name="watcher"):
        self.path = os.path.join(root, name + ".events")
        self.output = open(self.path, "w")
        self.process = subprocess.Popen(["stdbuf", "-oL", "xev", "-name", name, "-geometry", "1024x768+0+0",
                                         "-event", "button", "-event", "keyboard"],
                                        stdout=self.output, stderr=subprocess.DEVNULL)
        self.window = program.wait_until(lambda: self._window_id(name), timeout=60)

    @staticmethod
    def _window_id(name):
        ids = run("xdotool", "search", "--name", "^%s$" % name).split()
        return int(ids[0]) if ids else 0

    def events(self):
        """("ButtonPress", 4), ("KeyPress", "a"), ... in the order xev saw them."""
        seen = []
        with open(self.path, encoding="utf-8", errors="replace") as f:
            kind = None
            for line in f:
                if line and not line[0].isspace():
                    kind = line.split(" ")[0]
                elif kind in ("ButtonPress", "ButtonRelease") and " button " in line:
                    seen.append((kind, int(line.split(" button ")[1].split(",")[0])))
                elif kind in ("KeyPress", "KeyRelease") and "(keysym" in line:
                    seen.append((kind, line.split("(keysym ")[1].split(")")[0].split(", ")[1]))
        return seen

    def wait_events(self, count):
        program.wait_until(lambda: len(self.events()) >= count, timeout=30)
        return self.events()

    def close(self):
        self.process.kill()
        self.process.wait()
        self.output.close()


class DesktopTest(unittest.TestCase):
    def setUp(self):
        self.root = program.tempfile.mkdtemp(prefix="corvane-desktop-")
        os.chmod(self.root, 0o755)
        self.service = program.Service(self.root)
        self.client = program.ServiceClient(self.service.socket_path())
        self.addCleanup(shutil.rmtree, self.root, True)
        self.addCleanup(self.service.stop)
        self.addCleanup(self.client.close)

    def start_service(self):
        self.service.start()
        self.assertTrue(self.service.wait_answering(self.client), self.service.log()[-4000:])

    def start_window_manager(self):
        # A home of its own: openbox keeps state below it.
        manager = subprocess.Popen(["openbox", "--sm-disable"], env=self.service.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.addCleanup(manager.wait)
        self.addCleanup(manager.terminate)
        self.assertTrue(program.wait_until(lambda: "window id #" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")))

    def watcher(self, name="watcher"):
        watcher = Watcher(self.root, name)
        self.addCleanup(watcher.close)
        self.assertTrue(watcher.window, "xev did not show its window")
        return watcher

    def send(self, hex_bytes):
        self.client.send(b"\x00" + bytes.fromhex(hex_bytes))

    def test_absolute_and_relative_moves_put_the_pointer_where_the_bytes_say(self):
        self.start_service()
        for name, command, expected in (("bottom-right corner", "A2 FFFF FFFF", (1023, 767)),
                                        ("middle", "A2 8000 8000", (512, 384)),
                                        ("one unit left", "92 FFFF 0000", (511, 384)),
                                        ("top-left corner", "A2 0000 0000", (0, 0))):
            with self.subTest(name):
                self.send(command)
                self.assertTrue(program.wait_until(lambda: pointer() == expected, timeout=30),
                                "pointer at %s\n%s" % (pointer(), self.service.log()[-3000:]))

    def test_buttons_wheel_and_keys_reach_the_window_under_the_pointer_in_order(self):
        watcher = self.watcher()
        self.start_service()
        for command in ("A2 8000 8000", "A8 0000 FF88", "A4 8000 8000", "A7 8000 8000", "A5 8000 8000",
                        "A6 8000 8000", "B1 41", "B2 41", "B1 10", "B1 41", "B2 41", "B2 10",
                        "A0 8000 8000", "B1 00", "B3 41", "90"):
            self.send(command)
        press, release = "ButtonPress", "ButtonRelease"
        expected = [(press, 5), (release, 5), (press, 1), (release, 1), (press, 1), (release, 1), (press, 1),
                    (release, 1), (press, 3), (release, 3), ("KeyPress", "a"), ("KeyRelease", "a"),
                    ("KeyPress", "Shift_L"), ("KeyPress", "A"), ("KeyRelease", "A"), ("KeyRelease", "Shift_L")]
        self.assertEqual(watcher.wait_events(len(expected)), expected)
        # The commands that do nothing leave nothing behind the last one.
        self.send("B1 20")
        self.send("B2 20")
        self.assertEqual(watcher.wait_events(len(expected) + 2)[len(expected):],
                         [("KeyPress", "space"), ("KeyRelease", "space")])

    def test_a_key_left_down_is_up_once_the_service_has_ended(self):
        watcher = self.watcher()
        self.start_service()
        self.send("A2 8000 8000")
        self.send("B1 11")
        self.assertEqual(watcher.wait_events(1), [("KeyPress", "Control_L")])
        self.client.send(b"\x00\xff")
        self.assertEqual(self.service.process.wait(timeout=60), 0)
        self.assertEqual(watcher.wait_events(2), [("KeyPress", "Control_L"), ("KeyRelease", "Control_L")])

    def test_switch_window_and_show_desktop_under_a_window_manager(self):
        self.start_window_manager()
        # Window ids come from the X server's client slots, so their order is found, not made.
        windows = sorted(self.watcher("W%d" % n).window for n in (1, 2, 3))
        run("xdotool", "windowactivate", "--sync", str(windows[1]))
        self.start_service()
        for expected in (windows[2], windows[0]):
            self.client.send_json({"act": 2, "cmd": 2, "key": "switch_window"})
            self.assertEqual(self.client.receive()[0], program.styled(0))
            self.assertEqual(program.wait_until(lambda: active_window() == expected, timeout=30) and active_window(),
                             expected)
        visible = lambda: run("xdotool", "search", "--onlyvisible", "--name", "^W[123]$").split()  # noqa: E731
        self.assertEqual(len(visible()), 3)
        for ask in (1, 2):
            self.client.send_json({"act": 2, "cmd": 6})
            self.assertEqual(self.client.receive()[0], program.styled(0))
            self.assertTrue(program.wait_until(lambda: run("xprop", "-root", "_NET_SHOWING_DESKTOP").strip().
                                               endswith("= 1"), timeout=30), "after asking %d times" % ask)
            # What a person sees: none of the windows is on the screen any more.
            self.assertTrue(program.wait_until(lambda: not visible(), timeout=30))

    def test_without_window_manager_both_reply_zero_and_say_why(self):
        self.watcher("W1")
        self.start_service()
        for command in ({"act": 2, "cmd": 2, "key": "switch_window"}, {"act": 2, "cmd": 6}):
            self.client.send_json(command)
            self.assertEqual(self.client.receive()[0], program.styled(0))
        log = self.service.log()
        self.assertIn("no window manager runs: no windows to switch", log)
        self.assertIn("Show desktop failed. Error code: ", log)


def rerun(stage, *prefix, **env):
    """This script again, under `prefix`, at the next stage."""
    environment = dict(os.environ, CORVANE_DESKTOP_TEST_STAGE=stage, **env)
    return subprocess.run([*prefix, sys.executable, os.path.abspath(__file__), *sys.argv[1:]],
                          env=environment).returncode


def main():
    program.SERVICE, rest = program.service_from_arguments()
    stage = os.environ.get("CORVANE_DESKTOP_TEST_STAGE")
    if stage is None:
        if os.geteuid() != 0:
            print("SKIP: needs root for a network and PID namespace of its own")
            return 77
        missing = [tool for tool in TOOLS if not os.access(tool, os.X_OK)]
        if missing:
            print("SKIP: not installed: " + " ".join(missing))
            return 77
        return rerun("network", "unshare", "--net")
    if stage == "network":
        # The X server lives in the test's network namespace, so that every client reaches it by its
        # abstract socket there, which no server of another namespace can take over; and in the
        # machine's PID namespace, where its lock file is seen by every other server.
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
        server, display = xvfb_server.start_xvfb("1024x768")
        try:
            return rerun("tests", "unshare", "--pid", "--fork", "--mount-proc", DISPLAY=display)
        finally:
            server.send_signal(signal.SIGTERM)
            server.wait()
    result = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2)
    return 0 if result.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
