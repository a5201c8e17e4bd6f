#!/usr/bin/python3
"""End-to-end: the program Corvane ends while the phone's tools draw, with the installations, the
fake elevated service and the phone side of test_main_program.py. A hundred times over, the phone
logs in, puts a photo up, draws with the annotation pen and points with the laser pen, and the
program is asked to end while the strokes and points still come: it leaves through its exit
sequence, every time, without a crash, a sanitizer's report or a failure status. Its X server
going away while the tools draw and the magnifier and the spotlight come and go ends it too,
promptly and without a crash (Qt's X platform ends it with status 1 when its connection breaks),
whether the server is killed, ended, or ended a moment after the program was told to end, as at a
log-out, and the elevated service is told; under openbox and under xfwm4. A phone (or a forger's datagrams) toggling the spotlight
hundreds of times faster than windows are built leaves the GUI thread no backlog: an end a second
later builds no window. As root the whole run happens in a network and PID namespace of its own."""

import glob
import os
import random
import shutil
import signal
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import netns  # noqa: E402
import test_main_program as base  # noqa: E402
from test_main_program import Installation, PhoneSide, skip_unless_root_and, wait_until  # noqa: E402
import test_picture_viewer as pictures  # noqa: E402  (its test class is not this module's to run)
import xvfb_server  # noqa: E402

WIDTH, HEIGHT = 1280, 800
ENDS = 100


# What the phone switches on and off between its strokes, in turn: the spotlight and the zoom.
TOGGLES = ({"act": 10, "cmd": 10}, {"act": 10, "cmd": 20, "ratio": 2.0}, {"act": 10, "cmd": 11}, {"act": 10, "cmd": 22})


class Drawing:
    """The phone's pen and laser pen, sent without pause from a thread in the phone's namespace
    until stopped: strokes across the screen, the pointer moving along them, and every
    `toggle_every` points a tool switched on or off."""

    def __init__(self, net, phone, toggle_every=40):
        self.net, self.phone, self.toggle_every = net, phone, toggle_every
        self.sent = 0
        self.stopped = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        self.net.enter_phone_side()
        step = 0
        while not self.stopped.is_set():
            x, y = (step * 997) % 60000 + 2000, (step // 60 * 4000) % 60000 + 2000
            code = 0xD1 if step % 30 == 0 else 0xD3 if step % 30 == 29 else 0xD2
            point = x.to_bytes(2, "big") + y.to_bytes(2, "big")
            try:
                self.phone.send_bytes(bytes([code]) + point + (bytes([255, 0, 0]) if code == 0xD1 else b""))
                self.phone.send_bytes(bytes([0xC1]) + point + b"\0\0")
                if step % self.toggle_every == self.toggle_every - 1:
                    self.phone.send_json(TOGGLES[step // self.toggle_every % len(TOGGLES)])
            except OSError:
                return  # the program's namespace is going
            self.sent += 1
            step += 1

    def stop(self):
        self.stopped.set()
        self.thread.join(30)


def tools_drawing(side, net, toggle_every=40):
    """Logs the phone in, puts a photo up in a picture window, starts the annotation and the laser
    pen and keeps them drawing; the Drawing, once the program has taken some of it."""
    login = side.call(lambda phone: phone.login())
    if login is None or login.json.get("result") != "1":
        raise AssertionError("the phone did not log in")

    def photo(phone):
        name = pictures.PictureViewerTest.send_photo(phone, "课堂.jpg", pictures.quadrant_photo())
        phone.send_json({"act": 11, "cmd": 0, "template": "11", "opentype": 0, "color": 0xFF0000, "penwidth": 4})
        opened = phone.wait_for(pictures.is_act11(20), 30)
        if opened is None or not opened.json.get("result"):
            raise AssertionError(f"no picture window: {opened}")
        phone.send_json({"act": 11, "cmd": 1, "filename": name, "position": 1, "deviceUUID": pictures.PHONE})
        shown = phone.wait_for(pictures.is_act11(23), 30)
        if shown is None or not shown.json.get("result"):
            raise AssertionError(f"the photo does not show: {shown}")
        phone.send_json({"act": 6, "cmd": 0, "color": 0x00FF00, "penwidth": 8, "retain": 1})
        if phone.wait_for(lambda m: m.json is not None and m.json.get("act") == 6 and m.json.get("cmd") == 20,
                          30) is None:
            raise AssertionError("no annotation")
        phone.send_json({"act": 10, "cmd": 0, "cursor": 1})
        return phone

    phone = side.call(photo)
    drawing = Drawing(net, phone, toggle_every)
    if not wait_until(lambda: drawing.sent >= 200, 60):
        drawing.stop()
        raise AssertionError("the phone could not draw")
    return drawing


def sanitizer_reports(inst):
    text = ""
    for name in sorted(os.listdir(inst.root)):
        if name.startswith("sanitizer."):
            with open(os.path.join(inst.root, name), errors="replace") as report:
                text += report.read()
    return text


def thread_stacks(pid):
    """Every thread's stack of the running process `pid` and what its descriptors are, for the
    message of a program that does not end: where it waits, and on what."""
    descriptors = []
    try:
        names = sorted(os.listdir(f"/proc/{pid}/fd"), key=int)
    except OSError:
        return "(it ended meanwhile)"
    for name in names:
        try:
            descriptors.append(f"{name} -> {os.readlink(f'/proc/{pid}/fd/{name}')}")
        except OSError:
            pass
    if shutil.which("gdb") is None:
        return "\n".join(descriptors) + "\n(no gdb for the stacks)"
    result = subprocess.run(["gdb", "--batch", "--nx", "-p", str(pid), "-ex", "thread apply all bt"],
                            stdin=subprocess.DEVNULL, capture_output=True, text=True, errors="replace", timeout=120)
    return "\n".join(descriptors) + "\n" + result.stdout


def end_while_drawing(test, inst, tag, end, toggle_every=40, ready=None):
    """Starts the program of `inst` (after its first run) with a phone in the namespace pair `tag`,
    has the tools draw, ends the program with `end` while they do (once `ready` holds, when given)
    and waits for it: its exit status, None when it did not end within a minute (with its threads'
    stacks in `inst.stacks`); the seconds from `end` to its end in `inst.ending`."""
    os.makedirs(inst.program_folder(), exist_ok=True)
    open(os.path.join(inst.program_folder(), "first"), "w").close()
    inst.stacks = ""
    with netns.NamespacePair(tag=tag) as net, PhoneSide(net) as side:
        process = inst.start(prefix=net.pc_command([]))
        test.assertTrue(inst.wait_ready(process), f"not ready (exit code {process.poll()})")
        try:
            drawing = tools_drawing(side, net, toggle_every)
        except AssertionError as failure:
            raise AssertionError(f"{failure}\n{inst.log()[-3000:]}") from None
        try:
            if ready is not None:
                test.assertTrue(wait_until(ready, 60), f"not ready to end\n{inst.log()[-3000:]}")
            began = time.monotonic()
            end(process)
            if not wait_until(lambda: process.poll() is not None, 60):
                inst.stacks = thread_stacks(process.pid)
            inst.ending = time.monotonic() - began
            return process.poll()
        finally:
            drawing.stop()


class EndsWhileDrawingTest(unittest.TestCase):
    def setUp(self):
        skip_unless_root_and(self, "convert")

    def test_a_hundred_ends_while_the_tools_draw_and_a_photo_shows(self):
        for end in range(ENDS):
            inst = Installation()
            try:
                code = end_while_drawing(self, inst, "pe", lambda process: process.send_signal(signal.SIGTERM))
                self.assertIsNotNone(code, f"end {end}: the program does not end\n{inst.log()[-3000:]}\n"
                                           f"{inst.stacks}")
                report = inst.crash_reports() + sanitizer_reports(inst)
                self.assertEqual((code, report), (0, ""), f"end {end}\n{inst.log()[-3000:]}")
            finally:
                inst.close()


class TogglesPilingUpTest(unittest.TestCase):
    """The phone switches the spotlight on and off hundreds of times in a burst, on its connection
    or as datagrams from its address, and the program is told to end a second later."""

    PAIRS = 300
    BUILT = "SpotlightWindowController::createWindow"
    ASKED_TO_END = "asked to end; leaving through the exit sequence"
    # The last command on the connection, answered by the packet worker once it has handed the
    # spotlight on.
    LAST = {"act": 8, "cmd": 2}

    def setUp(self):
        skip_unless_root_and(self)

    def test_a_burst_of_toggles_leaves_no_spotlight_to_build_and_the_end_waits_for_none(self):
        for transport in ("connection", "datagrams"):
            with self.subTest(transport=transport):
                self.toggle_then_end(transport)

    def toggle_then_end(self, transport):
        inst = Installation()
        try:
            os.makedirs(inst.program_folder(), exist_ok=True)
            open(os.path.join(inst.program_folder(), "first"), "w").close()
            with netns.NamespacePair(tag="pt") as net, PhoneSide(net) as side:
                process = inst.start(prefix=net.pc_command([]))
                self.assertTrue(inst.wait_ready(process), f"not ready (exit code {process.poll()})")

                def toggle(phone):
                    with phone.open_connection() as connection:
                        login = phone.login(connection=connection)
                        if login is None or login.json.get("result") != "1":
                            raise AssertionError(f"the phone did not log in: {login}")
                        for _ in range(self.PAIRS):
                            for command in ({"act": 10, "cmd": 10}, {"act": 10, "cmd": 11}):
                                if transport == "connection":
                                    connection.send_json(command)
                                else:
                                    phone.send_json(command, transport="udp")
                        if transport == "datagrams":
                            return True  # datagrams beyond their allowance are dropped unanswered
                        connection.send_json(self.LAST)
                        return phone.wait_for(lambda m: m.json is not None and m.json.get("act") == 8
                                              and m.json.get("cmd") == 22, 60)

                self.assertIsNotNone(side.call(toggle), f"the last command is not answered\n{inst.log()[-3000:]}")
                time.sleep(1)  # the teacher's log-out comes a moment after the phone's last touch
                process.send_signal(signal.SIGTERM)
                ended = wait_until(lambda: process.poll() is not None, 60)
                self.assertTrue(ended, f"the program does not end\n{thread_stacks(process.pid)}")
                self.assertEqual(process.poll(), 0, inst.log()[-3000:])
            log = inst.log()
            marks = [("the end", log.rfind(self.ASKED_TO_END))]
            if transport == "connection":
                marks.append(("the last command", log.rfind("act 8 cmd 22 sent")))
            for what, at in marks:
                self.assertGreaterEqual(at, 0, f"{what} is not in the log\n{log[-3000:]}")
                built = log[at:].count(self.BUILT)
                self.assertLessEqual(built, 1, f"{built} spotlight windows built after {what}, "
                                               f"{log.count(self.BUILT)} in all\n{log[at:][-3000:]}")
            self.assertEqual(sanitizer_reports(inst), "")
        finally:
            inst.close()


class ServerGoneTest(unittest.TestCase):
    """The X server goes away while the magnifier and the spotlight come and go between the
    phone's strokes, in each of the ways a session ends, under each window manager in turn."""

    # xfwm4 reads its settings over a session bus: a private one.
    MANAGERS = {"openbox": ["openbox", "--sm-disable"],
                "xfwm4": ["dbus-run-session", "--", "xfwm4", "--compositor=off"]}
    ENDS = 20
    # However the server goes, the program follows it at once; this leaves room for a loaded machine.
    PROMPTLY = 10.0

    def setUp(self):
        skip_unless_root_and(self, "convert", "Xvfb", "xprop", "dbus-run-session", "openbox", "xfwm4")

    @staticmethod
    def server_ends(server, signal_number):
        def end(process):
            server.send_signal(signal_number)
            server.wait()
        return end

    @staticmethod
    def log_out(server, delay):
        """As at a log-out: the program is told to end, and its X server goes `delay` seconds later."""
        def end(process):
            process.send_signal(signal.SIGTERM)
            time.sleep(delay)
            server.terminate()
            server.wait()
        return end

    def test_the_x_server_going_away_while_the_magnifier_and_the_spotlight_toggle_ends_the_program_cleanly(self):
        ways = (("killed", lambda server: self.server_ends(server, signal.SIGKILL)),
                ("ended", lambda server: self.server_ends(server, signal.SIGTERM)),
                ("at log-out", lambda server: self.log_out(server, 0.02 + 0.28 * random.random())))
        managers = sorted(self.MANAGERS)
        for n in range(self.ENDS):
            way, end = ways[n % len(ways)]
            manager = managers[n % len(managers)]
            with self.subTest(n=n, way=way, manager=manager):
                self.end_once(manager, end)

    def end_once(self, manager, end):
        server, display = xvfb_server.start_xvfb(f"{WIDTH}x{HEIGHT}")
        inst = Installation()
        desk = None
        try:
            inst.add_libraries()  # the magnifier's library among them
            inst.env["DISPLAY"] = display
            # A group of its own: dbus-run-session leaves its children when it alone is ended.
            desk = subprocess.Popen(self.MANAGERS[manager], env=inst.env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
            self.assertTrue(wait_until(lambda: "window id #" in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=inst.env, capture_output=True,
                text=True).stdout, 120), f"{manager} does not manage the screen")
            # The toggles come between the strokes: the zoom is up, or has been, before the end.
            code = end_while_drawing(self, inst, "px", end(server), toggle_every=3,
                                     ready=lambda: "MagInitialize" in inst.log())
            self.assertIsNotNone(code, f"the program lives on without its X server\n{inst.stacks}")
            # Qt's X platform ends the program with status 1 when its own connection breaks.
            self.assertIn(code, (0, 1), f"ended with {code}\n{inst.crash_reports()}\n{inst.log()[-3000:]}")
            crashes = glob.glob(os.path.join(inst.program_folder(), "crash-*.txt"))
            self.assertEqual((crashes, sanitizer_reports(inst)), ([], ""), inst.crash_reports())
            self.assertLess(inst.ending, self.PROMPTLY, inst.log()[-3000:])
            # However it ended, the service was told, and the laser pen's window loop, gone with
            # the server, said so once rather than for every point that still came.
            self.assertIn("00 FF", inst.service_lines(), inst.log()[-3000:])
            self.assertLessEqual(inst.log().count("the window loop has ended"), 1, inst.log()[-3000:])
        finally:
            if server.poll() is None:
                server.kill()
                server.wait()
            xvfb_server.clear_after_kill(server, display)
            if desk is not None:
                os.killpg(desk.pid, signal.SIGKILL)
                desk.wait()
            inst.close()


def main():
    return base.run_script(__file__, "CORVANE_PROGRAM_ENDS_TEST_DISPLAY", size=f"{WIDTH}x{HEIGHT}")


if __name__ == "__main__":
    sys.exit(main())
