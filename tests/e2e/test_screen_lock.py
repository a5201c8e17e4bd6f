#!/usr/bin/python3
"""End-to-end: a screen lock where the teacher meets it, with the program Corvane started for real
and the installations, the fake elevated service and the phone side of test_main_program.py. The
session's lock state comes from logind: tests/fakes/fake_logind.py on a bus of the test's own,
which the program takes for the system bus. Over another program's full-screen window (a show,
tests/fakes/show_window.py) the phone opens the annotation, draws and opens the spotlight; while
the session is locked the tools are off the screen and the phone hears of the lock; once it is
unlocked they are back as they were. On a plain X server and under openbox. As root the whole run
happens in a network and PID namespace of its own."""

import contextlib
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import netns  # noqa: E402
import test_main_program as base  # noqa: E402
from test_main_program import (Installation, PhoneSide, lock_notice, save_screenshot, skip_unless_root_and,  # noqa: E402
                               wait_until)

FAKES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes")
WIDTH, HEIGHT = 1280, 800
SHOW = (0xF4, 0xF1, 0xE8)  # show_window.py's colour
# The spotlight's dark corner, and the ink in its spot in the middle of the screen.
CORNER, INK = (50, 50), (600, 400)


def screen_at(env, points):
    """The colours of the screen at `points`, from one screenshot."""
    data = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], env=env, capture_output=True,
                          timeout=60).stdout
    colours = []
    for x, y in points:
        i = (y * WIDTH + x) * 3
        colours.append(tuple(data[i:i + 3]) if i + 3 <= len(data) else None)
    return colours


def near(colour, expected, tolerance=12):
    return colour is not None and all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def is_green(colour):
    return colour is not None and colour[1] > 200 and colour[0] < 80 and colour[2] < 80


class Lines:
    """A fake program whose output lines are read on a thread of their own."""

    def __init__(self, argv, env):
        self.process = subprocess.Popen(argv, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=lambda: [self.lines.put(line.strip()) for line in self.process.stdout],
                         daemon=True).start()

    def line(self, prefix, timeout=30):
        try:
            while True:
                line = self.lines.get(timeout=timeout)
                if line.startswith(prefix):
                    return line
        except queue.Empty:
            return None

    def say(self, text, answer):
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()
        return self.line(answer)

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=20)


class ScreenLockTest(unittest.TestCase):
    def setUp(self):
        skip_unless_root_and(self, "import", "dbus-daemon", "openbox", "xprop")
        if subprocess.run(["/usr/bin/python3", "-c", "import dbus, gi"], capture_output=True).returncode != 0:
            self.skipTest("needs python3-dbus and python3-gi")

    def test_while_the_session_is_locked_the_tools_are_off_the_screen_and_come_back_after(self):
        for manager in (None, "openbox"):
            # Each desktop's program, bus and window manager end with its round.
            with self.subTest(desktop=manager or "plain-x"), contextlib.ExitStack() as ending:
                self.lock_over_the_tools(manager or "plain-x", manager == "openbox", ending)

    def lock_over_the_tools(self, name, with_openbox, ending):
        folder = tempfile.mkdtemp(prefix="corvane-logind-")
        ending.callback(shutil.rmtree, folder, True)
        address = f"unix:path={folder}/bus"
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address={address}"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        ending.callback(lambda: (bus.terminate(), bus.wait()))
        self.assertTrue(wait_until(lambda: os.path.exists(f"{folder}/bus"), 30), "no bus")
        inst = Installation()
        ending.callback(inst.close)
        inst.env["DBUS_SYSTEM_BUS_ADDRESS"] = address
        logind = Lines(["/usr/bin/python3", os.path.join(FAKES, "fake_logind.py")], inst.env)
        ending.callback(logind.close)
        self.assertIsNotNone(logind.line("READY"), "the fake logind did not start")
        if with_openbox:
            manager = subprocess.Popen(["openbox", "--sm-disable"], env=inst.env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            ending.callback(lambda: (manager.terminate(), manager.wait()))
            self.assertTrue(wait_until(lambda: "window id #" in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=inst.env, capture_output=True,
                text=True).stdout, 120), "openbox does not manage the screen")
        os.makedirs(inst.program_folder(), exist_ok=True)
        open(os.path.join(inst.program_folder(), "first"), "w").close()
        with netns.NamespacePair(tag="sl") as net, PhoneSide(net) as side:
            process = inst.start(prefix=net.pc_command([]))
            self.assertTrue(inst.wait_ready(process),
                            f"not ready (exit code {process.poll()})\n{inst.log()[-3000:]}")
            self.assertTrue(wait_until(lambda: "following the lock state of session" in inst.log(), 30),
                            inst.log()[-3000:])
            show = Lines(["/usr/bin/python3", os.path.join(FAKES, "show_window.py")], inst.env)
            ending.callback(show.close)
            self.assertIsNotNone(show.line("WINDOW "), "the show did not come up")
            self.assertEqual(side.call(lambda phone: phone.login()).json.get("result"), "1")
            side.call(self.open_tools)

            def shows(condition, shot):
                seen = {}
                ok = wait_until(lambda: seen.update(at=screen_at(inst.env, (CORNER, INK))) or condition(*seen["at"]),
                                30)
                save_screenshot(inst.env, f"lock-{name}-{shot}")
                return ok, seen

            def tools(corner, ink):
                return corner is not None and max(corner) < 40 and is_green(ink)

            ok, seen = shows(tools, "tools")
            self.assertTrue(ok, f"{name}: the tools do not show: {seen}")
            self.assertEqual(logind.say("lock", "LOCKED"), "LOCKED")
            self.assertEqual(side.call(lock_notice), 25, f"{name}: the phone heard of no lock")
            ok, seen = shows(lambda corner, ink: near(corner, SHOW) and near(ink, SHOW), "locked")
            self.assertTrue(ok, f"{name}: the tools stay on the screen while it is locked: {seen}")
            self.assertEqual(logind.say("unlock", "UNLOCKED"), "UNLOCKED")
            self.assertEqual(side.call(lock_notice), 26, f"{name}: the phone heard of no unlock")
            ok, seen = shows(tools, "unlocked")
            self.assertTrue(ok, f"{name}: the tools do not come back: {seen}")

    @staticmethod
    def open_tools(phone):
        phone.send_json({"act": 6, "cmd": 0, "retain": 0, "color": 0x00FF00, "penwidth": 10})
        if phone.wait_for(lambda m: m.json is not None and m.json.get("act") == 6 and m.json.get("cmd") == 20,
                          30) is None:
            raise AssertionError("no annotation")
        y = (INK[1] * 65535 // HEIGHT).to_bytes(2, "big")
        phone.send_bytes(bytes([0xD1]) + (200 * 65535 // WIDTH).to_bytes(2, "big") + y + bytes([0, 255, 0]))
        for x in range(240, 1080, 40):
            phone.send_bytes(bytes([0xD2]) + (x * 65535 // WIDTH).to_bytes(2, "big") + y)
        phone.send_bytes(bytes([0xD3]) + (1080 * 65535 // WIDTH).to_bytes(2, "big") + y)
        phone.send_json({"act": 10, "cmd": 10})


def main():
    return base.run_script(__file__, "CORVANE_SCREEN_LOCK_TEST_DISPLAY", size=f"{WIDTH}x{HEIGHT}")


if __name__ == "__main__":
    sys.exit(main())
