#!/usr/bin/python3
"""End-to-end: the AirPlay receiver (act 13) against AirPlayHost, with the phone simulator in its own
network namespace, the fake AirPlay sender driving our libairplay on the PC's loopback, the mirror
window on a private 1920x1200 Xvfb and SDL's disk audio. The cases run in order: each leaves the
receiver as the next one expects. Needs root, Xvfb, ffmpeg and PyAV; skipped (exit 77) otherwise."""

import argparse
import errno
import json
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

import airplay_sender  # noqa: E402
import e2e_host  # noqa: E402
import netns  # noqa: E402
from airplay_sender import AirPlaySender  # noqa: E402
from phone_simulator import PhoneSimulator  # noqa: E402
import xvfb_server  # noqa: E402

SENDER_PORT = 47000
WIDTH, HEIGHT = 1920, 1200
ALAC_FORMAT = 0x40000
NET = None
HOST = None
HOST_LOG = None
HOME = None
XVFB = None
MEDIA = {}
SHOTS = None
LINES = e2e_host.HostLines()
AIRPLAY_TXT = [("srcvers", "220.68"), ("model", "AppleTV3,2"), ("deviceid", "5C:F6:EE:79:2C:DF"),
               ("features", "0x5A7FFFF7,0x1E")]
AIRTUNES_TXT = [("vs", "220.68"), ("tp", "UDP"), ("cn", "0,1,3")]


def is_act(act, cmd):
    return lambda m: m.json is not None and m.json.get("act") == act and m.json.get("cmd") == cmd


def status_is(value):
    return lambda m: is_act(13, 23)(m) and m.json.get("status") is value


def host_line(prefix, timeout=60):
    return LINES.wait(prefix, timeout)


def host_log():
    with open(HOST_LOG, errors="replace") as log:
        return log.read()


def in_pc_namespace(work):
    """Runs `work` on a thread inside the PC's namespace; its result or its exception."""
    result = {}

    def run():
        try:
            netns.enter(NET.pc_ns)
            result["value"] = work()
        except Exception as error:  # handed back to the caller
            result["error"] = error

    thread = threading.Thread(target=run)
    thread.start()
    thread.join()
    if "error" in result:
        raise result["error"]
    return result.get("value")


# -- the screen ---------------------------------------------------------------------------------------

class PcXvfb:
    """A private X server inside the PC's namespace, on a display number of its own
    (tests/support/xvfb_server.py); there X clients reach it by its abstract socket."""

    def __init__(self):
        self.process = None
        self.display = None

    def start(self):
        self.process, self.display = xvfb_server.start_xvfb(f"{WIDTH}x{HEIGHT}", prefix=NET.pc_command([]))
        return self

    def stop(self):
        if self.process is not None:
            xvfb_server.stop(self.process)


def screenshot(name):
    """The root window as rows of (r, g, b) bytes; kept as PNG in SHOTS when given."""
    raw = os.path.join(HOME, name + ".rgb")
    subprocess.run(NET.pc_command(["import", "-display", XVFB.display, "-window", "root", "-depth", "8",
                                   "rgb:" + raw]), check=True, timeout=60, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    if SHOTS:
        subprocess.run(["convert", "-size", f"{WIDTH}x{HEIGHT}", "-depth", "8", "rgb:" + raw,
                        os.path.join(SHOTS, name + ".png")], timeout=60, check=False)
    with open(raw, "rb") as f:
        return f.read()


def pixel(shot, x, y):
    at = (y * WIDTH + x) * 3
    return tuple(shot[at:at + 3])


def colour_name(rgb):
    r, g, b = rgb
    if max(rgb) < 40:
        return "black"
    if min(rgb) > 200:
        return "white"
    if r > 160 and g < 90 and b < 90:
        return "red"
    if g > 160 and r < 90 and b < 90:
        return "green"
    if b > 160 and r < 90 and g < 90:
        return "blue"
    return "other"


def shows(expected):
    """Whether the screen shows every colour of `expected` ({(x, y): name}); the last screenshot."""
    shot = screenshot("check")
    return all(colour_name(pixel(shot, x, y)) == name for (x, y), name in expected.items()), shot


def landscape_layout():
    # 1280x720 fitted to 1920x1200: 1920x1080 with 60-pixel bars above and below.
    return {(960, 20): "black", (960, 1180): "black", (480, 330): "red", (1440, 330): "green",
            (480, 870): "blue", (1440, 870): "white"}


def portrait_layout():
    # 720x1280 fitted to 1920x1200: 675x1200 centred, from x 622 to 1297.
    return {(300, 600): "black", (1620, 600): "black", (791, 300): "red", (1129, 300): "green",
            (791, 900): "blue", (1129, 900): "white"}


# -- media ---------------------------------------------------------------------------------------------

def make_media(folder):
    landscape = os.path.join(folder, "landscape.mp4")
    portrait = os.path.join(folder, "portrait.mp4")
    tone = os.path.join(folder, "tone.m4a")
    airplay_sender.make_four_colour_video(landscape, 1280, 720)
    airplay_sender.make_four_colour_video(portrait, 720, 1280)
    airplay_sender.make_tone(tone, 1000, seconds=3)
    MEDIA["landscape"] = airplay_sender.h264_units(landscape)
    MEDIA["portrait"] = airplay_sender.h264_units(portrait)
    MEDIA["tone"] = airplay_sender.alac_packets(tone)


def audio_file():
    return os.path.join(HOME, "audio.raw")


def audio_size():
    try:
        return os.path.getsize(audio_file())
    except OSError:
        return 0


def peak_frequency(start):
    """The strongest frequency of the left channel of the disk audio written after byte `start`,
    over its loud part; None when it holds no sound."""
    import numpy
    with open(audio_file(), "rb") as f:
        f.seek(start - start % 4)
        samples = numpy.frombuffer(f.read(), dtype="<i2")
    left = samples[0::2].astype(float)
    loud = numpy.flatnonzero(numpy.abs(left) > 1000)
    if len(loud) < 44100 // 2:
        return None
    part = left[loud[0]:loud[-1]]
    spectrum = numpy.abs(numpy.fft.rfft(part))
    return int(numpy.argmax(spectrum[1:])) + 1, len(part)


class AirPlayTest(unittest.TestCase):
    phone = None
    sender = None

    @classmethod
    def setUpClass(cls):
        cls.phone = PhoneSimulator(NET.pc_ip, NET.phone_ip).start()
        cls.sender = AirPlaySender(SENDER_PORT, namespace=NET.pc_ns).connect(timeout=60)
        # The phone's heartbeat, so that the long streaming cases keep the session.
        cls.beating = threading.Event()

        def beat():
            while not cls.beating.wait(2):
                cls.phone.send_bytes(b"\x00")
        cls.beater = threading.Thread(target=beat, daemon=True)
        cls.beater.start()

    @classmethod
    def tearDownClass(cls):
        cls.beating.set()
        cls.beater.join()
        cls.sender.close()
        cls.phone.stop()

    def login(self):
        self.assertIsNotNone(self.phone.login(timeout=20))

    def expect_none(self, predicate, seconds=3):
        """No matching message arrives within `seconds`."""
        self.assertIsNone(self.phone.wait_for(predicate, timeout=seconds))

    def settle(self, seconds=1):
        """Forgets what the phone received until now and for `seconds` more."""
        self.phone.wait_for(lambda m: False, timeout=seconds)

    def stream_until(self, name, handle, layout, timeout=60):
        """Sends the stream's configuration and its units over and over until the screen shows
        `layout`; the last screenshot."""
        avcc, units = MEDIA[name]
        self.assertTrue(self.sender.mirror_config(avcc, handle=handle)["ok"])
        deadline = time.monotonic() + timeout
        shot = None
        while time.monotonic() < deadline:
            for unit, _ in units:
                self.sender.mirror_data(unit, handle=handle)
            ok, shot = shows(layout)
            if ok:
                return shot
        screenshot(name + "-failed")
        self.fail(f"the {name} stream never showed")

    # -- cases, in order --------------------------------------------------------------------------------

    def test_1_info_tells_the_configuration_the_program_gave(self):
        info = self.sender.info()
        self.assertEqual("5CF6EE792CDF", info["id"])
        edid = bytes.fromhex(info["edid"])
        self.assertEqual(256, len(edid))
        self.assertEqual(bytes.fromhex("00FFFFFFFFFFFF00"), edid[:8])
        self.assertIn(b"BENQ E2400HD", edid)
        self.assertTrue(info["name"].startswith("Corvane_"), info["name"])
        self.assertEqual(36, len(info["uuid"]))
        self.assertEqual([8, 0, 0], info["values"])
        self.assertEqual(3, info["logger_level"])
        self.assertIn("start", self.sender.calls())

        def bind_7000():
            probe = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            try:
                probe.bind(("0.0.0.0", 7000))
                return 0
            except OSError as error:
                return error.errno
            finally:
                probe.close()
        self.assertEqual(errno.EADDRINUSE, in_pc_namespace(bind_7000))

    def test_2_services_are_announced_once_both_are_published(self):
        self.login()
        self.phone.send_json({"act": 13, "cmd": 1, "ios_major_version": 12})
        self.expect_none(is_act(13, 20))
        self.assertTrue(self.sender.publish("__service_airtunes__", "5CF6EE792CDF@Corvane", AIRTUNES_TXT,
                                            port=5000, second="_raop._tcp")["ok"])
        self.expect_none(is_act(13, 20))
        self.assertTrue(self.sender.publish("__service_airplay__", "Corvane", AIRPLAY_TXT, port=7000,
                                            second="_airplay._tcp")["ok"])
        notice = self.phone.wait_for(is_act(13, 20), timeout=20)
        self.assertIsNotNone(notice)
        self.sender.publish("__service_airplay__", "Other", AIRPLAY_TXT, port=7100)
        self.expect_none(is_act(13, 20))
        self.phone.send_json({"act": 13, "cmd": 1, "ios_major_version": 12})
        again = self.phone.wait_for(is_act(13, 20), timeout=20)
        self.assertIsNotNone(again)
        self.expect_none(is_act(13, 20))
        for message in (notice, again):
            body = message.json
            self.assertEqual(7000, body["port"])
            self.assertEqual("Corvane", body["airplay_name"])
            self.assertEqual("5CF6EE792CDF@Corvane", body["airtunes_name"])
            self.assertEqual(sorted(k for k, _ in AIRPLAY_TXT), list(body["airplay_txt"]))
            self.assertEqual(dict(AIRPLAY_TXT), body["airplay_txt"])
            self.assertEqual(sorted(k for k, _ in AIRTUNES_TXT), list(body["airtunes_txt"]))

    def test_3_a_mirrored_stream_shows_and_sounds(self):
        created = self.sender.create("A")
        self.assertTrue(created["ok"])
        AirPlayTest.handle = created["handle"]
        self.assertIsNotNone(self.phone.wait_for(is_act(13, 22), timeout=20))
        opened = self.sender.mirror_open(handle=self.handle)
        self.assertTrue(opened["ok"])
        self.assertEqual((60, 1920, 1080, 0.5), (opened["frame_rate"], opened["width"], opened["height"],
                                                  opened["scale"]))
        # Garbage and a configuration-less start are dropped; the next configuration decodes.
        self.sender.mirror_data(b"\x00\x00\x00\x05\x65garbage", handle=self.handle)
        self.sender.mirror_data(b"", handle=self.handle, type=2)
        self.stream_until("landscape", self.handle, landscape_layout())
        screenshot("landscape")
        self.settle()
        self.phone.send_json({"act": 13, "cmd": 3})
        self.assertIsNotNone(self.phone.wait_for(status_is(True), timeout=20))

        frames, packets = MEDIA["tone"]
        self.assertEqual(4096, frames)
        start = audio_size()
        self.assertEqual(1, self.sender.audio_open(ALAC_FORMAT, frames, handle=self.handle)["result"])
        self.sender.audio_volume(1.0, handle=self.handle)
        for packet in packets:
            self.sender.audio_data(packet + b"\x00\x00", handle=self.handle)
        # Three seconds of tone reach the disk at playing speed.
        deadline = time.monotonic() + 60
        found = None
        while time.monotonic() < deadline:
            time.sleep(0.25)
            found = peak_frequency(start)
            if found is not None and found[1] >= 44100:
                break
        self.assertIsNotNone(found, "no sound reached the audio file")
        bin_index, length = found
        frequency = bin_index * 44100 / length
        self.assertAlmostEqual(1000, frequency, delta=20)

        self.stream_until("portrait", self.handle, portrait_layout())
        screenshot("portrait")

    def test_4_url_playback_is_refused_with_the_ios_text(self):
        self.settle()
        reply = self.sender.url_play("http://example.invalid/movie.mp4", 0.0, handle=self.handle)
        self.assertFalse(reply["result"])
        notice = self.phone.wait_for(is_act(13, 24), timeout=20)
        self.assertIsNotNone(notice)
        self.assertIs(False, notice.json["status"])
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            ok, shot = shows({(791, 300): "black", (1129, 900): "black"})
            if ok:
                break
        else:
            self.fail("the text did not replace the picture")
        screenshot("url-text")
        text_pixels = sum(1 for x in range(0, WIDTH, 4) for y in range(400, 800, 4)
                          if min(pixel(shot, x, y)) > 150)
        self.assertGreater(text_pixels, 20, "no text on screen")
        self.sender.url_stop(handle=self.handle)
        self.stream_until("portrait", self.handle, portrait_layout())

    def test_5_logout_ends_mirroring_and_audio(self):
        self.settle()
        self.phone.logout()
        self.assertIsNotNone(self.phone.wait_for(status_is(False), timeout=20))
        self.assertIsNotNone(self.phone.wait_for(status_is(False), timeout=20))
        self.assertIsNotNone(host_line("LOGGED OUT", 30))
        self.assertIn("close_connection A", self.sender.calls())
        # The audio device is closed: the disk audio stops growing.
        deadline = time.monotonic() + 60
        size, steady_since = audio_size(), time.monotonic()
        while time.monotonic() < deadline and time.monotonic() - steady_since < 3:
            time.sleep(0.5)
            if audio_size() != size:
                size, steady_since = audio_size(), time.monotonic()
        self.assertGreaterEqual(time.monotonic() - steady_since, 3, "the audio device stays open")
        # The library ends the connection the program asked it to close.
        self.sender.audio_close(handle=self.handle)
        self.sender.mirror_close(handle=self.handle)
        self.assertTrue(self.sender.destroy(handle=self.handle)["ok"])
        # A phone that never enabled AirPlay is refused.
        self.login()
        self.settle()
        self.assertFalse(self.sender.create("B")["ok"])
        self.expect_none(is_act(13, 22))

    def test_6_refusals(self):
        # iOS 10, then disabled: the service is refused, and frames and sound of a service made
        # before the disable are dropped.
        self.phone.send_json({"act": 13, "cmd": 1, "ios_major_version": 10})
        self.phone.wait_for(is_act(13, 20), timeout=20)
        accepted = self.sender.create("C")
        self.assertTrue(accepted["ok"])
        c = accepted["handle"]
        self.sender.mirror_open(handle=c)
        self.phone.send_json({"act": 13, "cmd": 2})
        self.settle(2)
        self.assertFalse(self.sender.create("D")["ok"])
        avcc, units = MEDIA["landscape"]
        self.sender.mirror_config(avcc, handle=c)
        for unit, _ in units:
            self.sender.mirror_data(unit, handle=c)
        frames, packets = MEDIA["tone"]
        start = audio_size()
        self.sender.audio_open(ALAC_FORMAT, frames, handle=c)
        for packet in packets[:20]:
            self.sender.audio_data(packet, handle=c)
        time.sleep(3)
        self.assertIsNone(peak_frequency(start), "dropped sound was played")
        ok, _ = shows(landscape_layout())
        self.assertFalse(ok, "dropped frames were shown")
        self.settle()
        self.phone.send_json({"act": 13, "cmd": 3})
        self.assertIsNotNone(self.phone.wait_for(status_is(False), timeout=20))
        # A refused re-offer keeps the service the library holds: more data, then its destroy.
        self.assertFalse(self.sender.create("C")["ok"])
        for unit, _ in units[:5]:
            self.sender.mirror_data(unit, handle=c)
        self.sender.audio_data(packets[0], handle=c)
        self.sender.url_play("http://example.invalid/a.mp3", kind="audio", handle=c)
        self.sender.url_stop(kind="audio", handle=c)
        self.sender.audio_close(handle=c)
        self.sender.mirror_close(handle=c)
        self.assertTrue(self.sender.destroy(handle=c)["ok"])
        self.assertIsNone(HOST.poll())

    def test_7_one_service_at_a_time(self):
        # An iOS 11 or later phone that enabled AirPlay stays accepted after disabling it.
        self.phone.send_json({"act": 13, "cmd": 1, "ios_major_version": 12})
        self.phone.send_json({"act": 13, "cmd": 2})
        self.settle(2)
        cases = [
            # (operation, name, accepted, phone told cmd 22)
            ("create", "E", True, True),
            ("create", "E", True, True),     # the same name again: asked again, same service
            ("create", "F", False, False),   # another name while E lives: refused unasked
            ("destroy", "E", True, False),
            ("create", "F", True, True),     # after E's destroy
            ("destroy", "F", True, False),
        ]
        handles = {}
        for op, name, accepted, told in cases:
            with self.subTest(op=op, name=name):
                self.settle()
                reply = self.sender.create(name) if op == "create" else self.sender.destroy(handle=handles[name])
                self.assertEqual(accepted, reply["ok"])
                if op == "create" and accepted:
                    self.assertEqual(handles.setdefault(name, reply["handle"]), reply["handle"])
                    self.sender.mirror_data(b"\x01", handle=reply["handle"], type=2)
                got = self.phone.wait_for(is_act(13, 22), timeout=20 if told else 2)
                self.assertEqual(told, got is not None)

    def test_7b_the_close_button_ends_the_connection(self):
        created = self.sender.create("G")
        self.assertTrue(created["ok"])
        g = created["handle"]
        self.assertTrue(self.sender.mirror_open(handle=g)["ok"])
        self.stream_until("landscape", g, landscape_layout())
        self.settle()
        subprocess.run(NET.pc_command(["env", "DISPLAY=" + XVFB.display, "xdotool", "mousemove", "40", "1160",
                                       "click", "1"]), check=True, timeout=60)
        self.assertIsNotNone(self.phone.wait_for(is_act(13, 21), timeout=30))
        self.assertIn("close_connection G", self.sender.calls())
        self.phone.send_json({"act": 13, "cmd": 3})
        self.assertIsNotNone(self.phone.wait_for(status_is(False), timeout=20))
        self.sender.mirror_close(handle=g)
        self.assertTrue(self.sender.destroy(handle=g)["ok"])

    def test_8_library_log_levels(self):
        for level in (0, 7, 5, 6):
            self.assertTrue(self.sender.log(level, f"library-line-at-level-{level}")["ok"])
        self.assertEqual("5CF6EE792CDF", self.sender.info()["id"])
        self.assertIsNone(HOST.poll())
        log = host_log()
        self.assertIn("library-line-at-level-5", log)
        self.assertIn("library-line-at-level-6", log)
        self.assertNotIn("library-line-at-level-0", log)
        self.assertNotIn("library-line-at-level-7", log)

    def test_9_bad_frames_close_only_their_connection(self):
        for bad in (b"\x00\x01\x00\x01", AirPlaySender.frame(b"{not json"), AirPlaySender.frame({"op": "format"})):
            with self.subTest(frame=bad[:12]):
                other = AirPlaySender(SENDER_PORT, namespace=NET.pc_ns).connect(timeout=30)
                other.send_raw(bad)
                self.assertTrue(other.is_closed())
                other.close()
        self.assertEqual("5CF6EE792CDF", self.sender.info()["id"])


def main():
    global NET, HOST, HOST_LOG, HOME, XVFB, SHOTS
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--shots", help="keep the screenshots in this folder")
    args, rest = parser.parse_known_args()
    netns.require_root()
    for tool in ("ffmpeg", "import", "convert", "Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print(f"SKIPPED: {tool} is not installed")
            return 77
    try:
        import av  # noqa: F401
        import numpy  # noqa: F401
    except ImportError:
        print("SKIPPED: PyAV (python3-av) is not installed for " + sys.executable)
        return 77
    SHOTS = args.shots
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
    HOME = e2e_host.temporary_home("airplayhost-")
    try:
        make_media(HOME)
        with netns.NamespacePair(tag="ap") as net:
            NET = net
            XVFB = PcXvfb().start()
            try:
                os.environ.update(DISPLAY=XVFB.display, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=audio_file(),
                                  CORVANE_AIRPLAY_SENDER_PORT=str(SENDER_PORT))
                HOST, HOST_LOG = e2e_host.start_host(net, args.host, HOME)
                try:
                    LINES.follow(HOST.stdout)
                    if host_line("READY", 60) is None:
                        print(host_log())
                        print("AirPlayHost did not start")
                        return 1
                    return e2e_host.run_tests_from_phone_side(net, rest, HOST_LOG)
                finally:
                    e2e_host.stop_host(HOST)
            finally:
                XVFB.stop()
    finally:
        shutil.rmtree(HOME, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
