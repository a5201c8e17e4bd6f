#!/usr/bin/python3
"""End-to-end: the phone's photos in the picture window of the program Corvane, started for real in
the PC's network namespace on a 1920x1080 Xvfb of its own, with a phone in the phone's namespace
that sends two photos over its file transfer and drives the window with act 11. What is on the
screen is read from screenshots; the teacher's clicks on the PC are xdotool's. One program start
serves every test, each case starts from a closed viewer. As root the whole run happens in a network
and PID namespace of its own."""

import hashlib
import json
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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import huge_pictures  # noqa: E402
from e2e_host import resident_mb  # noqa: E402
import test_main_program as base  # noqa: E402
from test_main_program import click, save_screenshot, wait_until  # noqa: E402
from test_whiteboard_link import in_pc_namespace  # noqa: E402
from whiteboard_program import ScriptedWhiteboard  # noqa: E402

WIDTH, HEIGHT = 1920, 1080
PHONE = "sim-phone"
# The photos' quadrants: top left, top right, bottom left, bottom right. No two neighbours mix to a
# grey, so the grey of the tool bars' icons and captions is told from a photo's edge.
QUADRANTS = ((255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 0, 255))
NAMES = {(255, 0, 0): "red", (0, 255, 0): "green", (0, 0, 255): "blue", (255, 0, 255): "magenta"}
# The square at the top right corner of the screen that the history window's medal is drawn in;
# its ribbon is red, so photos there are looked for left of it.
MEDAL_CORNER = 240
# Rotate's place among the history window's tools.
HISTORY_ROTATE = 3
# The maker's document-camera program speaks the whiteboard program's frames on a port of its own: it
# greets back (1 -> 2), tells its version (11 -> 12) and takes every hand-over (50 -> 51).
DOCUMENT_CAMERA_PORT = 55319
DOCUMENT_CAMERA_ANSWERS = {
    1: (2, {}, 0),
    11: (12, {"AppVersion": {"_Major": 2, "_Minor": 1, "_Build": 0, "_Revision": 0}}, 0),
    50: (51, {"State": True}, 0),
}
# What a phone waits for an answer to its login and information requests.
LOGIN_LIMIT = 5
# How many pen packets the flood sends, as fast as the machine sends them (a phone that floods at a
# hundred thousand a second for ten seconds sends about as many), and how much the program's memory
# may grow under it: the events waiting for the screen, a page full of ink and the freed memory the
# sanitizer holds back, which the program is started to keep small.
FLOOD_PACKETS = 1200000
FREED_MEMORY_KEPT_MB = 16
FLOOD_GROWTH_MB = 80
# A forged undo flood: its datagrams (a few seconds' worth), and what the PC may do for it in a
# second: answers (each a connection to the phone) and log lines.
UNDO_FLOOD_DATAGRAMS = 300000
# A line of the program's log (a message may go on over lines of its own).
LOG_RECORD = re.compile(r"^[IWEF]\d{8} ", re.MULTILINE)
ANSWERS_A_SECOND = 25
LOG_LINES_A_SECOND = 100


def quadrant_photo(orientation=None):
    """A 400x300 JPEG of the four quadrants; with an EXIF orientation when one is given."""
    rows = []
    for y in range(300):
        left, right = (QUADRANTS[0], QUADRANTS[1]) if y < 150 else (QUADRANTS[2], QUADRANTS[3])
        rows.append(bytes(left) * 200 + bytes(right) * 200)
    ppm = b"P6\n400 300\n255\n" + b"".join(rows)
    jpeg = subprocess.run(["convert", "ppm:-", "-strip", "-quality", "95", "jpg:-"], input=ppm,
                          capture_output=True, check=True, timeout=60).stdout
    if orientation is None:
        return jpeg
    tiff = b"MM\x00\x2a\x00\x00\x00\x08" + struct.pack(">HHHIHHI", 1, 0x0112, 3, 1, orientation, 0, 0)
    app1 = b"Exif\x00\x00" + tiff
    return jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(app1) + 2) + app1 + jpeg[2:]


class Screen:
    """A screenshot of the whole display."""

    def __init__(self, env):
        shot = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=env, capture_output=True, timeout=60)
        data = shot.stdout
        fields, offset = [], 0
        while len(fields) < 4:
            while data[offset:offset + 1].isspace():
                offset += 1
            end = offset
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[offset:end])
            offset = end
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[offset + 1:]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def colour(self, x, y):
        """The photo colour at (x, y), or None."""
        pixel = self.pixel(x, y)
        for rgb, name in NAMES.items():
            if all(abs(a - b) < 60 for a, b in zip(pixel, rgb)):
                return name
        return None

    def photo_box(self, left=0, right=None):
        """(x0, y0, x1, y1) of the photo's colours between `left` and `right`, or None."""
        right = self.width if right is None else right
        xs, ys = [], []
        for y in range(0, self.height, 6):
            for x in range(left, right, 6):
                if self.colour(x, y) is not None:
                    xs.append(x)
                    ys.append(y)
        return (min(xs), min(ys), max(xs), max(ys)) if xs else None

    def corner(self, size):
        """The pixels of the `size` x `size` square at the top right corner, row by row."""
        return b"".join(self.pixels[(y * self.width + self.width - size) * 3:(y + 1) * self.width * 3]
                        for y in range(size))

    def quadrants(self, left=0, right=None):
        """The colours at the middles of the photo's quadrants: top left, top right, bottom left,
        bottom right; and whether the photo stands upright (higher than wide)."""
        box = self.photo_box(left, right)
        if box is None:
            return None
        x0, y0, x1, y1 = box
        points = [(x0 + (x1 - x0) * fx // 4, y0 + (y1 - y0) * fy // 4) for fy in (1, 3) for fx in (1, 3)]
        return [self.colour(x, y) for x, y in points], (y1 - y0) > (x1 - x0)

    def buttons(self):
        """Button groups along the bottom edge, left to right, each a list of button middles: the
        icons and captions are the neutral greys (and a checked button's white) there."""
        columns = []
        for x in range(self.width):
            count = 0
            for y in range(self.height - 64, self.height - 6):
                r, g, b = self.pixel(x, y)
                if max(r, g, b) - min(r, g, b) < 16 and (80 <= r <= 150 or r >= 235):
                    count += 1
            columns.append(count)
        clusters, start = [], None
        for x, count in enumerate(columns + [0]):
            if count and start is None:
                start, gap = x, 0
            elif not count and start is not None:
                gap += 1
                if gap > 6:
                    end = x - gap
                    if end - start >= 5 and sum(columns[start:end + 1]) >= 20:
                        clusters.append((start, end))
                    start = None
            elif count:
                gap = 0
        groups = []
        for start, end in clusters:
            if groups and start - groups[-1][-1][1] < 60:
                groups[-1].append((start, end))
            else:
                groups.append([(start, end)])
        return [[(s + e) // 2 for s, e in group] for group in groups]


def pen_packet(code, x, y):
    """A picture pen datagram: byte command `code` with x and y (0-65535) big-endian."""
    return bytes([0, code, x >> 8, x & 0xFF, y >> 8, y & 0xFF])


class DatagramFlood:
    """The datagrams `packets`, over and over, from the phone's address (anyone on the network may
    write it), as fast as one socket sends them, from a thread of the phone's namespace until
    stopped."""

    def __init__(self, phone, packets):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind((phone.own_ip, 0))
        self.target = (phone.pc_ip, phone.udp_port)
        self.sent = 0
        self.stopped = threading.Event()
        self.packets = packets
        self.thread = threading.Thread(target=self._run, daemon=True)

    def start(self):
        self.thread.start()
        return self

    def stop(self):
        self.stopped.set()
        self.thread.join(timeout=30)
        self.sock.close()
        return self.sent

    def _run(self):
        while not self.stopped.is_set():
            for packet in self.packets:
                try:
                    self.sock.sendto(packet, self.target)
                except OSError:
                    pass  # a full send queue: the next one goes
                self.sent += 1


class PenFlood(DatagramFlood):
    """Strokes of the picture pen (0xF4 down, 0xF5 moves, 0xF6 up)."""

    def __init__(self, phone):
        strokes = []
        # Across the middle of the picture only: the quadrants' middles, which the checks of the screen
        # read, stay clear of the ink.
        for stroke in range(32):
            y = 26000 + stroke * 400
            moves = [pen_packet(0xF5, 3000 + i * 290, y + (i % 9) * 150) for i in range(200)]
            strokes.extend([pen_packet(0xF4, 3000, y), *moves, pen_packet(0xF6, 62000, y)])
        super().__init__(phone, strokes)


def large_photo():
    """A 2000x1500 JPEG, a phone's photo as it sends them: a fraction of a second to decode and show."""
    return subprocess.run(["convert", "-size", "2000x1500", "gradient:red-blue", "-quality", "90", "jpg:-"],
                          capture_output=True, check=True, timeout=120).stdout


def information_answer_time(phone):
    """Seconds until the PC answers the phone's information request (act 1 cmd 4), or None."""
    phone.drain(0.1)
    start = time.monotonic()
    phone.send_json({"act": 1, "cmd": 4})
    answer = phone.wait_for(lambda m: m.json is not None and m.json.get("act") == 1 and m.json.get("cmd") == 24, 60)
    return time.monotonic() - start if answer is not None else None


def is_act11(cmd):
    return lambda m: m.json is not None and m.json.get("act") == 11 and m.json.get("cmd") == cmd


def pen_bytes(code):
    return lambda m: m.transport == "udp" and m.type == 0 and m.payload[:1] == bytes([code])


class PictureViewerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0:
            raise unittest.SkipTest("network namespaces need root")
        for tool in ("import", "xdotool", "convert"):
            if shutil.which(tool) is None:
                raise unittest.SkipTest(f"{tool} is not installed")
        cls.board = None
        # The phone logs in as PHONE, the simulator's own name.
        base.start_with_phone(cls, "pv", first_start=False, freed_memory_kept_mb=FREED_MEMORY_KEPT_MB)
        cls.photos = [cls.side.call(lambda phone, n=n, d=d: cls.send_photo(phone, n, d))
                      for n, d in (("黑板一.jpg", quadrant_photo(6)), ("黑板二.jpg", quadrant_photo()))]

    @classmethod
    def tearDownClass(cls):
        if cls.board is not None:
            cls.board.close()
        base.stop_with_phone(cls)

    @staticmethod
    def send_photo(phone, name, data):
        """Sends a photo over act 12; the name it is kept under in the receive folder."""
        md5 = hashlib.md5(data).hexdigest()
        key = md5[:32]
        phone.drain(0.1)
        phone.send_json({"act": 12, "cmd": 1, "filename": name, "filesize": len(data), "deviceUUID": PHONE,
                         "transmitID": name, "md5": md5, "uuid": key})
        if phone.wait_for(lambda m: m.json is not None and m.json.get("act") == 12 and m.json.get("cmd") == 2,
                          20) is None:
            raise AssertionError("no act 12 answer")
        phone.send_file_frames(key, [data[i:i + 60000] for i in range(0, len(data), 60000)])
        done = phone.wait_for(lambda m: m.json is not None and m.json.get("act") == 12 and m.json.get("cmd") == 4, 30)
        if done is None or done.json.get("result") != 1:
            raise AssertionError(f"the photo did not arrive: {done}")
        return done.json["filename"]

    def setUp(self):
        self.send({"cmd": 3, "type": 1})
        self.assertTrue(wait_until(lambda: Screen(self.inst.env).photo_box() is None, 30),
                        "a picture window stays on the screen")

    def send(self, command, answer=None, timeout=30):
        """Sends act 11 `command`; the answer `answer` (a cmd), or None."""
        def run(phone):
            phone.drain(0.2)
            phone.send_json(dict({"act": 11}, **command))
            return phone.wait_for(is_act11(answer), timeout) if answer is not None else None
        message = self.side.call(run, timeout=timeout + 30)
        if answer is not None:
            self.assertIsNotNone(message, f"no cmd {answer} for {command}\n{self.inst.log()[-3000:]}")
            return message.json
        return None

    def hear(self, predicate, timeout=30):
        """The next message at the phone that satisfies `predicate`."""
        message = self.side.call(lambda phone: phone.wait_for(predicate, timeout), timeout=timeout + 30)
        self.assertIsNotNone(message, self.inst.log()[-3000:])
        return message

    def open_both(self):
        self.assertEqual(self.send({"cmd": 0, "template": "12", "opentype": 0, "color": 0xFF0000, "penwidth": 4},
                                   20),
                         {"act": 11, "cmd": 20, "result": True, "opentype": 0, "supportGlow": True})
        for position, name in enumerate(self.photos, 1):
            self.assertEqual(self.send({"cmd": 1, "filename": name, "position": position, "deviceUUID": PHONE}, 23),
                             {"act": 11, "cmd": 23, "result": True, "filename": name, "position": position})

    def wait_screen(self, check, message, timeout=30):
        if not wait_until(lambda: check(Screen(self.inst.env)), timeout):
            save_screenshot(self.inst.env, "failed-" + self._testMethodName)
            self.fail(message)

    def test_the_phone_opens_turns_zooms_and_pages_its_photos(self):
        self.open_both()
        # Turned upright by its EXIF orientation: the stored top left (red) stands at the top right.
        self.wait_screen(lambda s: s.quadrants(0, WIDTH // 2) == (["blue", "red", "magenta", "green"], True),
                         "the first photo is not upright in the left cell")
        self.wait_screen(lambda s: s.quadrants(WIDTH // 2, WIDTH) == (["red", "green", "blue", "magenta"], False),
                         "the second photo is not in the right cell")
        save_screenshot(self.inst.env, "picture-grid")

        self.assertEqual(self.send({"cmd": 2, "position": 1}, 21), {"act": 11, "cmd": 21, "result": True})
        self.wait_screen(lambda s: s.quadrants() == (["blue", "red", "magenta", "green"], True),
                         "the first photo is not shown large")
        self.send({"cmd": 9, "position": 1, "angle": 90})
        # Half a turn from the stored photo: it lies on its side again, red at the bottom right.
        self.wait_screen(lambda s: s.quadrants() == (["magenta", "blue", "green", "red"], False),
                         "the turn did not bring red to the bottom right")
        self.send({"cmd": 6, "ratio": 3, "x": 49000, "y": 49000, "type": 2})
        self.wait_screen(lambda s: s.colour(WIDTH // 2, HEIGHT // 2) == "red" and s.photo_box(0, 300) is not None,
                         "the zoomed view does not show red in the middle")
        save_screenshot(self.inst.env, "picture-zoomed")
        self.send({"cmd": 7, "position": 2})
        self.wait_screen(lambda s: s.quadrants() == (["red", "green", "blue", "magenta"], False),
                         "paging did not show the second photo")
        save_screenshot(self.inst.env, "picture-second")

    def test_the_teacher_works_the_window_and_the_phone_hears_it(self):
        self.open_both()
        self.assertEqual(self.send({"cmd": 2, "position": 1}, 21)["result"], True)
        self.send({"cmd": 3, "type": 2})
        self.wait_screen(lambda s: s.quadrants(WIDTH // 2, WIDTH) is not None and s.quadrants(0, WIDTH // 2) is not None,
                         "the grid did not come back")
        box = Screen(self.inst.env).photo_box(WIDTH // 2, WIDTH)
        click(self.inst.env, (box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
        self.assertEqual(self.hear(is_act11(22)).json, {"act": 11, "cmd": 22, "position": 2})
        self.wait_screen(lambda s: s.quadrants() == (["red", "green", "blue", "magenta"], False),
                         "the click did not open the second photo")
        self.wait_screen(lambda s: [len(g) for g in s.buttons()] == [2, 6, 3], "the full view's bars are not there")
        save_screenshot(self.inst.env, "picture-bars")
        (back, _), tools, paging = Screen(self.inst.env).buttons()
        bar_y = HEIGHT - 36

        click(self.inst.env, tools[3], bar_y)  # Rotate
        magnify = self.hear(is_act11(26)).json
        self.assertEqual((magnify["type"], magnify["ratio"]), (2, 1))
        self.assertEqual(self.hear(is_act11(29)).json, {"act": 11, "cmd": 29, "position": 2, "angle": 270})
        click(self.inst.env, paging[0], bar_y)  # Previous
        self.assertEqual(self.hear(is_act11(27)).json, {"act": 11, "cmd": 27, "position": 1})
        click(self.inst.env, tools[1], bar_y)  # Pen
        self.assertEqual(self.hear(is_act11(25)).json, {"act": 11, "cmd": 25, "type": 2, "enable": True})

        box = Screen(self.inst.env).photo_box()
        x, y = (box[0] + box[2]) // 2, (box[1] + box[3]) // 2
        subprocess.run(["xdotool", "mousemove", "--sync", str(x - 100), str(y), "mousedown", "1",
                        "mousemove", "--sync", str(x), str(y + 40), "mousemove", "--sync", str(x + 100), str(y + 60),
                        "mouseup", "1"], env=self.inst.env, check=True, timeout=30)
        for code in (0xF7, 0xF8, 0xF9):
            self.hear(pen_bytes(code))
        save_screenshot(self.inst.env, "picture-stroke")
        click(self.inst.env, tools[2], bar_y)  # Undo
        self.assertEqual(self.hear(is_act11(33)).json, {"act": 11, "cmd": 33, "step": -1})
        click(self.inst.env, back, bar_y)  # Return
        self.assertEqual(self.hear(is_act11(24)).json, {"act": 11, "cmd": 24, "type": 2})
        self.wait_screen(lambda s: s.quadrants(0, WIDTH // 2) is not None and s.quadrants(WIDTH // 2, WIDTH) is not None,
                         "Return did not bring the grid back")
        (close, _), = Screen(self.inst.env).buttons()
        click(self.inst.env, close, bar_y)  # Close
        self.assertEqual(self.hear(is_act11(24)).json, {"act": 11, "cmd": 24, "type": 1})
        self.wait_screen(lambda s: s.photo_box() is None, "Close left the window on the screen")

    def test_bad_names_and_commands_are_refused_and_the_next_command_works(self):
        self.assertEqual(self.send({"cmd": 0, "template": "1", "opentype": 0}, 20)["opentype"], 0)
        for name in ("../x.jpg", "..", "没有.jpg", "/etc/passwd"):
            self.assertEqual(self.send({"cmd": 1, "filename": name, "position": 1}, 23),
                             {"act": 11, "cmd": 23, "result": False, "filename": name, "position": 1})

        def nothing_then_open(phone):
            phone.drain(0.2)
            for command in ({"cmd": 17}, {"cmd": -1}, {"cmd": 9, "angle": "x", "position": []},
                            {"cmd": 4, "position": "x", "medal": "gold"}, {"cmd": 7, "position": 99}):
                phone.send_json(dict({"act": 11}, **command))
            phone.send_json({"act": 11, "cmd": 2, "position": 1})
            return [m.json for m in phone.drain(2) if m.json is not None and m.json.get("act") == 11]

        answers = self.side.call(nothing_then_open)
        self.assertEqual(answers, [{"act": 11, "cmd": 21, "result": True}],
                         self.inst.log()[-3000:])

    def wait_history(self, photo, message):
        """Waits for the history window to show `photo` (quadrants and uprightness as quadrants()
        gives them), or no photo for None, left of the medal's corner."""
        self.wait_screen(lambda s: (s.photo_box(0, WIDTH - MEDAL_CORNER) is None if photo is None
                                    else s.quadrants(0, WIDTH - MEDAL_CORNER) == photo), message)

    def test_the_phone_pages_its_earlier_photos_and_the_teacher_turns_one(self):
        first, second = (["blue", "red", "magenta", "green"], True), (["red", "green", "blue", "magenta"], False)
        names = [self.photos[0], self.photos[1], "不见了.jpg"]
        self.assertEqual(self.send({"cmd": 11, "filenames": names, "position": 2}, 28),
                         {"act": 11, "cmd": 28, "request": 11, "result": True})
        self.wait_history(second, "the history window does not show the second photo")
        save_screenshot(self.inst.env, "history-second")
        # The bars are found while a photo shows: a gone one greys the tools out.
        self.wait_screen(lambda s: [len(g) for g in s.buttons()][::2] == [2, 3], "no history window bars")
        _, tools, paging = Screen(self.inst.env).buttons()
        # Six tools evenly spaced; an icon of two parts may count as two.
        rotate = tools[0] + (tools[-1] - tools[0]) * HISTORY_ROTATE // 5
        # The tools and the page bar sit lower than the full view's.
        bar_y = HEIGHT - 12

        # A medal for a photo not shown waits for that photo; the state request is answered after it.
        before = Screen(self.inst.env)
        self.send({"cmd": 4, "medal": 3, "position": 1})
        self.send({"cmd": 13}, 30)
        self.assertEqual(Screen(self.inst.env).pixels, before.pixels, "the medal changed the screen")
        self.assertEqual(self.send({"cmd": 12, "position": 1}, 28),
                         {"act": 11, "cmd": 28, "request": 12, "result": True})
        self.wait_history(first, "cmd 12 did not show the first photo")
        corners = []

        def medal_rests(screen):
            corners.append(screen.corner(MEDAL_CORNER))
            return len(corners) > 1 and corners[-1] == corners[-2] and corners[-1] != before.corner(MEDAL_CORNER)
        self.wait_screen(medal_rests, "no medal came to rest in the corner")
        save_screenshot(self.inst.env, "history-medal")

        self.assertEqual(self.send({"cmd": 12, "position": 3}, 28),
                         {"act": 11, "cmd": 28, "request": 12, "result": False})
        self.wait_history(None, "the gone photo left a photo on the screen")
        save_screenshot(self.inst.env, "history-gone")

        # Next on the last photo tells the phone nothing: the first position it hears is Previous's.
        click(self.inst.env, paging[-1], bar_y)  # Next
        click(self.inst.env, paging[0], bar_y)  # Previous
        self.assertEqual(self.hear(is_act11(31)).json, {"act": 11, "cmd": 31, "position": 2, "result": True})
        self.wait_history(second, "Previous did not show the second photo")

        click(self.inst.env, rotate, bar_y)  # Rotate
        self.hear(is_act11(26))
        self.assertEqual(self.hear(is_act11(29)).json, {"act": 11, "cmd": 29, "position": 2, "angle": 270})
        turned = (["green", "magenta", "red", "blue"], True)
        self.wait_history(turned, "Rotate did not turn the photo a quarter to the left")
        save_screenshot(self.inst.env, "history-turned")
        click(self.inst.env, paging[0], bar_y)  # Previous
        self.assertEqual(self.hear(is_act11(31)).json, {"act": 11, "cmd": 31, "position": 1, "result": True})
        self.wait_history(first, "Previous did not show the first photo")
        click(self.inst.env, paging[-1], bar_y)  # Next
        self.assertEqual(self.hear(is_act11(31)).json, {"act": 11, "cmd": 31, "position": 2, "result": True})
        self.wait_history(turned, "the second photo lost its turn")

    def ask_within_memory(self, command, answer, limit):
        """Sends act 11 `command` and waits for the answer `answer` (a cmd) while the program's peak
        memory stays below `limit`."""
        self.side.call(lambda phone: (phone.drain(0.2), phone.send_json(dict({"act": 11}, **command))))
        return huge_pictures.answer_within_memory(
            self, self.process, lambda: self.side.call(lambda phone: phone.wait_for(is_act11(answer), 0.5)),
            limit).json

    def test_huge_pictures_show_nowhere_and_the_phone_hears_false(self):
        """Pictures whose headers claim more pixels than the PC shows, sent as the attacker sent
        them, are refused before they are decoded: in the grid, in the whiteboard hand-over, in the
        thumbnail strip and in the history window. The program's peak memory tells."""
        jpeg, png = (self.side.call(lambda phone, n=n, d=d: self.send_photo(phone, n, d), timeout=180)
                     for n, d in (("巨幅照片.jpg", huge_pictures.progressive_jpeg(65500, 65500)),
                                  ("巨幅截图.png", huge_pictures.grey_png(23000, 23000))))
        limit = huge_pictures.peak_resident(self.process) + huge_pictures.GROWTH_BOUND

        def ask(command, answer):
            return self.ask_within_memory(command, answer, limit)

        self.assertEqual(ask({"cmd": 0, "template": "12", "opentype": 0}, 20)["result"], True)
        self.assertEqual(ask({"cmd": 1, "filename": self.photos[1], "position": 1}, 23)["result"], True)
        for name in (jpeg, png):
            self.assertEqual(ask({"cmd": 1, "filename": name, "position": 2}, 23),
                             {"act": 11, "cmd": 23, "result": False, "filename": name, "position": 2})
        self.wait_screen(lambda s: s.quadrants(0, WIDTH // 2) == (["red", "green", "blue", "magenta"], False),
                         "the photo beside the refused one is not shown")
        # Paging the full view to the refused picture caches its thumbnail; the hand-over that
        # follows reads every picture again, and is answered once both are done.
        self.send({"cmd": 7, "position": 2})
        ask({"cmd": 10}, 28)
        names = [jpeg, self.photos[1], png]
        self.assertEqual(ask({"cmd": 11, "filenames": names, "position": 1}, 28),
                         {"act": 11, "cmd": 28, "request": 11, "result": False})
        self.assertEqual(ask({"cmd": 12, "position": 2}, 28)["result"], True)
        self.assertEqual(ask({"cmd": 12, "position": 3}, 28)["result"], False)
        self.assertLess(huge_pictures.peak_resident(self.process), limit)
        self.assertIsNone(self.process.poll(), "the program ended")

    def test_pictures_that_cost_more_than_their_headers_say_cost_the_program_nothing(self):
        """Small files whose decoders would take far more than their headers say, in the four-picture
        window: a one-pixel frame on a huge GIF screen, an icon around a huge PNG, a TIFF page in a
        huge tile, packed PNG texts, a JPEG full of comments, a packed SVG, a WebP canvas; and a
        long thin PNG, which the window is also paged to (its thumbnail). Each is decoded by the
        helper, outside the program: those whose picture passes the program's bounds show, the
        others are refused and the phone hears false; the program's peak memory stays within the
        bound and the window still shows a photo."""
        pictures = (("一点.gif", huge_pictures.gif_on_screen(16383), False),
                    ("图标.ico", huge_pictures.ico_around(huge_pictures.grey_png(16000, 16000, 1)), False),
                    ("瓦片.tif", huge_pictures.tiff_with_tile(16, 16, 10000), True),
                    ("文字.png", huge_pictures.png_with_packed_texts(5, 7 << 20), True),
                    ("注释.jpg", huge_pictures.jpeg_with_comments(quadrant_photo(), 30 << 20), True),
                    ("压缩.svgz", huge_pictures.packed_svg(100 << 20), False),
                    ("画布.webp", huge_pictures.webp_canvas(16383), False),
                    ("细长.png", huge_pictures.grey_png(1000000, 18, 1), False))
        names = [self.side.call(lambda phone, n=n, d=d: self.send_photo(phone, n, d), timeout=180)
                 for n, d, _ in pictures]
        limit = huge_pictures.peak_resident(self.process) + huge_pictures.GROWTH_BOUND
        self.assertEqual(self.ask_within_memory({"cmd": 0, "template": "1111", "opentype": 0}, 20, limit)["result"],
                         True)
        for index, (name, (_, _, shown)) in enumerate(zip(names, pictures)):
            position = index % 3 + 2
            self.assertEqual(self.ask_within_memory({"cmd": 1, "filename": name, "position": position}, 23, limit),
                             {"act": 11, "cmd": 23, "result": shown, "filename": name, "position": position})
        self.assertEqual(self.ask_within_memory({"cmd": 1, "filename": self.photos[1], "position": 1}, 23,
                                                limit)["result"], True)
        # Paged to, the long thin picture has its thumbnail made, on a decoding thread: refused too.
        thin = f"picture of {1000000}x{18} refused"
        refusals = self.inst.log().count(thin)
        self.send({"cmd": 7, "position": (len(names) - 1) % 3 + 2})
        self.assertTrue(wait_until(lambda: self.inst.log().count(thin) > refusals, 30), "no thumbnail was tried")
        self.send({"cmd": 3, "type": 2})
        self.wait_screen(lambda s: s.quadrants(0, WIDTH // 2) == (["red", "green", "blue", "magenta"], False),
                         "the photo beside the refused ones is not shown")
        self.assertLess(huge_pictures.peak_resident(self.process), limit)
        self.assertIsNone(self.process.poll(), "the program ended")

    def test_a_picture_that_paints_for_minutes_holds_up_no_photo_after_it(self):
        """A packed SVG of 199,000 rectangles, each the whole canvas, which kept a renderer busy for
        a quarter of an hour, and while its helper paints an ordinary photo, as the phone sends
        them: the photo shows, and the phone hears so, before the picture's helper is ended by its
        processor-time limit and the phone hears the picture cannot be shown."""
        name = self.side.call(lambda phone: self.send_photo(phone, "油画.svgz",
                                                            huge_pictures.svgz_of_full_canvas_rectangles()))
        # A photo the program has not decoded before.
        photo = self.side.call(lambda phone: self.send_photo(phone, "随后的照片.jpg", quadrant_photo(3)))
        self.assertEqual(self.send({"cmd": 0, "template": "12", "opentype": 0}, 20)["result"], True)
        self.side.call(lambda phone: (phone.drain(0.2),
                                      phone.send_json({"act": 11, "cmd": 1, "filename": name, "position": 1})))
        self.assertTrue(wait_until(lambda: huge_pictures.decoding_helpers(self.process) > 0, 30),
                        "the picture's helper did not start")
        self.side.call(lambda phone: phone.send_json({"act": 11, "cmd": 1, "filename": photo, "position": 2}))
        # The photo is answered once it shows, the picture once its helper has ended: the photo's
        # answer comes first.
        self.assertEqual(self.hear(is_act11(23), timeout=120).json,
                         {"act": 11, "cmd": 23, "result": True, "filename": photo, "position": 2})
        # Turned by its orientation 3: upside down.
        self.wait_screen(lambda s: s.quadrants(WIDTH // 2, WIDTH) == (["magenta", "blue", "green", "red"], False),
                         "the photo after the picture does not show")
        save_screenshot(self.inst.env, "photo-beside-a-painting-picture")
        self.assertEqual(self.hear(is_act11(23), timeout=120).json,
                         {"act": 11, "cmd": 23, "result": False, "filename": name, "position": 1})
        self.assertIn("processor time", self.inst.log())
        self.assertIsNone(self.process.poll(), "the program ended")

    def test_pictures_whose_decoding_costs_beyond_their_size_are_decoded_outside_the_program(self):
        """Pictures as the attacker sent them, one after the other into one cell: a WebP of 140,000
        animation frames each inside the last (its reader went that many calls deep), an icon whose
        65,535 entries all point at one PNG of a million empty chunks, an XBM whose first defines
        name 32767 x 32767 before its own 8 x 8, a PNG of 16 bits a channel and a progressive JPEG,
        each of 20 megapixels or more, which the program took hundreds of megabytes to decode. Each is decoded by the helper: the program lives, its memory stays within
        the bound (far within it for the pictures it does not show), the phone hears each answer,
        and the pictures that show are on the screen."""
        pictures = (("嵌套.webp", huge_pictures.nested_webp(), False),
                    ("重复.ico", huge_pictures.ico_of_repeated_entries(), True),
                    ("说谎.xbm", huge_pictures.lying_xbm(), False),
                    ("十六位.png", huge_pictures.rgba16_png(5000, 4000), True),
                    ("渐进.jpg", huge_pictures.progressive_colour_jpeg(6000, 4000), True))
        names = [self.side.call(lambda phone, n=n, d=d: self.send_photo(phone, n, d), timeout=180)
                 for n, d, _ in pictures]
        self.assertEqual(self.send({"cmd": 0, "template": "1", "opentype": 0}, 20)["result"], True)
        for name, (_, _, shown) in zip(names, pictures):
            base_peak = huge_pictures.peak_resident(self.process)
            bound = huge_pictures.GROWTH_BOUND if shown else huge_pictures.HELPER_GROWTH_BOUND
            answer = self.ask_within_memory({"cmd": 1, "filename": name, "position": 1}, 23, base_peak + bound)
            self.assertEqual(answer, {"act": 11, "cmd": 23, "result": shown, "filename": name, "position": 1})
            if name.endswith(".png"):
                self.wait_screen(lambda s: s.photo_box() is not None and s.colour(WIDTH // 2, HEIGHT // 2) == "red",
                                 "the 16-bit picture is not shown red")
                save_screenshot(self.inst.env, "picture-16-bit")
        self.assertIsNone(self.process.poll(), "the program ended")

    def answered_in_time(self, when):
        elapsed = self.side.call(information_answer_time)
        self.assertIsNotNone(elapsed, f"no information answer {when}")
        self.assertLess(elapsed, LOGIN_LIMIT, f"the information answer took {elapsed:.1f} s {when}")

    def test_a_pen_flood_leaves_the_screen_and_the_answers_to_the_phone_in_time(self):
        self.assertEqual(self.send({"cmd": 0, "template": "1", "opentype": 0, "color": 0xFF0000, "penwidth": 4},
                                   20)["result"], True)
        self.assertEqual(self.send({"cmd": 1, "filename": self.photos[1], "position": 1}, 23)["result"], True)
        self.send({"cmd": 5, "type": 1, "color": 0xFF0000, "enable": True})
        self.wait_screen(lambda s: s.quadrants() == (["red", "green", "blue", "magenta"], False),
                         "the photo is not shown")
        pid = self.process.pid
        before = resident_mb(pid)
        most = [before]
        flood = self.side.call(lambda phone: PenFlood(phone).start())
        try:
            self.assertTrue(wait_until(lambda: flood.sent > 20000, 30), "the flood did not get under way")
            self.answered_in_time("during the flood")
            # The history request waits for the GUI thread, which draws the flood.
            start = time.monotonic()
            answer = self.send({"cmd": 11, "filenames": [self.photos[0]], "position": 1}, 28, timeout=60)
            self.assertLess(time.monotonic() - start, LOGIN_LIMIT, "the history request was answered late")
            self.assertEqual(answer, {"act": 11, "cmd": 28, "request": 11, "result": True})
            self.send({"cmd": 5, "type": 1, "color": 0xFF0000, "enable": True})
            # The screen follows: the history window shows the other photo, upright.
            self.wait_history((["blue", "red", "magenta", "green"], True), "the screen did not follow during the flood")
            self.answered_in_time("after the history request")
            # The memory is read while the flood goes on.
            self.assertTrue(wait_until(lambda: most.append(resident_mb(pid)) or flood.sent >= FLOOD_PACKETS, 180),
                            "the flood did not end")
        finally:
            sent = flood.stop()
        print(f"{sent} pen packets; resident {before:.0f} MB before, at most {max(most):.0f} MB")
        self.answered_in_time("after the flood")
        self.send({"cmd": 9, "position": 1, "angle": 90})
        self.wait_screen(lambda s: (s.quadrants(0, WIDTH - MEDAL_CORNER) or (None, True))[1] is False,
                         "the screen did not turn the photo after the flood")
        most.append(resident_mb(pid))
        self.assertLess(max(most) - before, FLOOD_GROWTH_MB, "the flood took memory the program keeps")

    def phone_answer_times(self, rounds):
        """Seconds until the phone's own picture requests over TCP (an undo of no steps) are answered,
        one after the other."""
        def ask(phone):
            phone.drain(0.1)
            start = time.monotonic()
            phone.send_json({"act": 11, "cmd": 15, "step": 0})
            answer = phone.wait_for(lambda m: is_act11(28)(m) and m.json.get("request") == 15, 60)
            return None if answer is None else round(time.monotonic() - start, 3)
        return [self.side.call(ask, timeout=90) for _ in range(rounds)]

    def test_forged_shows_of_a_stored_photo_leave_the_phones_own_commands_answered_in_time(self):
        """Datagrams with the phone's address on them ask again and again to show a large photo the
        phone stored (its name is all a forger needs). The phone's own picture requests wait for one
        forged show at most (a second or so), and its own show of another photo is answered and
        seen."""
        big = self.side.call(lambda phone: self.send_photo(phone, "大照片.jpg", large_photo()), timeout=180)
        self.open_both()
        forged = json.dumps({"act": 11, "cmd": 1, "filename": big, "position": 2}, ensure_ascii=False).encode()
        seen = len(self.inst.log())
        flood = self.side.call(lambda phone: DatagramFlood(phone, [b"\x01" + forged]).start())
        delays = None
        try:
            self.assertTrue(wait_until(lambda: "picture viewer cmd=1 from" in self.inst.log()[seen:], 60),
                            "no forged show was carried out")
            delays = self.phone_answer_times(5)
            self.assertTrue(all(delay is not None and delay < LOGIN_LIMIT for delay in delays),
                            f"the phone's requests were answered after {delays} s ({flood.sent} datagrams)")
            answer = self.send({"cmd": 1, "filename": self.photos[1], "position": 1}, 23, timeout=LOGIN_LIMIT)
            self.assertEqual(answer["result"], True)
            self.wait_screen(lambda s: s.quadrants(0, WIDTH // 2) == (["red", "green", "blue", "magenta"], False),
                             "the phone's own photo is not shown during the flood")
        finally:
            sent = flood.stop()
        shows = self.inst.log()[seen:].count("picture viewer cmd=1 from")
        print(f"{sent} forged shows sent, {shows} carried out; the phone answered after {delays} s")

    def test_forged_shows_of_slow_stored_pictures_hold_up_no_photo_of_the_phones(self):
        """Three pictures the phone stored that each paint for minutes, shown in three cells by
        datagrams with the phone's address on them, over and over: they take one decoding helper at
        a time, and the phone's own photo in the fourth cell is answered within seconds."""
        slow = huge_pictures.svgz_of_full_canvas_rectangles()
        names = [self.side.call(lambda phone, i=i: self.send_photo(phone, f"油画{i}.svgz", slow), timeout=180)
                 for i in range(3)]
        self.assertEqual(self.send({"cmd": 0, "template": "1111", "opentype": 0}, 20)["result"], True)
        forged = [b"\x01" + json.dumps({"act": 11, "cmd": 1, "filename": name, "position": position},
                                        ensure_ascii=False).encode()
                  for position, name in enumerate(names, 1)]
        seen = len(self.inst.log())
        flood = self.side.call(lambda phone: DatagramFlood(phone, forged).start())
        try:
            # Each of the three shown twice over, and one decoding under way.
            self.assertTrue(wait_until(lambda: self.inst.log()[seen:].count("picture viewer cmd=1 from") >= 6
                                       and huge_pictures.decoding_helpers(self.process) > 0, 30),
                            "the forged shows were not carried out")
            # Sent at once: the answers to the forged shows keep coming, so waiting for a quiet moment
            # first (as `send` does) would time the phone, not the PC.
            started = time.monotonic()
            photo = {"act": 11, "cmd": 1, "filename": self.photos[1], "position": 4}
            self.side.call(lambda phone: phone.send_json(photo))
            answer = self.hear(lambda m: is_act11(23)(m) and m.json.get("position") == 4, timeout=60).json
            waited = time.monotonic() - started
            helpers = huge_pictures.decoding_helpers(self.process)
        finally:
            sent = flood.stop()
        print(f"{sent} forged shows sent; the phone's photo answered after {waited:.2f} s; {helpers} helpers after")
        self.assertEqual(answer["result"], True)
        self.assertLess(waited, LOGIN_LIMIT, "the phone's photo waited behind the forged shows")
        self.assertLessEqual(helpers, 1, "the forged shows took more than one helper")
        self.assertIsNone(self.process.poll(), "the program ended")

    def test_a_forged_undo_flood_opens_few_connections_to_the_phone_and_writes_few_log_lines(self):
        """Datagrams with the phone's address on them undo a step of the picture's ink, as fast as a
        stranger sends them. Each undo carried out is answered over a connection of its own: their
        number, and the log's lines, stay within a bound per second."""
        self.assertEqual(self.send({"cmd": 0, "template": "1", "opentype": 0, "color": 0xFF0000, "penwidth": 4},
                                   20)["result"], True)
        self.assertEqual(self.send({"cmd": 1, "filename": self.photos[1], "position": 1}, 23)["result"], True)
        self.side.call(lambda phone: phone.drain(0.5))
        undo = json.dumps({"act": 11, "cmd": 15, "step": -1}).encode()
        is_undo_answer = lambda m: is_act11(28)(m) and m.json.get("request") == 15  # noqa: E731
        records = len(LOG_RECORD.findall(self.inst.log()))
        start = time.monotonic()
        flood = self.side.call(lambda phone: DatagramFlood(phone, [b"\x01" + undo]).start())
        try:
            first = self.side.call(lambda phone: phone.wait_for(is_undo_answer, 60), timeout=90)
            self.assertIsNotNone(first, "no forged undo was carried out\n" + self.inst.log()[-6000:])
            self.assertTrue(wait_until(lambda: flood.sent >= UNDO_FLOOD_DATAGRAMS, 180), "the flood did not end")
        finally:
            sent = flood.stop()
        lasted = time.monotonic() - start
        answers = 1 + len(self.side.call(lambda phone: [m for m in phone.drain(2) if is_undo_answer(m)]))
        logged = len(LOG_RECORD.findall(self.inst.log())) - records
        print(f"{sent} forged undos in {lasted:.1f} s: {answers} answers, {logged} log lines")
        self.assertLessEqual(answers, ANSWERS_A_SECOND * (lasted + 2), "the PC answered too many")
        self.assertLessEqual(logged, LOG_LINES_A_SECOND * (lasted + 2), "the flood filled the log")
        self.answered_in_time("after the flood")

    def test_the_document_camera_program_shows_its_bar_and_takes_the_photos(self):
        camera = in_pc_namespace(self.net, lambda: ScriptedWhiteboard(DOCUMENT_CAMERA_PORT, version="3",
                                                                       answers=DOCUMENT_CAMERA_ANSWERS))
        try:
            self.open_both()
            self.wait_screen(lambda s: s.quadrants(WIDTH // 2, WIDTH) is not None, "the photos are not shown")
            # The open window follows the program: the link greets it and asks its version.
            self.assertIsNotNone(camera.wait_for_frame(1, 30), "the link never greeted the program")
            self.assertIsNotNone(camera.wait_for_frame(11, 30), "the link never asked the program's version")
            # Close, Minimize and, last of the bottom-left bars, the document camera's.
            self.wait_screen(lambda s: [len(g) for g in s.buttons()] == [3], "the document camera's bar did not show")
            save_screenshot(self.inst.env, "picture-document-camera")
            (_, _, hand_over), = Screen(self.inst.env).buttons()
            click(self.inst.env, hand_over, HEIGHT - 36)
            handed = camera.wait_for_frame(50, 30)
            self.assertIsNotNone(handed, "the photos did not reach the document-camera program")
            # Each cell's photo as the window keeps it, turned upright and with its annotation.
            sizes = [subprocess.run(["identify", "-format", "%m %wx%h", path], capture_output=True, text=True,
                                    check=True, timeout=60).stdout for path in handed["json"]["FilePaths"]]
            self.assertEqual(sizes, ["JPEG 300x400", "JPEG 400x300"])
            self.wait_screen(lambda s: s.photo_box() is None, "the window stayed after the program took the photos")
            # A later window on the link still open starts from what the link knows, and has it
            # ask the version again.
            camera.take_frames()
            self.open_both()
            self.wait_screen(lambda s: [len(g) for g in s.buttons()] == [3], "the bar did not show in the next window")
            self.assertIsNotNone(camera.wait_for_frame(11, 30), "the next window did not have the version asked")
        finally:
            camera.close()

    def use_board(self, version):
        if PictureViewerTest.board is not None:
            PictureViewerTest.board.close()
        PictureViewerTest.board = in_pc_namespace(self.net, lambda: ScriptedWhiteboard(version=version))
        return PictureViewerTest.board

    def test_a_version_5_whiteboard_program_takes_the_photos_a_version_3_one_leaves_them_here(self):
        board = self.use_board("5.1.8.55821")
        answer = self.send({"cmd": 0, "template": "12", "opentype": 1}, 20, timeout=40)
        self.assertEqual(answer["opentype"], 3, self.inst.log()[-3000:])
        self.assertEqual(self.send({"cmd": 1, "filename": self.photos[0], "position": 1}, 23)["result"], True)
        inserted = board.wait_for_frame(65, 10)
        self.assertIsNotNone(inserted, "the photo did not reach the whiteboard program")
        self.assertIn(self.photos[0], str(inserted["json"]))
        self.assertIsNone(Screen(self.inst.env).photo_box(), "a picture window came up")

        self.use_board("3")
        answer = self.send({"cmd": 0, "template": "12", "opentype": 1}, 20, timeout=40)
        self.assertEqual(answer["opentype"], 0, self.inst.log()[-3000:])
        self.assertEqual(self.send({"cmd": 1, "filename": self.photos[1], "position": 2}, 23)["result"], True)
        self.wait_screen(lambda s: s.quadrants(WIDTH // 2, WIDTH) == (["red", "green", "blue", "magenta"], False),
                         "the PC's window did not show the photo")
        PictureViewerTest.board.close()
        PictureViewerTest.board = None

    def test_the_history_window_hands_its_photo_to_the_whiteboard_program(self):
        board = self.use_board("5.1.8.55821")
        # The phone finds a version-5 whiteboard program, then pages its earlier photos here.
        self.assertEqual(self.send({"cmd": 0, "template": "12", "opentype": 1}, 20, timeout=40)["opentype"], 3,
                         self.inst.log()[-3000:])
        self.assertEqual(self.send({"cmd": 11, "filenames": [self.photos[1]], "position": 1}, 28),
                         {"act": 11, "cmd": 28, "request": 11, "result": True})
        self.wait_history((["red", "green", "blue", "magenta"], False), "the history window does not show the photo")
        save_screenshot(self.inst.env, "history-before-hand-over")
        board.take_frames()

        self.assertEqual(self.send({"cmd": 10}, 28), {"act": 11, "cmd": 28, "request": 10, "result": True},
                         self.inst.log()[-3000:])
        handed = board.wait_for_frame(66, 10)
        self.assertIsNotNone(handed, "the photo did not reach the whiteboard program")
        paths = handed["json"]["FilePaths"]
        self.assertEqual(len(paths), 1, handed)
        size = subprocess.run(["identify", "-format", "%wx%h", paths[0]], capture_output=True, text=True,
                              timeout=60).stdout
        self.assertEqual(size, "400x300", f"the whiteboard program got {paths[0]}, not a copy of the photo")
        self.wait_screen(lambda s: s.photo_box() is None, "the history window stayed after the hand-over")
        PictureViewerTest.board.close()
        PictureViewerTest.board = None


def main():
    return base.run_script(__file__, "CORVANE_PICTURE_VIEWER_TEST_DISPLAY", size=f"{WIDTH}x{HEIGHT}")


if __name__ == "__main__":
    sys.exit(main())
