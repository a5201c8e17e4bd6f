#!/usr/bin/python3
"""End-to-end: the Android phone's video stream (act 14, TCP 7994), a recording received on its
announced port and remuxed by ffmpeg, annotation colours (act 6), the whiteboard slide relay
(act 4) and the whiteboard program's short exchange, against MirrorLinkHost with the phone
simulator in its own network namespace. Needs root; skipped (exit 77) otherwise."""

import argparse
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import threading
import time
import unittest
from xml.etree import ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import e2e_host  # noqa: E402
import netns  # noqa: E402
from phone_simulator import PhoneSimulator  # noqa: E402

VIDEO_PORT = 7994
# The TCP ports the installed firewalld service opens for the phone.
FIREWALL_PORTS = {int(p.get("port")) for p in ElementTree.parse(os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging", "firewalld", "corvane.xml")).getroot().iter("port")
    if p.get("protocol") == "tcp"}
FRAMES = 30
FAKES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes")
NET = None
HOST = None
HOST_LOG = None
HOME = None
RECEIVE = None
LINES = e2e_host.HostLines()
GUID = "sim-phone"


def is_act(act, cmd):
    return lambda m: m.json is not None and m.json.get("act") == act and m.json.get("cmd") == cmd


def host_line(prefix, timeout=30):
    return LINES.wait(prefix, timeout)


def host_units(count, timeout=30):
    units = []
    deadline = time.monotonic() + timeout
    while len(units) < count and time.monotonic() < deadline:
        line = host_line("UNIT ", deadline - time.monotonic())
        if line is None:
            break
        _, length, key = line.split()
        units.append((int(length), key == "1"))
    return units


def command(line):
    HOST.stdin.write(line + "\n")
    HOST.stdin.flush()


def make_units(folder):
    """NAL units of an H.264 stream made by ffmpeg's test source, each with a four-byte start code."""
    path = os.path.join(folder, "testsrc.h264")
    subprocess.run(["/usr/bin/ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc=size=160x120:rate=15", "-frames:v", str(FRAMES), "-c:v", "libx264", "-g", "10",
                    "-bf", "0", "-pix_fmt", "yuv420p", "-f", "h264", path], check=True)
    with open(path, "rb") as f:
        data = f.read()
    starts = [m.end() for m in re.finditer(b"\x00\x00\x01", data)]
    units = []
    for i, start in enumerate(starts):
        end = starts[i + 1] - 3 if i + 1 < len(starts) else len(data)
        if i + 1 < len(starts) and data[end - 1] == 0:
            end -= 1
        units.append(b"\x00\x00\x00\x01" + data[start:end])
    return units


def stream(phone, port, units):
    with phone.connect_port(port) as sock:
        for unit in units:
            sock.sendall(struct.pack(">I", len(unit)) + unit)
        sock.shutdown(socket.SHUT_WR)
        sock.settimeout(10)
        try:
            sock.recv(1)
        except OSError:
            pass


class MirrorLinkTest(unittest.TestCase):
    def setUp(self):
        self.phone = PhoneSimulator(NET.pc_ip, NET.phone_ip).start()
        self.addCleanup(self.phone.stop)
        self.assertIsNotNone(self.phone.login(uid=GUID), "no login answer")
        self.phone.drain(0.1)

    def test_android_mirror_stream_reaches_the_display_and_stop_closes_the_port(self):
        units = make_units(HOME)
        self.phone.send_json({"act": 14, "cmd": 1})
        self.assertIsNotNone(self.phone.wait_for(is_act(14, 101), 20), "no act 14 cmd 101")
        stream(self.phone, VIDEO_PORT, units)
        got = host_units(len(units))
        self.assertEqual([length for length, _ in got], [len(u) for u in units])
        self.assertEqual([key for _, key in got], [u[4] == 0x65 for u in units])
        self.assertEqual(sum(key for _, key in got), 3)
        self.assertTrue(self.phone.is_closed_at_once(VIDEO_PORT, NET.stranger_ip), "a stranger was served")

        self.phone.send_json({"act": 14, "cmd": 2})
        self.assertIsNotNone(host_line("DISPLAY QUIT"), "the display was not closed")
        deadline = time.monotonic() + 10
        refused = False
        while time.monotonic() < deadline and not refused:
            try:
                self.phone.connect_port(VIDEO_PORT).close()
                time.sleep(0.1)
            except OSError:
                refused = True
        self.assertTrue(refused, "TCP 7994 still open after act 14 cmd 2")

    def test_a_recording_arrives_on_the_announced_port_and_becomes_an_mp4(self):
        units = make_units(HOME)
        command("RECORD")
        self.assertEqual(host_line("RECORDING"), "RECORDING 0")
        announcement = self.phone.wait_for(is_act(7, 24), 20)
        self.assertIsNotNone(announcement, "no act 7 cmd 24")
        # On a PC of its own the receiver takes a port the installed firewall definitions open.
        self.assertIn(announcement.json["port"], FIREWALL_PORTS)
        stream(self.phone, announcement.json["port"], units)
        command("STOP lesson.mp4")
        self.assertEqual(host_line("STOPPED", 60), "STOPPED 1")
        folder = os.path.join(RECEIVE, GUID, "record")
        self.assertEqual(sorted(os.listdir(folder)), ["lesson.mp4"])
        probe = subprocess.run(["/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                "-show_entries", "stream=codec_name,nb_read_frames", "-of", "csv=p=0",
                                os.path.join(folder, "lesson.mp4")], capture_output=True, text=True, check=True)
        self.assertEqual(probe.stdout.strip(), f"h264,{FRAMES}")

    def test_annotation_colour_answers_the_components_as_texts(self):
        self.phone.send_json({"act": 6, "cmd": 6, "color": 0xFF0000})
        reply = self.phone.wait_for(is_act(6, 21), 20)
        self.assertIsNotNone(reply, "no act 6 cmd 21")
        self.assertEqual((reply.json["r"], reply.json["g"], reply.json["b"]), ("255", "0", "0"))
        self.phone.send_json({"act": 6, "cmd": 2, "r": "red", "g": "0", "b": "0"})
        self.assertEqual([m for m in self.phone.drain(1.0) if is_act(6, 21)(m)], [], "a bad colour was answered")

    def test_whiteboard_slide_relay_without_a_whiteboard_program_fails_with_zero_pages(self):
        self.phone.send_json({"act": 4, "cmd": 10, "seq": 7})
        reply = self.phone.wait_for(is_act(4, 42), 20)
        self.assertIsNotNone(reply, "no act 4 cmd 42")
        self.assertEqual((reply.json["errorcode"], reply.json["totalPage"], reply.json["currentPage"],
                          reply.json["seq"]), (-1, 0, 0, 7))

    def test_whiteboard_short_exchange_with_the_fake_program(self):
        command("VN")
        self.assertEqual(host_line("VN"), "VN 0")  # no whiteboard program runs
        port_file = os.path.join(HOME, "wb.port")
        record = os.path.join(HOME, "wb.json")
        fake = subprocess.Popen(NET.pc_command([sys.executable, os.path.join(FAKES, "whiteboard_program.py"),
                                                "--port", "3123", "--port-file", port_file, "--record", record,
                                                "--answer", "1"]))
        try:
            deadline = time.monotonic() + 20
            while not os.path.exists(port_file) and time.monotonic() < deadline:
                time.sleep(0.05)
            command("VN")
            self.assertEqual(host_line("VN"), "VN 1")
            fake.wait(timeout=30)
        finally:
            if fake.poll() is None:
                fake.kill()
                fake.wait()
        import json
        with open(record) as f:
            frames = json.load(f)[0]
        self.assertEqual([frame["id"] for frame in frames], [1, 21, 2])
        for frame in frames:
            self.assertEqual(frame["length"], 4 + frame["text_length"])


def main():
    global NET, HOST, HOST_LOG, HOME, RECEIVE
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    args, rest = parser.parse_known_args()
    netns.require_root()
    HOME = e2e_host.temporary_home("mirrorlinkhost-")
    try:
        with netns.NamespacePair(tag="ml") as net:
            NET = net
            HOST, HOST_LOG = e2e_host.start_host(net, args.host, HOME)
            try:
                LINES.follow(HOST.stdout)
                line = host_line("RECEIVE ", 60)
                if line is None or host_line("READY", 30) is None:
                    print(open(HOST_LOG).read())
                    print("MirrorLinkHost did not start")
                    return 1
                RECEIVE = line[len("RECEIVE "):].strip()
                return e2e_host.run_tests_from_phone_side(net, rest, HOST_LOG)
            finally:
                e2e_host.stop_host(HOST)
    finally:
        shutil.rmtree(HOME, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
