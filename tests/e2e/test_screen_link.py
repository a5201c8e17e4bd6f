#!/usr/bin/python3
"""End-to-end: the PC screen sent to the phone (act 3) against ScreenLinkHost, with the phone
simulator and the phone's stream listener (TCP 7993) in their own network namespace and the PC's
screen a private Xvfb of 1280x720 showing four coloured quadrants. What the phone would see is
checked with ffprobe and the pixels of the last decoded picture. Needs root; skipped (exit 77)
otherwise. SCREEN_LINK_SHOT=<file.png> keeps the last decoded picture for a person to look at."""

import argparse
import os
import shutil
import socket
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import e2e_host  # noqa: E402
import netns  # noqa: E402
from phone_simulator import PhoneSimulator  # noqa: E402
from screen_stream_listener import ScreenStreamListener, nal_type  # noqa: E402
import xvfb_server  # noqa: E402

WIDTH, HEIGHT = 1920, 1080
PROBE_PORT = 7995
PROBE_BYTES = 4 * 1024 * 1024
# Quadrant centres of the stretched picture and the colours painted there.
QUADRANTS = [((480, 270), (255, 0, 0)), ((1440, 270), (0, 255, 0)), ((480, 810), (0, 0, 255)),
             ((1440, 810), (255, 255, 0))]
NET = None
HOST = None
HOME = None
LINES = e2e_host.HostLines()


def is_act(act, cmd):
    return lambda m: m.json is not None and m.json.get("act") == act and m.json.get("cmd") == cmd


def host_line(prefix, timeout=30):
    return LINES.wait(prefix, timeout)


def command(line):
    HOST.stdin.write(line + "\n")
    HOST.stdin.flush()


def starts_with_key_frame(nals):
    """SPS, PPS, then (after SEI units) an IDR slice."""
    types = [nal_type(n) for n in nals]
    if types[:2] != [7, 8]:
        return False
    rest = [t for t in types[2:] if t != 6]
    return bool(rest) and rest[0] == 5


def decode(path):
    """The codec, profile and size ffprobe reports, and the last picture as RGB bytes."""
    probe = subprocess.run(["/usr/bin/ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                            "stream=codec_name,profile,width,height", "-of", "csv=p=0", path],
                           capture_output=True, text=True, check=True).stdout.strip()
    raw = subprocess.run(["/usr/bin/ffmpeg", "-v", "error", "-f", "h264", "-i", path, "-pix_fmt", "rgb24",
                          "-f", "rawvideo", "-"], capture_output=True, check=True).stdout
    frame = WIDTH * HEIGHT * 3
    return probe, raw[-frame:] if len(raw) >= frame else b""


class ScreenLinkTest(unittest.TestCase):
    def setUp(self):
        self.phone = PhoneSimulator(NET.pc_ip, NET.phone_ip).start()
        self.addCleanup(self.phone.stop)
        self.assertIsNotNone(self.phone.login(), "no login answer")
        self.phone.drain(0.1)

    def stream_listener(self, reading=True):
        listener = ScreenStreamListener(NET.phone_ip, reading=reading).start()
        self.addCleanup(listener.stop)
        return listener

    def command_done(self, timeout=10):
        """Asks for the picture size; its answer means every earlier command has been handled."""
        self.phone.send_json({"act": 3, "cmd": 6})
        return self.phone.wait_for(is_act(3, 20), timeout)

    def stop_sending(self, timeout=10):
        self.phone.send_json({"act": 3, "cmd": 1})
        self.assertIsNotNone(self.command_done(timeout), "cmd 1 did not end within %d s" % timeout)

    def test_picture_size_is_1920_by_1080_as_texts(self):
        reply = self.command_done()
        self.assertIsNotNone(reply, "no act 3 cmd 20")
        self.assertEqual((reply.json["width"], reply.json["height"]), ("1920", "1080"))

    def test_the_phone_sees_the_screen_as_main_1080p_and_stop_keeps_the_connection(self):
        stream = self.stream_listener()
        self.phone.send_json({"act": 3, "cmd": 0})
        self.assertTrue(stream.wait_for(lambda: stream.connections and
                                        5 in [nal_type(n) for n in stream.connections[0].nals()], 5),
                        "no key frame within 5 s")
        first = stream.connections[0]
        self.assertTrue(starts_with_key_frame(first.nals()), [nal_type(n) for n in first.nals()[:6]])
        command("AWAKE")
        self.assertEqual(host_line("AWAKE"), "AWAKE 1")
        self.assertTrue(stream.wait_for(lambda: len(first.nals()) >= 40, 20), "the stream stalled")

        self.stop_sending()
        self.assertIsNotNone(host_line("ANNOTATION STOP"), "the annotation was not ended")
        command("AWAKE")
        self.assertEqual(host_line("AWAKE"), "AWAKE 0")
        size = first.size()
        time.sleep(1.0)
        self.assertEqual(first.size(), size, "data after cmd 1")
        self.assertFalse(first.closed, "cmd 1 closed the stream connection")

        path = os.path.join(HOME, "stream.h264")
        with open(path, "wb") as f:
            f.write(b"".join(first.nals()))
        info, picture = decode(path)
        self.assertEqual(info, "h264,Main,1920,1080")
        self.assertEqual(len(picture), WIDTH * HEIGHT * 3, "no picture decoded")
        shot = os.environ.get("SCREEN_LINK_SHOT")
        if shot:
            subprocess.run(["/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                            f"{WIDTH}x{HEIGHT}", "-i", "-", shot], input=picture, check=True)
        for (x, y), colour in QUADRANTS:
            at = (y * WIDTH + x) * 3
            seen = tuple(picture[at:at + 3])
            for got, want in zip(seen, colour):
                self.assertLessEqual(abs(got - want), 24, f"at {(x, y)}: {seen}, painted {colour}")

        self.phone.send_json({"act": 3, "cmd": 0})
        # The new connection's start can be judged once a unit other than SPS, PPS and SEI has come;
        # on a loaded machine the encoder's new start takes some seconds.
        self.assertTrue(stream.wait_for(lambda: len(stream.connections) == 2 and
                                        any(nal_type(n) not in (6, 7, 8) for n in stream.connections[1].nals()),
                                        30), "no new connection")
        self.assertTrue(stream.wait_for(lambda: first.closed, 30), "the old connection stayed open")
        self.assertTrue(starts_with_key_frame(stream.connections[1].nals()),
                        [nal_type(n) for n in stream.connections[1].nals()[:6]])
        self.stop_sending()

    def test_timestamps_follow_every_25th_data_packet_and_come_back_as_a_delay(self):
        stream = self.stream_listener()
        self.phone.send_json({"act": 3, "cmd": 0})
        self.assertTrue(stream.wait_for(lambda: stream.connections and sum(
            kind == "timestamp" for kind, _ in stream.connections[0].packets()) >= 3, 30), "no timestamps")
        self.stop_sending()
        packets = stream.connections[-1].packets()
        since = None
        stamps = []
        for kind, body in packets:
            if kind == "data":
                since = None if since is None else since + 1
                continue
            if since is not None:
                self.assertEqual(since, 25, "data packets between two timestamp packets")
            since = 0
            self.assertEqual((body["act"], body["cmd"]), (3, 7))
            self.assertTrue(body["timestamp"].isdigit(), body)
            stamps.append(body["timestamp"])
        self.assertGreaterEqual(len(stamps), 3)

        self.phone.send_json({"act": 3, "cmd": 25, "timestamp": stamps[-1]})
        reply = self.phone.wait_for(is_act(3, 4), 10)
        self.assertIsNotNone(reply, "no act 3 cmd 4")
        self.assertRegex(reply.json["delay"], r"^\d+$")

    def test_probe_sends_4_mib_of_zeros_while_commands_are_answered(self):
        server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.addCleanup(server.close)
        server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        server.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)  # the probe cannot finish unread
        server.bind((NET.phone_ip, PROBE_PORT))
        server.listen(4)
        server.settimeout(2)
        for accept in ("TRUE", "false"):
            self.phone.send_json({"act": 3, "cmd": 23, "accept": accept, "port": str(PROBE_PORT)})
            self.assertIsNotNone(self.command_done())
            with self.assertRaises(socket.timeout, msg=f'"{accept}" made a connection'):
                server.accept()[0].close()

        self.phone.send_json({"act": 3, "cmd": 23, "accept": "true", "port": str(PROBE_PORT)})
        server.settimeout(10)
        conn, _ = server.accept()
        self.addCleanup(conn.close)
        self.assertIsNotNone(self.command_done(), "a command waited for the probe")
        conn.settimeout(20)
        received = bytearray()
        while True:
            chunk = conn.recv(1 << 16)
            if not chunk:
                break
            received.extend(chunk)
        self.assertEqual(len(received), PROBE_BYTES)
        self.assertEqual(received.count(0), PROBE_BYTES, "the probe is not all zeros")

    def test_a_phone_that_listens_late_still_gets_the_stream(self):
        self.phone.send_json({"act": 3, "cmd": 0})
        self.assertIsNotNone(self.command_done())
        time.sleep(3)
        stream = self.stream_listener()
        self.assertTrue(stream.wait_for(lambda: stream.connections and
                                        starts_with_key_frame(stream.connections[0].nals()), 15),
                        "the late phone got no stream starting with a key frame")
        self.stop_sending()

    def test_a_phone_that_never_listens_or_stops_reading_does_not_hold_the_stop(self):
        self.phone.send_json({"act": 3, "cmd": 0})
        self.assertIsNotNone(self.command_done())
        self.stop_sending()

        stream = self.stream_listener(reading=False)
        self.phone.send_json({"act": 3, "cmd": 0})
        self.assertTrue(stream.wait_for(lambda: stream.connections, 10), "no connection")
        time.sleep(3)  # the phone's buffers are full by now
        self.stop_sending()


def start_xvfb():
    """A private Xvfb of 1280x720; DISPLAY points at it for the host, which lives in another network
    namespace and reaches the server through its socket file."""
    try:
        server, display = xvfb_server.start_xvfb("1280x720")
    except RuntimeError:
        return None
    os.environ["DISPLAY"] = display
    return server


def main():
    global NET, HOST, HOME
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    args, rest = parser.parse_known_args()
    netns.require_root()
    if not os.access("/usr/bin/Xvfb", os.X_OK):
        print("SKIPPED: Xvfb is not installed")
        return 77
    HOME = e2e_host.temporary_home("screenlinkhost-")
    xvfb = start_xvfb()
    if xvfb is None:
        print("Xvfb did not start")
        return 1
    try:
        with netns.NamespacePair(tag="sl") as net:
            NET = net
            HOST, log = e2e_host.start_host(net, args.host, HOME)
            try:
                LINES.follow(HOST.stdout)
                if host_line("READY", 60) is None:
                    print(open(log).read())
                    print("ScreenLinkHost did not start")
                    return 1
                command("PAINT")
                if host_line("PAINTED", 20) is None:
                    print("the host could not paint the screen")
                    return 1
                return e2e_host.run_tests_from_phone_side(net, rest, log)
            finally:
                e2e_host.stop_host(HOST)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(HOME, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
