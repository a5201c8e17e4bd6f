#!/usr/bin/python3
"""End-to-end: the Android phone's stream on TCP 7994 as a person sees and hears it (a private
1920x1200 X screen, SDL's disk audio driver), the recording view (act 7 cmd 1-3), the recordings
(act 7 cmd 4-11) and the player window, against PhoneStreamHost with the phone simulator in its own
network namespace. Needs root, Xvfb, ffmpeg, ffprobe, ffplay and xdotool; skipped (exit 77) otherwise."""

import argparse
import array
import datetime
import json
import math
import os
import shutil
import socket
import struct
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import e2e_host  # noqa: E402
import netns  # noqa: E402
import waiting  # noqa: E402
from phone_simulator import PhoneSimulator  # noqa: E402
import xvfb_server  # noqa: E402

VIDEO_PORT = 7994
WIDTH, HEIGHT = 1920, 1200
FAKES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes")
TOOLS = ["/usr/bin/Xvfb", "/usr/bin/ffmpeg", "/usr/bin/ffprobe", "/usr/bin/ffplay", "/usr/bin/xdotool"]
NET = None
HOST = None
HOME = None
RECEIVE = None
AUDIO = None
DISPLAY = None
LINES = e2e_host.HostLines()
GUID = "sim-phone"

# The four quadrants of the test picture, as ffmpeg names the colours and as a screenshot shows them.
QUADRANTS = ["red", "lime", "blue", "yellow"]  # top left, top right, bottom left, bottom right
SEEN = {"red": (255, 0, 0), "lime": (0, 255, 0), "blue": (0, 0, 255), "yellow": (255, 255, 0)}


def is_act(act, cmd):
    return lambda m: m.json is not None and m.json.get("act") == act and m.json.get("cmd") == cmd


def host_line(prefix, timeout=60):
    return LINES.wait(prefix, timeout)


def wait_until(predicate, timeout=60):
    return waiting.wait_until(predicate, timeout, 0.2)


def ffmpeg(*args):
    subprocess.run(["/usr/bin/ffmpeg", "-hide_banner", "-loglevel", "error", "-y", *args], check=True)


def four_colour_units(folder, frames):
    """Access units (each from its access unit delimiter on) of a 1280x720 picture in four colours."""
    path = os.path.join(folder, "four.h264")
    inputs = []
    for colour in QUADRANTS:
        inputs += ["-f", "lavfi", "-i", f"color=c={colour}:s=640x360:r=15"]
    ffmpeg(*inputs, "-filter_complex", "[0][1][2][3]xstack=inputs=4:layout=0_0|w0_0|0_h0|w0_h0",
           "-frames:v", str(frames), "-c:v", "libx264", "-x264-params", "aud=1", "-bf", "0", "-g", "15",
           "-pix_fmt", "yuv420p", "-f", "h264", path)
    with open(path, "rb") as f:
        data = f.read()
    delimiter = b"\x00\x00\x00\x01\x09"
    starts = []
    at = data.find(delimiter)
    while at >= 0:
        starts.append(at)
        at = data.find(delimiter, at + 1)
    return [data[s:e] for s, e in zip(starts, starts[1:] + [len(data)])]


def adts_units(folder, seconds, rate, channels):
    """ADTS frames of a 1 kHz tone."""
    path = os.path.join(folder, f"tone{rate}_{channels}.aac")
    ffmpeg("-f", "lavfi", "-i", f"sine=frequency=1000:sample_rate={rate}:duration={seconds}",
           "-ac", str(channels), "-c:a", "aac", "-b:a", "96k", "-f", "adts", path)
    with open(path, "rb") as f:
        data = f.read()
    units = []
    at = 0
    while at + 7 <= len(data):
        length = ((data[at + 3] & 0x03) << 11) | (data[at + 4] << 3) | (data[at + 5] >> 5)
        if data[at] != 0xFF or (data[at + 1] & 0xF0) != 0xF0 or length < 7:
            raise ValueError("not ADTS")
        units.append(data[at:at + length])
        at += length
    return units


def framed(unit):
    return struct.pack(">I", len(unit)) + unit


def send_stream(sock, video, audio, audio_per_second, extra=None):
    """Sends the video units at 15 a second with the audio units due by then; `extra` (index, unit)
    goes in after that video unit."""
    sent_audio = 0
    for k, unit in enumerate(video):
        sock.sendall(framed(unit))
        if extra is not None and extra[0] == k:
            sock.sendall(framed(extra[1]))
        due = min(len(audio), int((k + 1) * audio_per_second / 15))
        for a in audio[sent_audio:due]:
            sock.sendall(framed(a))
        sent_audio = due
        time.sleep(1 / 15)
    for a in audio[sent_audio:]:
        sock.sendall(framed(a))


def screenshot(png=None):
    """The screen as rows of RGB bytes; kept as `png` for a person to look at."""
    raw = subprocess.run(["/usr/bin/ffmpeg", "-loglevel", "error", "-f", "x11grab", "-draw_mouse", "0",
                          "-video_size", f"{WIDTH}x{HEIGHT}", "-i", DISPLAY, "-frames:v", "1",
                          "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], capture_output=True, timeout=60)
    if raw.returncode != 0:
        print("screenshot failed:", raw.stderr.decode(errors="replace")[-500:], file=sys.stderr)
    raw = raw.stdout
    if png is not None and len(raw) == WIDTH * HEIGHT * 3:
        folder = os.environ.get("CORVANE_SCREENSHOT_DIR", HOME)
        subprocess.run(["/usr/bin/ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24",
                        "-video_size", f"{WIDTH}x{HEIGHT}", "-i", "-", os.path.join(folder, png)],
                       input=raw, timeout=60)
    return raw


def pixel(shot, x, y):
    at = (y * WIDTH + x) * 3
    return tuple(shot[at:at + 3]) if len(shot) >= at + 3 else (-1, -1, -1)


def near(rgb, want, slack=60):
    return all(abs(a - b) <= slack for a, b in zip(rgb, want))


def colours_at(shot, points):
    names = []
    for x, y in points:
        rgb = pixel(shot, x, y)
        names.append(next((name for name, want in SEEN.items() if near(rgb, want)), str(rgb)))
    return names


def tone_power(samples, rate, frequency):
    """Goertzel power of `frequency` in `samples`."""
    k = 2 * math.cos(2 * math.pi * frequency / rate)
    s1 = s2 = 0.0
    for x in samples:
        s1, s2 = x + k * s1 - s2, s1
    return s1 * s1 + s2 * s2 - k * s1 * s2


def audio_left(start_byte=0):
    """The left channel of the disk driver's stereo S16 output at 44.1 kHz, from `start_byte` on."""
    with open(AUDIO, "rb") as f:
        f.seek(start_byte)
        data = f.read()
    samples = array.array("h")
    samples.frombytes(data[:len(data) // 4 * 4])
    return samples[0::2]


def loud_blocks(samples):
    """The 441-sample blocks that are not silent."""
    blocks = (samples[at:at + 441] for at in range(0, len(samples) - 441, 441))
    return [block for block in blocks if max(block) > 1000 or min(block) < -1000]


def sounding(samples):
    """Number of samples in blocks that are not silent."""
    return 441 * len(loud_blocks(samples))


def loud(samples, count):
    """The first `count` samples of the blocks that are not silent."""
    return [x for block in loud_blocks(samples) for x in block][:count]


def player_windows():
    """The titles of the windows of the player's window class."""
    result = subprocess.run(["/usr/bin/xdotool", "search", "--class", "Corvane_MediaPlayer_Class",
                             "getwindowname", "%@"],
                            capture_output=True, text=True, env=dict(os.environ, DISPLAY=DISPLAY), timeout=60)
    return result.stdout.splitlines()


def player_files():
    """The file each running player was started with (its last argument), from the process list."""
    files = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                arguments = f.read().rstrip(b"\0").split(b"\0")
        except OSError:
            continue
        if b"Corvane_MediaPlayer" in arguments:
            files.append(os.fsdecode(arguments[-1]))
    return files


def port_closed(phone, port):
    try:
        phone.connect_port(port).close()
        return False
    except OSError:
        return True


class PhoneStreamTest(unittest.TestCase):
    def setUp(self):
        self.phone = PhoneSimulator(NET.pc_ip, NET.phone_ip).start()
        self.addCleanup(self.phone.stop)
        self.assertIsNotNone(self.phone.login(uid=GUID, timeout=30), "no login answer")
        self.phone.drain(0.1)
        self.phone.beat()

    def record_folder(self):
        return os.path.join(RECEIVE, GUID, "record")

    def send7(self, cmd, reply=None, timeout=30, **members):
        self.phone.send_json({"act": 7, "cmd": cmd, **members})
        if reply is None:
            return None
        message = self.phone.wait_for(is_act(7, reply), timeout)
        self.assertIsNotNone(message, f"no act 7 cmd {reply} for cmd {cmd} {members}")
        return message.json

    def test_a_stream_shows_the_picture_in_its_bands_and_plays_the_tone(self):
        video = four_colour_units(HOME, 45)
        audio = adts_units(HOME, 3, 44100, 2)
        self.phone.send_json({"act": 14, "cmd": 1})
        self.assertIsNotNone(self.phone.wait_for(is_act(14, 101), 30), "no act 14 cmd 101")
        audio_start = os.path.getsize(AUDIO) if os.path.exists(AUDIO) else 0
        with self.phone.connect_port(VIDEO_PORT) as sock:
            # An empty unit in the middle stops nothing.
            send_stream(sock, video, audio, 44100 / 1024, extra=(20, b""))
            quadrants = [(480, 330), (1440, 330), (480, 870), (1440, 870)]
            self.assertTrue(wait_until(lambda: colours_at(screenshot(), quadrants) == QUADRANTS),
                            f"quadrants seen: {colours_at(screenshot(), quadrants)}")
            shot = screenshot("phone_stream_e2e.png")
            for x in (100, 960, 1800):
                self.assertTrue(near(pixel(shot, x, 30), (0, 0, 0), 20), f"band at {x},30: {pixel(shot, x, 30)}")
                self.assertTrue(near(pixel(shot, x, 1170), (0, 0, 0), 20) or x < 200,
                                f"band at {x},1170: {pixel(shot, x, 1170)}")
            self.assertTrue(wait_until(lambda: sounding(audio_left(audio_start)) >= 44100 * 2, 60),
                            "the tone did not play")
            samples = audio_left(audio_start)
            tone = loud(samples, 8820)
            powers = {f: tone_power(tone, 44100, f) for f in (500, 1000, 1500, 2000, 3000)}
            self.assertEqual(max(powers, key=powers.get), 1000, f"powers {powers}")
            for f in (500, 2000):
                self.assertGreater(powers[1000], 20 * powers[f], f"powers {powers}")

            # xdotool may come up slowly on a loaded machine: click again while no answer came.
            closed = None
            for _ in range(6):
                clicked = subprocess.run(["/usr/bin/xdotool", "mousemove", "40", "1160", "click", "1"],
                                         env=dict(os.environ, DISPLAY=DISPLAY), capture_output=True, text=True,
                                         timeout=60)
                if clicked.returncode != 0:
                    print("xdotool:", clicked.stderr, file=sys.stderr)
                closed = self.phone.wait_for(is_act(14, 102), 10)
                if closed is not None:
                    break
            self.assertIsNotNone(closed, "no act 14 cmd 102 for the close button")
            self.assertEqual([m for m in self.phone.drain(1.0) if is_act(14, 102)(m)], [], "a second cmd 102")
        self.phone.send_json({"act": 14, "cmd": 2})
        self.assertTrue(wait_until(lambda: port_closed(self.phone, VIDEO_PORT), 30), "7994 still open")

    def test_b_mono_48_khz_sound_plays_at_1_khz_for_its_length(self):
        video = four_colour_units(HOME, 45)
        audio = adts_units(HOME, 2, 48000, 1)
        self.phone.send_json({"act": 14, "cmd": 1})
        self.assertIsNotNone(self.phone.wait_for(is_act(14, 101), 30), "no act 14 cmd 101")
        audio_start = os.path.getsize(AUDIO) if os.path.exists(AUDIO) else 0
        with self.phone.connect_port(VIDEO_PORT) as sock:
            send_stream(sock, video, audio, 48000 / 1024)
            self.assertTrue(wait_until(lambda: sounding(audio_left(audio_start)) >= 44100 * 1.6, 60),
                            "the tone did not play")
            # What is left to come is silence: the tone's length is all there is.
            time.sleep(1)
            samples = audio_left(audio_start)
            length = sounding(samples) / 44100
            self.assertTrue(1.6 <= length <= 2.4, f"{length:.2f} s of sound for a 2 s tone")
            tone = loud(samples, 8820)
            powers = {f: tone_power(tone, 44100, f) for f in (500, 919, 1000, 1088, 2000)}
            self.assertEqual(max(powers, key=powers.get), 1000, f"powers {powers}")
        self.phone.send_json({"act": 14, "cmd": 2})
        self.assertTrue(wait_until(lambda: port_closed(self.phone, VIDEO_PORT), 30), "7994 still open")
        quadrants = [(480, 330), (1440, 330), (480, 870), (1440, 870)]
        self.assertTrue(wait_until(lambda: set(colours_at(screenshot(), quadrants)) == {"(0, 0, 0)"}, 30),
                        f"the window stayed: {colours_at(screenshot(), quadrants)}")

    def test_c_recording_view_turns_the_picture_and_ends_with_cmd_2(self):
        video = four_colour_units(HOME, 30)
        self.send7(1, 1, width=720, height=1280, rotation=1)
        self.send7(1, rotation=1)  # a second start while the view runs answers nothing
        with self.phone.connect_port(VIDEO_PORT) as sock:
            send_stream(sock, video, [], 0)
            # Turned upright: 675 wide and 1200 high in the middle of the screen.
            corners = [(800, 300), (1120, 300), (800, 900), (1120, 900)]
            clockwise = ["blue", "red", "yellow", "lime"]
            counter = ["lime", "yellow", "red", "blue"]
            self.assertTrue(wait_until(lambda: colours_at(screenshot(), corners) in (clockwise, counter)),
                            f"seen: {colours_at(screenshot(), corners)}")
            shot = screenshot("recording_view_e2e.png")
            for x in (300, 1620):
                self.assertTrue(near(pixel(shot, x, 600), (0, 0, 0), 20), f"band at {x}: {pixel(shot, x, 600)}")
        self.assertEqual([m for m in self.phone.drain(0.5) if is_act(7, 1)(m)], [], "a second cmd 1")
        self.send7(2, 2)
        self.assertTrue(wait_until(lambda: port_closed(self.phone, VIDEO_PORT), 30), "7994 still open")
        self.assertTrue(wait_until(lambda: set(colours_at(screenshot(), corners)) == {"(0, 0, 0)"}, 30),
                        f"the picture stayed: {colours_at(screenshot(), corners)}")
        self.send7(2)
        self.assertEqual([m for m in self.phone.drain(1.0) if is_act(7, 2)(m)], [], "cmd 2 without a view")

    def record(self, seconds=3):
        """Sends a recording of `seconds` at 15 frames a second to the port the PC announces."""
        announcement = self.send7(4, 24)
        units = four_colour_units(HOME, 15 * seconds)
        with self.phone.connect_port(announcement["port"]) as sock:
            for unit in units:
                sock.sendall(framed(unit))
            sock.shutdown(socket.SHUT_WR)

    def test_d_recordings_are_saved_listed_played_renamed_deleted_and_thrown_away(self):
        # The teacher names recordings in Chinese.
        lesson = "课堂录像.mp4"
        folder = self.record_folder()
        self.record()
        reply = self.send7(5, 25, 60, record_name=lesson)
        self.assertEqual((reply["result"], reply["record_name"]), (1, lesson))
        recording = os.path.join(folder, lesson)
        probe = subprocess.run(["/usr/bin/ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                "stream=r_frame_rate", "-of", "csv=p=0", recording],
                               capture_output=True, text=True, check=True, timeout=60)
        self.assertEqual(probe.stdout.strip(), "15/1")

        self.phone.send_json({"act": 7, "cmd": 11})
        listed = self.phone.wait_for(is_act(7, 31), 30)
        self.assertIsNotNone(listed, "no act 7 cmd 31")
        self.assertIn(json.dumps(lesson, ensure_ascii=False).encode("utf-8"), listed.payload, "not UTF-8 in the list")
        today = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d")
        self.assertEqual([(r["record_name"], r["record_time"]) for r in listed.json["record_list"]], [(lesson, today)])

        self.send7(6, record_name=lesson)
        self.assertTrue(wait_until(lambda: recording in player_files(), 60), f"players: {player_files()}")
        self.assertTrue(wait_until(lambda: "Corvane_MediaPlayer" in player_windows(), 60), "no player window")
        self.send7(9)
        self.assertTrue(wait_until(lambda: player_windows() == [], 30), "cmd 9 left the window open")

        with open(os.path.join(folder, "b.mp4"), "wb") as f:
            f.write(b"kept")
        with open(recording, "rb") as f:
            saved = f.read()
        reply = self.send7(8, 28, record_name=lesson, new_name="b.mp4")
        self.assertEqual(reply["result"], 2)
        with open(os.path.join(folder, "b.mp4"), "rb") as f:
            self.assertEqual(f.read(), b"kept")
        with open(recording, "rb") as f:
            self.assertEqual(f.read(), saved)

        planted = os.path.join(RECEIVE, GUID, "x.mp4")
        outside = os.path.join(HOME, "x.mp4")
        for path in (planted, outside):
            with open(path, "wb") as f:
                f.write(b"planted")
        for name in ("../x.mp4", "a/b.mp4", outside):
            self.assertEqual(self.send7(7, 27, record_name=name)["result"], 2, name)
        for path in (planted, outside):
            with open(path, "rb") as f:
                self.assertEqual(f.read(), b"planted")

        self.record()
        self.send7(5, record_name="")
        self.assertTrue(wait_until(lambda: sorted(os.listdir(folder)) == ["b.mp4", lesson], 60),
                        f"left: {sorted(os.listdir(folder))}")
        self.assertEqual([m for m in self.phone.drain(1.0) if is_act(7, 25)(m)], [], "cmd 5 without a name answered")

        self.send7(10)
        self.assertTrue(wait_until(lambda: not os.path.exists(folder), 30), "the recordings are still there")
        self.assertNotIn("record_list", self.send7(11, 31))

    def test_e_the_player_window_plays_a_recording_to_its_end_and_cmd_9_closes_it(self):
        folder = self.record_folder()
        os.makedirs(folder, exist_ok=True)
        ffmpeg("-f", "lavfi", "-i", "testsrc=size=320x240:rate=15", "-t", "2", "-c:v", "libx264",
               "-pix_fmt", "yuv420p", os.path.join(folder, "clip.mp4"))
        self.send7(6, record_name="clip.mp4")
        self.assertTrue(wait_until(lambda: "Corvane_MediaPlayer" in player_windows(), 60), "no player window")
        screenshot("player_window_e2e.png")
        self.assertTrue(wait_until(lambda: player_windows() == [], 60), "the window stayed after the clip ended")

        # Long enough that only cmd 9 can close it within the wait.
        ffmpeg("-f", "lavfi", "-i", "testsrc=size=160x120:rate=5", "-t", "120", "-c:v", "libx264",
               "-pix_fmt", "yuv420p", os.path.join(folder, "long.mp4"))
        self.send7(6, record_name="long.mp4")
        self.assertTrue(wait_until(lambda: "Corvane_MediaPlayer" in player_windows(), 60), "no player window")
        self.send7(9)
        self.assertTrue(wait_until(lambda: player_windows() == [], 30), "cmd 9 left the window open")

        reply = self.send7(6, 26, record_name="missing.mp4")
        self.assertEqual((reply["result"], reply["record_name"]), (0, "missing.mp4"))

    def test_f_with_the_whiteboard_program_the_recording_goes_there(self):
        folder = self.record_folder()
        os.makedirs(folder, exist_ok=True)
        clip = os.path.join(folder, "board.mp4")
        with open(clip, "wb") as f:
            f.write(b"mp4")
        port_file = os.path.join(HOME, "wb.port")
        record = os.path.join(HOME, "wb.json")
        # A process under the whiteboard program's name, and the program's exchange on 3123.
        name_holder = os.path.join(HOME, "VeskNote")
        shutil.copy("/bin/sleep", name_holder)
        holder = subprocess.Popen([name_holder, "120"])
        fake = subprocess.Popen(NET.pc_command([sys.executable, os.path.join(FAKES, "whiteboard_program.py"),
                                                "--port", "3123", "--port-file", port_file, "--record", record,
                                                "--answer", "1", "--connections", "2"]))
        try:
            self.assertTrue(wait_until(lambda: os.path.exists(port_file), 60), "the whiteboard fake did not start")
            self.send7(6, record_name="board.mp4")
            fake.wait(timeout=60)
        finally:
            for process in (fake, holder):
                if process.poll() is None:
                    process.kill()
                    process.wait()
        with open(record) as f:
            frames = [frame for connection in json.load(f) for frame in connection]
        played = [frame for frame in frames if frame["id"] == 60]
        self.assertEqual(len(played), 1, frames)
        self.assertIn(clip, json.dumps(played[0]["json"], ensure_ascii=False))
        self.assertEqual(player_windows(), [])


def main():
    global NET, HOST, HOME, RECEIVE, AUDIO, DISPLAY
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    args, rest = parser.parse_known_args()
    netns.require_root()
    missing = [tool for tool in TOOLS if not os.access(tool, os.X_OK)]
    if missing:
        print(f"SKIPPED: {', '.join(missing)} not installed")
        return 77
    HOME = e2e_host.temporary_home("phonestreamhost-")
    xvfb = None
    try:
        xvfb, DISPLAY = xvfb_server.start_xvfb(f"{WIDTH}x{HEIGHT}")
        AUDIO = os.path.join(HOME, "audio.raw")
        os.environ.update(DISPLAY=DISPLAY, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=AUDIO)
        with netns.NamespacePair(tag="ps") as net:
            NET = net
            HOST, host_log = e2e_host.start_host(net, args.host, HOME)
            try:
                LINES.follow(HOST.stdout)
                line = host_line("RECEIVE ", 60)
                if line is None or host_line("READY", 30) is None:
                    print(open(host_log).read())
                    print("PhoneStreamHost did not start")
                    return 1
                RECEIVE = line[len("RECEIVE "):].strip()
                return e2e_host.run_tests_from_phone_side(net, rest, host_log)
            finally:
                e2e_host.stop_host(HOST)
    finally:
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(HOME, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
