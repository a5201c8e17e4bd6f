#!/usr/bin/python3
"""End-to-end: the program Corvane as a teacher meets it when it comes back, started for real on its
own Xvfb with the installations, the fake elevated service and the screen helpers of
test_main_program.py: quit with the phone connected and started again at once (the last run's
connection lingering in TIME_WAIT on the phone's port), a port another program holds at start-up
(told on the main window, listened on once free), the close button and a start for the tray (as
at log-on) on a desktop without a system tray, on a bare X server and under openbox, and the menus
without a compositing manager. As root
the whole run happens in a network and PID namespace of its own; without root it is skipped."""

import argparse
import os
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import netns  # noqa: E402
import test_main_program as base  # noqa: E402
from test_main_program import (Installation, PhoneSide, WindowClicks, click, main_window_geometry,  # noqa: E402
                               save_screenshot, skip_unless_root_and, start_openbox, wait_until)

PHONE_PORT = 7991
TEACHER_PHONE = "王老师的手机"
# The notice's colour, the panel's error text rgb(216, 25, 48).
ERROR_TEXT = (216, 25, 48)
# How long a teacher may wait for the phone's login once the program is up.
LOGIN_LIMIT = 10


def time_wait_on(net, port):
    """Whether the PC's namespace holds a connection in TIME_WAIT (state 06) on local port `port`."""
    table = subprocess.run(net.pc_command(["cat", "/proc/net/tcp"]), capture_output=True, text=True).stdout
    wanted = f":{port:04X}"
    return any(fields[1].endswith(wanted) and fields[3] == "06"
               for fields in (line.split() for line in table.splitlines()[1:]) if len(fields) > 3)


def pixels_like(env, geometry, colour, tolerance=40):
    """How many pixels of the screen within `geometry` are near `colour`."""
    x, y, width, height = geometry
    raw = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                          "-depth", "8", "rgb:-"], env=env, capture_output=True, timeout=60).stdout
    return sum(1 for i in range(0, len(raw) - 2, 3)
               if all(abs(raw[i + k] - colour[k]) <= tolerance for k in range(3)))


def mark_not_first_start(inst):
    """The program starts as after its first run: no first-run guide."""
    os.makedirs(inst.program_folder(), exist_ok=True)
    open(os.path.join(inst.program_folder(), "first"), "w").close()


def log_in(side, **kwargs):
    """The phone's login answer (act 1 cmd 22) within the teacher's patience, or None."""
    return side.call(lambda phone: phone.login(name=TEACHER_PHONE, timeout=LOGIN_LIMIT, **kwargs))


class RestartTest(unittest.TestCase):
    def setUp(self):
        skip_unless_root_and(self)

    def test_quit_with_the_phone_connected_and_start_again_at_once(self):
        inst = Installation()
        self.addCleanup(inst.close)
        mark_not_first_start(inst)
        with netns.NamespacePair(tag="rs") as net, PhoneSide(net) as side:
            first = inst.start(prefix=net.pc_command([]))
            self.assertTrue(inst.wait_ready(first), f"not ready (exit code {first.poll()})")
            kept = side.call(lambda phone: phone.open_connection())
            login = log_in(side, connection=kept)
            self.assertIsNotNone(login, "no login answer")
            self.assertEqual(login.json.get("result"), "1")

            first.send_signal(signal.SIGTERM)
            self.assertEqual(first.wait(timeout=60), 0)
            # The phone sees its connection end and closes it too: the PC's side lingers.
            side.call(lambda phone: kept.close())
            self.assertTrue(wait_until(lambda: time_wait_on(net, PHONE_PORT), timeout=30),
                            "the quit left no TIME_WAIT on the phone's port")

            second = inst.start(prefix=net.pc_command([]))
            # The log holds the first run's ready line too.
            self.assertTrue(wait_until(lambda: inst.log().count(base.READY_LINE) == 2 or second.poll() is not None,
                                       timeout=120) and second.poll() is None,
                            f"not ready (exit code {second.poll()})")
            self.assertTrue(time_wait_on(net, PHONE_PORT), "the TIME_WAIT was gone before the start")
            login = log_in(side)
            self.assertIsNotNone(login, "the phone cannot log in after the restart\n" + inst.log()[-3000:])
            self.assertEqual(login.json.get("result"), "1")
            self.assertNotIn("Tcp Command Server Start Error", inst.log())
            self.assertNotIn("File Server Start Error", inst.log())
            self.assertNotIn("listen network fail", inst.log())


class HeldPortTest(unittest.TestCase):
    def setUp(self):
        skip_unless_root_and(self, "import", "xwininfo")

    def test_a_port_another_program_holds_is_told_on_the_window_and_listened_on_once_free(self):
        inst = Installation()
        self.addCleanup(inst.close)
        mark_not_first_start(inst)
        # The teacher's desktop speaks Chinese.
        inst.env.update({"LANG": "zh_CN.UTF-8", "LANGUAGE": "zh_CN"})
        with netns.NamespacePair(tag="hp") as net, PhoneSide(net) as side:
            holder = subprocess.Popen(
                net.pc_command([sys.executable, "-c",
                                "import socket,sys\n"
                                "s=socket.socket(); s.bind(('0.0.0.0', %d)); s.listen(1)\n"
                                "print('READY', flush=True); sys.stdin.read()\n" % PHONE_PORT]),
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            self.addCleanup(lambda: (holder.kill(), holder.wait(), holder.stdout.close()))
            self.assertEqual(holder.stdout.readline().strip(), "READY")
            process = inst.start(prefix=net.pc_command([]))
            self.assertTrue(inst.wait_ready(process), f"not ready (exit code {process.poll()})")
            self.assertIn(f"port {PHONE_PORT} is held by another program", inst.log())
            window = wait_until(lambda: main_window_geometry(inst.env), timeout=30)
            self.assertIsNotNone(window, "the main window is not viewable")
            self.assertTrue(wait_until(lambda: pixels_like(inst.env, window, ERROR_TEXT) > 100, timeout=30),
                            "no notice in the error colour on the window")
            save_screenshot(inst.env, "port-in-use")

            holder.stdin.close()
            self.assertEqual(holder.wait(timeout=30), 0)
            freed = time.monotonic()
            self.assertTrue(wait_until(lambda: "every server listens now" in inst.log(), timeout=30),
                            inst.log()[-3000:])
            # Tried at most every 5 s: the teacher waits no longer once the port is free.
            self.assertLess(time.monotonic() - freed, 5 + 5)
            self.assertTrue(wait_until(lambda: pixels_like(inst.env, window, ERROR_TEXT) < 20, timeout=30),
                            "the notice stays once the port is free")
            save_screenshot(inst.env, "port-free")
            login = log_in(side)
            self.assertIsNotNone(login, "the phone cannot log in once the port is free")
            self.assertEqual(login.json.get("result"), "1")
            self.assertIsNone(process.poll())


class NoTrayTest(WindowClicks, unittest.TestCase):
    """A desktop without a system tray: the close button leaves a way back, and the menus draw no
    black band without a compositing manager."""

    def setUp(self):
        skip_unless_root_and(self, "xdotool", "xwininfo", "xprop", "openbox", "import")

    def close_window(self, inst, window):
        x, y, width, _ = window
        # The close button is the title bar's last, 48 pixels wide, inside the frame's one-pixel border.
        click(inst.env, x + width - 1 - 24, y + 1 + 24)
        self.assertTrue(wait_until(lambda: "no system tray: the window is minimised" in inst.log(), timeout=30),
                        "close did not minimise the window")

    def brought_back_by_a_second_start(self, inst, process):
        second = inst.start(prefix=base.PRIVATE_NAMESPACES)
        self.assertEqual(second.wait(timeout=60), 255)
        self.assertTrue(wait_until(lambda: main_window_geometry(inst.env), timeout=30), "not brought back")
        self.assertIsNone(process.poll())

    def test_the_close_button_leaves_the_window_within_reach(self):
        for desktop in ("bare", "openbox"):
            with self.subTest(desktop):
                inst, process, window = self.start_on(desktop)
                self.close_window(inst, window)
                self.assertIsNone(process.poll(), "close ended the program")
                if desktop == "bare":
                    # No window manager takes the window away: it stays where the teacher sees it.
                    self.assertIsNotNone(main_window_geometry(inst.env), "the window went")
                    save_screenshot(inst.env, "no-tray-closed-bare")
                else:
                    self.assertTrue(wait_until(lambda: main_window_geometry(inst.env) is None, timeout=30),
                                    "openbox did not minimise the window")
                    save_screenshot(inst.env, "no-tray-closed-openbox")
                    # The teacher's Alt+Tab brings it back, as it does any minimised window.
                    subprocess.run(["xdotool", "key", "alt+Tab"], env=inst.env, check=True, timeout=30)
                    self.assertTrue(wait_until(lambda: main_window_geometry(inst.env), timeout=30),
                                    "Alt+Tab did not bring the window back")
                    self.close_window(inst, main_window_geometry(inst.env))
                    self.assertTrue(wait_until(lambda: main_window_geometry(inst.env) is None, timeout=30))
                self.brought_back_by_a_second_start(inst, process)
                self.doCleanups()

    def test_a_start_for_the_tray_leaves_the_window_where_the_teacher_finds_it(self):
        # What the log-on entry starts, on a desktop without a tray: the window minimised, which
        # Alt+Tab brings back, not hidden where nothing but a second start would.
        inst = Installation()
        self.addCleanup(inst.close)
        start_openbox(self, inst.env)
        os.makedirs(inst.program_folder(), exist_ok=True)
        open(os.path.join(inst.program_folder(), "first"), "w").close()
        process = inst.start("-toTray", prefix=base.PRIVATE_NAMESPACES)
        self.assertTrue(inst.wait_ready(process), f"not ready (exit code {process.poll()})\n{inst.log()[-3000:]}")
        self.assertIn("no system tray: the window is minimised", inst.log())
        self.assertIsNone(main_window_geometry(inst.env), "the window shows over the desktop")
        subprocess.run(["xdotool", "key", "alt+Tab"], env=inst.env, check=True, timeout=30)
        self.assertTrue(wait_until(lambda: main_window_geometry(inst.env), timeout=30),
                        "Alt+Tab did not bring the window back")

    def test_menus_without_a_compositing_manager_have_no_black_band(self):
        for desktop in ("bare", "openbox"):
            with self.subTest(desktop):
                inst, _, window = self.start_on(desktop)
                x, y, width, _ = window
                # The title-bar menu and the download button's popup, the third and fourth of the
                # title bar's 48-pixel buttons from the right.
                for popup, buttons_from_right in (("title-menu", 2), ("download-popup", 3)):
                    self.assert_framed_in_grey(inst, desktop, popup,
                                               self.open_menu(inst, x + width - 1 - 48 * buttons_from_right - 24,
                                                              y + 1 + 24))
                    subprocess.run(["xdotool", "key", "Escape"], env=inst.env, check=True, timeout=30)
                self.doCleanups()

    def assert_framed_in_grey(self, inst, desktop, popup, geometry):
        x, y, width, _ = geometry
        save_screenshot(inst.env, f"no-compositor-{popup}-{desktop}")
        # The outermost pixel is the grey frame, the band inside it the popup's own dark, where a
        # shadow drawn for a compositing manager comes out black.
        for name, ring, colour in (("frame", (x, y, width, 1), (75, 75, 75)),
                                   ("band", (x + 2, y + 2, width - 4, 1), (39, 40, 43))):
            self.assertGreater(pixels_like(inst.env, ring, colour, tolerance=12), (width - 4) * 9 // 10,
                               f"{desktop}: the {popup}'s {name} is not {colour}")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--program", "--service", "--real-service"):
        parser.add_argument(option, required=True)
    args, rest = parser.parse_known_args()
    base.PROGRAM, base.SERVICE = os.path.abspath(args.program), os.path.abspath(args.service)
    base.REAL_SERVICE = os.path.abspath(args.real_service)
    if subprocess.run(["which", "Xvfb"], capture_output=True).returncode != 0:
        print("SKIP: Xvfb is not installed")
        return 77
    return base.run_on_private_display(__file__, "CORVANE_COMING_BACK_TEST_DISPLAY", rest)


if __name__ == "__main__":
    sys.exit(main())
