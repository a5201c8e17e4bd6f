#!/usr/bin/python3
"""CorvaneService's hotspot start and stop (acts -2, -4) and device enabling (act -6), end to end:
the program installed in a folder of its own with a global configuration that selects the
simulated soft access point and a simulated device table, the stand-in device tool beside it, and
a fake main window (a datagram socket at the window's endpoint) that counts message 2029. Every
case runs in a network and PID namespace of its own, so the process list is this test's alone;
commands go to the service's socket in the case's own runtime folder. Needs root; skipped (exit 77) otherwise."""

import argparse
import json
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from service_installation import Installation  # noqa: E402
from service_test_support import ServiceClient, run_in_own_namespaces, styled, wait_until  # noqa: E402
# From the tests' support folder, which the line above puts on the path.
from resting_thread import send_to_a_resting_thread  # noqa: E402

SERVICE = None
DEVTOOL = None
WIFI_STOPPED = 2029


class MainWindow:
    """The main program's main window as the service reaches it: its message endpoint."""

    def __init__(self, runtime):
        folder = os.path.join(runtime, "corvane-windows")
        os.makedirs(folder, mode=0o700, exist_ok=True)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.sock.bind(os.path.join(folder, "Qt5QWindowIcon.Corvane"))

    def messages(self, timeout):
        """The message numbers that arrive until `timeout` passes without one."""
        numbers = []
        self.sock.settimeout(timeout)
        while True:
            try:
                data = self.sock.recv(64)
            except socket.timeout:
                return numbers
            if len(data) == 20:
                numbers.append(struct.unpack_from("<I", data)[0])

    def close(self):
        self.sock.close()


class HotspotAndDevicesTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="corvane-hotspot-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.install = Installation(self.root, SERVICE, DEVTOOL)
        self.addCleanup(self.install.stop)
        self.window = MainWindow(self.install.env["XDG_RUNTIME_DIR"])
        self.addCleanup(self.window.close)
        self.client = ServiceClient(os.path.join(self.install.env["XDG_RUNTIME_DIR"], "CorvaneService.sock"))
        self.addCleanup(self.client.close)
        self.start_service()

    def start_service(self):
        self.install.start()
        self.assertTrue(wait_until(lambda: self.command({"act": -6, "hwid": ""}, timeout=0.2) == styled(1)
                                   or self.install.process.poll() is not None), "the service does not answer")
        self.assertIsNone(self.install.process.poll(), self.install.log()[-4000:])
        self.assertTrue(wait_until(lambda: "Init\t" in "\n".join(self.install.calls())))

    def command(self, command, timeout=5.0):
        if not self.client.try_send(b"\x01" + json.dumps(command).encode()):
            return None
        return self.client.receive(timeout)[0]

    def start_hotspot(self, share=False, code=0):
        self.install.script(Run=code)
        return self.command({"act": -2, "ssid": "room", "password": "12345678", "share": share})

    def new_calls(self, before):
        return self.install.calls()[len(before):]

    def test_start_sets_sharing_and_runs_and_replies_the_librarys_code(self):
        for share, code in ((True, 0), (False, 0), (False, 1), (False, 3), (False, -1), (True, -1)):
            with self.subTest(share=share, code=code):
                before = self.install.calls()
                self.assertEqual(self.start_hotspot(share, code), styled(code))
                self.assertEqual(self.new_calls(before), ["EnableICS" if share else "DisableICS", "Run\troom\t8"])

    def test_competing_programs_are_ended_before_the_start_by_their_exact_name(self):
        programs = {}
        for name in ("WiFiMaster", "wifimaster", "WiFiMaster.bin"):
            path = os.path.join(self.root, name)
            shutil.copy2("/bin/sleep", path)
            programs[name] = subprocess.Popen([path, "600"])
            self.addCleanup(programs[name].kill)
        self.assertEqual(self.start_hotspot(share=True), styled(0))
        self.assertEqual(programs["WiFiMaster"].wait(timeout=10), -signal.SIGKILL)
        self.assertIsNone(programs["wifimaster"].poll())
        self.assertIsNone(programs["WiFiMaster.bin"].poll())
        log = self.install.log()
        ended = log.find("ended WiFiMaster (%d)" % programs["WiFiMaster"].pid)
        self.assertNotEqual(ended, -1, log[-4000:])
        self.assertLess(ended, log.find("sharing on"), "the start went on before the scan")

    def test_a_stop_of_the_library_reaches_the_main_window_once(self):
        cases = (
            ("a started hotspot", 0, [WIFI_STOPPED]),
            ("a failed start", 1, []),
        )
        for name, code, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.start_hotspot(code=code), styled(code))
                self.assertTrue(self.install.trigger_stop())
                self.assertEqual(self.window.messages(timeout=2.0), expected)
                self.assertTrue(self.install.trigger_stop())
                self.assertEqual(self.window.messages(timeout=1.0), [])

    def test_a_stop_command_replies_then_reports_only_a_hotspot_it_started(self):
        self.assertEqual(self.command({"act": -4}), styled(0))
        self.assertEqual(self.window.messages(timeout=1.0), [])
        self.start_hotspot()
        self.install.script(Stop=2)
        self.assertEqual(self.command({"act": -4}), styled(2))
        self.assertEqual(self.window.messages(timeout=1.0), [])
        self.install.script(Stop=0)
        self.assertEqual(self.command({"act": -4}), styled(0))
        self.assertEqual(self.window.messages(timeout=2.0), [WIFI_STOPPED])

    def test_shut_down_stops_the_hotspot_and_cleans_the_library_up(self):
        self.start_hotspot()
        self.client.send(b"\x00\xff")
        self.assertEqual(self.install.process.wait(timeout=60), 0)
        self.assertEqual(self.install.calls()[-2:], ["Stop", "UnInit"])

    def test_a_crash_while_a_hotspot_runs_stops_it(self):
        self.start_hotspot()
        before = self.install.calls()
        # On a thread that waits: one that runs may be inside the allocator, whose lock the crash
        # callback then waits for until the report goes without it (as designed).
        self.assertIsNotNone(send_to_a_resting_thread(self.install.process.pid, signal.SIGSEGV))
        self.install.process.wait(timeout=60)
        self.assertEqual(self.new_calls(before), ["Stop"])

    def test_unusable_start_commands_fail_without_effect_and_the_next_command_is_answered(self):
        self.install.script(Run=0)
        cases = (
            ("no network name", {"act": -2, "password": "12345678", "share": True}),
            ("a name of another type", {"act": -2, "ssid": ["room"], "password": "12345678"}),
            ("sharing of another type", {"act": -2, "ssid": "room", "password": "12345678", "share": "yes"}),
            ("a device id with a control character", {"act": -6, "hwid": "USB\\VID_1234\x07"}),
            ("a device id with a quote", {"act": -6, "hwid": "USB\\VID_\"1234"}),
        )
        for name, command in cases:
            with self.subTest(name):
                before = self.install.calls()
                self.assertEqual(self.command(command), styled(-1))
                self.assertEqual(self.new_calls(before), [])
                self.assertEqual(self.install.calls(self.install.devtool), [])
                self.assertEqual(self.command({"act": 2, "cmd": 6}), styled(0))

    def test_devices_are_enabled_updated_and_checked_in_the_table(self):
        cases = (
            ("a device the tool repairs", "USB\\VID_1234&PID_0001&REV_0100 problem\n", "usb\\vid_1234", 1,
             [["enable", "usb\\vid_1234"], ["update"]]),
            ("an id of 8 characters", "USB\\VID_1234&PID_0001&REV_0100 ok\n", "VID_1234", -1,
             [["enable", "VID_1234"], ["update"]]),
            ("the first failing id ends it", "PCI\\VEN_8086 ok\n", "USB\\VID_AAAA;;PCI\\VEN_8086", -1,
             [["enable", "USB\\VID_AAAA"], ["update"]]),
            ("no id", "", "", 1, []),
        )
        for name, table, hwid, code, runs in cases:
            with self.subTest(name):
                self.install.table(table)
                if os.path.exists(self.install.devtool + "/calls"):
                    os.remove(self.install.devtool + "/calls")
                self.assertEqual(self.command({"act": -6, "hwid": hwid}), styled(code))
                self.assertEqual([line.split("\t") for line in self.install.calls(self.install.devtool)], runs)

    def test_a_hanging_tool_is_ended_and_a_command_sent_meanwhile_is_answered_after_it(self):
        # A run may take 3 s instead of 10: the limit's end is under test, not its length.
        self.install.stop()
        self.install.configure("DeviceToolRunLimit=3000")
        self.start_service()
        self.install.table("USB\\VID_1234&PID_0001 ok\n")
        open(os.path.join(self.install.devtool, "hang"), "w").close()
        self.client.send_json({"act": -6, "hwid": "USB\\VID_1234"})
        self.assertTrue(wait_until(lambda: self.install.calls(self.install.devtool)))
        self.client.send_json({"act": 2, "cmd": 6})
        self.assertEqual(self.client.receive(timeout=40)[0], styled(-1))
        self.assertEqual(self.client.receive(timeout=10)[0], styled(0))
        self.assertEqual(self.install.calls(self.install.devtool), ["enable\tUSB\\VID_1234"])
        self.assertEqual(self.running_tools(), [], "the tool was left running")

    def running_tools(self):
        tools = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    argv = f.read().split(b"\0")
            except OSError:
                continue
            if self.install.tool.encode() in argv:
                tools.append(pid)
        return tools

    def test_without_the_tool_every_device_fails(self):
        os.remove(self.install.tool)
        self.install.table("USB\\VID_1234&PID_0001 ok\n")
        self.assertEqual(self.command({"act": -6, "hwid": "USB\\VID_1234"}), styled(-1))


def main():
    global SERVICE, DEVTOOL
    parser = argparse.ArgumentParser()
    parser.add_argument("--service", required=True)
    parser.add_argument("--devtool", required=True)
    args, rest = parser.parse_known_args()
    SERVICE = os.path.abspath(args.service)
    DEVTOOL = os.path.abspath(args.devtool)
    return run_in_own_namespaces(__file__, rest)


if __name__ == "__main__":
    sys.exit(main())
