#!/usr/bin/python3
"""End-to-end: the presenter tools in step with a slide show. PresenterHost runs in the PC's
namespace on a private Xvfb of 1920 x 1080 with a compositing manager, with the fake presentation
application; the phone simulator, in its own namespace, starts a show and drives the laser pen
through act 4 cmd 6 and the pointer byte packets over UDP, and the spotlight, the magnifier and
the annotation (those two with the compositing manager stopped too). What the test checks is what the X
server shows: the laser window's place and state, and the dot's colour in a screenshot. Needs
root, Xvfb, xcompmgr, xdotool, xwininfo, xprop and ImageMagick; skipped (exit 77) otherwise."""

import os
import re
import shutil
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "fakes"))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)

import netns  # noqa: E402
from phone_simulator import PhoneSimulator  # noqa: E402
import presenter_host  # noqa: E402
import waiting  # noqa: E402
import xvfb_server  # noqa: E402

TOOLS = ("Xvfb", "xcompmgr", "xdotool", "xwininfo", "xprop", "import", "convert", "display")
LASER_CLASS = "CORVANE_LASER_PEN"
WIDTH, HEIGHT = 1920, 1080
NET = None
HOST = None
HOME = None
DISPLAY = None
COMPOSITOR = None


def read_text(path):
    if not os.path.exists(path):
        return ""
    with open(path, errors="replace") as f:
        return f.read()


def wait_until(predicate, timeout=30.0):
    return waiting.wait_until(predicate, timeout, 0.1)


def x_command(argv, timeout=30):
    """Runs an X client in the PC's namespace on the test's screen; its standard output."""
    result = subprocess.run(NET.pc_command(argv), capture_output=True, text=True, timeout=timeout,
                            env=dict(os.environ, DISPLAY=DISPLAY))
    return result.stdout


def laser_windows():
    return [int(w) for w in x_command(["xdotool", "search", "--classname", LASER_CLASS]).split() if w.isdigit()]


def window_state(window):
    """(left, top, width, height, map state) of a window as the X server has it, or None."""
    text = x_command(["xwininfo", "-id", str(window)])
    fields = {}
    for key, name in (("Absolute upper-left X", "x"), ("Absolute upper-left Y", "y"), ("Width", "w"),
                      ("Height", "h"), ("Map State", "map")):
        match = re.search(r"^\s*" + re.escape(key) + r":\s*(\S+)", text, re.MULTILINE)
        if not match:
            return None
        fields[name] = match.group(1)
    return int(fields["x"]), int(fields["y"]), int(fields["w"]), int(fields["h"]), fields["map"]


def laser_state():
    """The one laser window's state, or None when there is none."""
    windows = laser_windows()
    return window_state(windows[0]) if len(windows) == 1 else None


def centre(state):
    return state[0] + state[2] // 2, state[1] + state[3] // 2


def screenshot(name):
    """A PNG of the whole screen, kept below the test's home; its path."""
    path = os.path.join(HOME, name + ".png")
    x_command(["import", "-window", "root", path], timeout=60)
    return path


def pixel(path, x, y):
    """(r, g, b) at (x, y) of a picture."""
    text = subprocess.run(["convert", path, "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"], capture_output=True,
                          text=True, timeout=60).stdout
    match = re.search(r"\((\d+),(\d+),(\d+)", text.splitlines()[-1] if text else "")
    return tuple(int(v) for v in match.groups()) if match else None


def is_laser_red(colour):
    return colour is not None and colour[0] > 200 and colour[1] < 100 and colour[2] < 100


def laser_packet(kind, x, y, size=7):
    return (bytes([kind]) + x.to_bytes(2, "big") + y.to_bytes(2, "big") + b"\0\0")[:size]


def is_act4(cmd, status=None):
    def match(m):
        return (m.json is not None and m.json.get("act") == 4 and m.json.get("cmd") == cmd
                and (status is None or m.json.get("status") == status))
    return match


def start_show(test):
    """A fresh host with a 10-slide deck and a logged-in phone that started its show; the phone."""
    test.assertTrue(HOST.command("reset"))
    test.assertTrue(HOST.command(f"deck {os.path.join(HOME, 'lesson.pptx')} 10"))
    phone = PhoneSimulator(NET.pc_ip, NET.phone_ip).start()
    test.addCleanup(phone.stop)
    test.assertIsNotNone(phone.login(), "no login answer")
    phone.send_json({"act": 4, "cmd": 0, "startpage": 1, "seq": 1})
    test.assertIsNotNone(phone.wait_for(is_act4(20), 20), "no answer to the start")
    return phone


class LaserPenTest(unittest.TestCase):
    def setUp(self):
        self.phone = start_show(self)

    def tearDown(self):
        self.phone.send_json({"act": 4, "cmd": 6, "state": 0})
        self.phone.send_json({"act": 4, "cmd": 1})
        self.phone.wait_for(is_act4(20), 30)
        wait_until(lambda: not laser_windows())

    def laser_to(self, kind, x, y):
        self.phone.send_bytes(laser_packet(kind, x, y))

    def test_the_pen_follows_the_phones_packets_and_goes_with_state_zero(self):
        self.phone.send_json({"act": 4, "cmd": 6, "state": 1})
        self.assertTrue(wait_until(laser_windows, 30), "no laser window after state 1")

        self.laser_to(0xC1, 0x8000, 0x8000)
        state = wait_until(lambda: (s := laser_state()) and s[4] == "IsViewable" and centre(s) == (960, 540) and s)
        self.assertTrue(state, f"laser window at {laser_state()}")
        shot = screenshot("laser-centre")
        self.assertTrue(is_laser_red(pixel(shot, 960, 540)), f"colour at the centre {pixel(shot, 960, 540)}")
        self.assertFalse(is_laser_red(pixel(shot, 200, 200)), "the rest of the screen stays as it was")

        self.laser_to(0xC2, 0xFFFF, 0xFFFF)
        state = wait_until(lambda: (s := laser_state()) and centre(s) == (WIDTH, HEIGHT) and s)
        self.assertTrue(state, f"laser window at {laser_state()} after the move to the corner")

        self.laser_to(0xC3, 0, 0)
        self.assertTrue(wait_until(lambda: (s := laser_state()) and s[4] == "IsUnMapped"),
                        f"laser window {laser_state()} after the hide")

        # Shown again in the middle, then packets that must change nothing, then one that works.
        self.laser_to(0xC1, 0x8000, 0x8000)
        self.assertTrue(wait_until(lambda: (s := laser_state()) and s[4] == "IsViewable" and centre(s) == (960, 540)))
        ignored = [laser_packet(t, 0x1000, 0x1000) for t in (0xC0, 0xC4, 0xC5, 0xC6, 0xC7)]
        ignored += [bytes([t, 0x00, 0x64, 0xFF, 0xCE]) for t in range(0xCA, 0xD0)]
        ignored.append(laser_packet(0xC1, 0x1000, 0x1000, size=6))
        ignored.append(laser_packet(0xC3, 0, 0, size=6))
        for packet in ignored:
            self.phone.send_bytes(packet)
        self.laser_to(0xC2, 0x4000, 0x4000)  # (480, 270) on this screen
        state = wait_until(lambda: (s := laser_state()) and centre(s) == (480, 270) and s)
        self.assertTrue(state, f"laser window at {laser_state()} after the ignored packets and one move")
        self.assertEqual(state[4], "IsViewable", "an ignored packet hid the pen")

        self.phone.send_json({"act": 4, "cmd": 6, "state": 0})
        self.assertTrue(wait_until(lambda: not laser_windows()), "the laser window stays after state 0")


def mapped_full_screen_windows():
    """Ids of the mapped top-level windows that cover the whole screen, bottom first."""
    text = x_command(["xwininfo", "-root", "-children"])
    ids = re.findall(r"^\s+(0x[0-9a-f]+) .*\s" + f"{WIDTH}x{HEIGHT}" + r"\+0\+0\s", text, re.MULTILINE)
    ids.reverse()  # xwininfo lists the top-most child first
    return [int(i, 16) for i in ids if (s := window_state(i)) and s[4] == "IsViewable"]


def stacking_of(title):
    """Ids of the root's children in stacking order, bottom first, with the index of the window of
    that title (None when it is not there)."""
    text = x_command(["xwininfo", "-root", "-children"])
    ids, index = [], None
    for line in text.splitlines():
        match = re.match(r"^\s+(0x[0-9a-f]+) ", line)
        if not match:
            continue
        if f'"{title}"' in line:
            index = len(ids)
        ids.append(int(match.group(1), 16))
    # xwininfo lists the top-most child first.
    ids.reverse()
    return ids, None if index is None else len(ids) - 1 - index


# One pixel a line of ImageMagick's txt: "x,y: (r,g,b)  #RRGGBB  name", whose name can be "srgb(r,g,b)".
PIXEL = re.compile(r"^\d+,\d+: \((\d+),(\d+),(\d+)", re.M)


def row(path, y, x0=0, width=WIDTH):
    """The (r, g, b) of one pixel row of a picture."""
    text = subprocess.run(["convert", path, "-crop", f"{width}x1+{x0}+{y}", "-depth", "8", "txt:-"],
                          capture_output=True, text=True, timeout=60).stdout
    return [tuple(int(v) for v in m.groups()) for m in PIXEL.finditer(text)]


def column(path, x):
    text = subprocess.run(["convert", path, "-crop", f"1x{HEIGHT}+{x}+0", "-depth", "8", "txt:-"],
                          capture_output=True, text=True, timeout=60).stdout
    return [tuple(int(v) for v in m.groups()) for m in PIXEL.finditer(text)]


def bright_run(pixels, around):
    """(first, last) of the run of bright pixels that holds index `around`, or None."""
    bright = [min(p) > 200 for p in pixels]
    if not 0 <= around < len(bright) or not bright[around]:
        return None
    first = last = around
    while first > 0 and bright[first - 1]:
        first -= 1
    while last + 1 < len(bright) and bright[last + 1]:
        last += 1
    return first, last


def spot(path, x, y):
    """The bright spot through (x, y) of a screenshot: (left, top, right, bottom) or None."""
    across = bright_run(row(path, y), x)
    down = bright_run(column(path, x), y)
    if across is None or down is None:
        return None
    return across[0], down[0], across[1], down[1]


class SpotlightTest(unittest.TestCase):
    def setUp(self):
        self.phone = PhoneSimulator(NET.pc_ip, NET.phone_ip).start()
        self.addCleanup(self.phone.stop)
        self.assertIsNotNone(self.phone.login(), "no login answer")
        # A white window under the spotlight: the spot shows it, the rest is dark.
        self.assertTrue(HOST.command(f"cover 0 0 {WIDTH} {HEIGHT} #ffffff"))
        self.addCleanup(HOST.command, "uncover")

    def tearDown(self):
        self.phone.send_json({"act": 10, "cmd": 11})
        wait_until(lambda: not mapped_full_screen_windows()[1:])

    def spot_becomes(self, name, expected):
        """Waits for a spot centred on (cx, cy) with sides near (w, h); the last spot seen."""
        cx, cy, w, h = expected
        seen = None
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            seen = spot(screenshot(name), cx, cy)
            if seen:
                left, top, right, bottom = seen
                # The frame and its shading take a few pixels off each side of the clear part.
                if (abs((left + right) / 2 - cx) <= 3 and abs((top + bottom) / 2 - cy) <= 3
                        and w - 30 <= right - left + 1 <= w and h - 30 <= bottom - top + 1 <= h):
                    return seen
            time.sleep(0.3)
        self.fail(f"{name}: spot {seen}, expected centre ({cx}, {cy}) and about {w} x {h}")

    def test_the_phone_moves_the_spot_by_twice_its_amount_and_scales_it(self):
        self.phone.send_json({"act": 10, "cmd": 10})
        self.spot_becomes("spot-opened", (960, 540, 360, 360))
        self.phone.send_bytes(bytes.fromhex("C80064FFCE"))
        self.spot_becomes("spot-moved", (1160, 440, 360, 360))
        self.phone.send_bytes(bytes.fromhex("C940000000"))
        self.spot_becomes("spot-scaled", (1160, 440, 720, 720))


def pen_stroke(y, x_from, x_to):
    """The phone's pen bytes for a straight red stroke at height y (0..65535 over the screen)."""
    packets = [bytes([0xD1]) + x_from.to_bytes(2, "big") + y.to_bytes(2, "big") + bytes([0xFF, 0x00, 0x00])]
    for step in range(1, 9):
        x = x_from + (x_to - x_from) * step // 8
        packets.append(bytes([0xD2]) + x.to_bytes(2, "big") + y.to_bytes(2, "big"))
    packets.append(bytes([0xD3]) + x_to.to_bytes(2, "big") + y.to_bytes(2, "big"))
    return packets


# Two strokes at different heights, one for each of two slides, and where each crosses the middle.
INK_A = (0x4000, (960, 270))
INK_B = (0xC000, (960, 810))


class SlideShowOverlayTest(unittest.TestCase):
    def setUp(self):
        self.phone = start_show(self)
        self.phone.drain(1.5)  # the application's own start events settle

    def tearDown(self):
        self.phone.send_json({"act": 10, "cmd": 23, "status": True})
        self.phone.send_json({"act": 4, "cmd": 1})
        self.phone.wait_for(is_act4(20), 30)
        HOST.command("uncover")
        wait_until(lambda: not mapped_full_screen_windows() and not self.mask_windows())

    def mask_windows(self):
        return [int(w) for w in x_command(["xdotool", "search", "--classname", "CORVANE_MASK"]).split()
                if w.isdigit() and (s := window_state(w)) and s[4] == "IsViewable"]

    def start_annotation(self):
        self.phone.send_json({"act": 6, "cmd": 0, "retain": 0})
        state = self.phone.wait_for(lambda m: m.json is not None and m.json.get("act") == 6
                                    and m.json.get("cmd") == 20, 20)
        self.assertIsNotNone(state, "no annotation state")
        self.assertEqual(state.json["state"], "on")
        self.assertTrue(wait_until(mapped_full_screen_windows), "no overlay on the screen")

    def ink(self, stroke):
        for packet in pen_stroke(stroke[0], 0x3000, 0xD000):
            self.phone.send_bytes(packet)

    def wait_ink(self, name, shown, hidden):
        """Waits until the screen shows the ink at each point of `shown` and none at `hidden`."""
        seen = {}

        def check():
            shot = screenshot(name)
            for point in shown + hidden:
                seen[point] = pixel(shot, *point)
            return (all(is_laser_red(seen[p]) for p in shown) and not any(is_laser_red(seen[p]) for p in hidden))

        self.assertTrue(wait_until(check, 30), f"{name}: colours {seen}, ink expected at {shown}, none at {hidden}")

    def move(self, command, page):
        self.phone.send_json(command)
        if command["cmd"] != 4:
            return
        answer = self.phone.wait_for(is_act4(20), 20)
        self.assertIsNotNone(answer, f"no answer to {command}")
        self.assertEqual(answer.json["currentPage"], page)

    def test_the_ink_follows_the_slide_the_show_is_on(self):
        a, b = INK_A[1], INK_B[1]
        self.start_annotation()
        self.ink(INK_A)
        self.wait_ink("ink-slide-1", [a], [b])
        self.move({"act": 4, "cmd": 3}, 2)
        self.wait_ink("ink-slide-2", [], [a, b])
        self.ink(INK_B)
        self.wait_ink("ink-slide-2-drawn", [b], [a])
        self.move({"act": 4, "cmd": 2}, 1)
        self.wait_ink("ink-slide-1-again", [a], [b])

        # The teacher's step on the PC: the overlay turns to its page as the phone hears of it.
        HOST.command("next")
        notice = self.phone.wait_for(is_act4(20, 5), 20)
        self.assertIsNotNone(notice, "no notice of the teacher's step")
        self.assertEqual(notice.json["currentPage"], 2)
        self.wait_ink("ink-teacher-step", [b], [a])

        # A jump that the application finishes 300 ms after its call returned.
        self.move({"act": 4, "cmd": 4, "slide": 1}, 1)
        self.wait_ink("ink-jump-back", [a], [b])
        self.assertTrue(HOST.command("jumplate 300"))
        self.move({"act": 4, "cmd": 4, "slide": 2}, 2)
        self.wait_ink("ink-late-jump", [b], [a])

        # The teacher ends the show: the overlay goes.
        HOST.command("end")
        self.assertIsNotNone(self.phone.wait_for(is_act4(20, 7), 20), "no notice of the end")
        self.assertTrue(wait_until(lambda: not mapped_full_screen_windows()), "the overlay stays after the end")
        self.wait_ink("ink-show-ended", [], [a, b])

    # The phone's pen every 10 ms along a 1000-pixel line on a plain X server: the screen shows the
    # whole line (and never black where the ink comes), an undo takes the last stroke away, a redo
    # brings it back and a clear takes all away.
    def test_without_a_compositor_a_quick_pen_shows_whole_and_undo_redo_and_clear_change_the_ink(self):
        stop_compositor()
        self.addCleanup(start_compositor)
        self.start_annotation()
        y, left, right = 540, 460, 1460
        before = {r: row(screenshot("plain-before"), r, left - 20, right - left + 40) for r in (y - 6, y, y + 6)}
        to_units = lambda px, size: px * 65535 // size  # noqa: E731
        pen_y = to_units(y, HEIGHT).to_bytes(2, "big")
        self.phone.send_bytes(bytes([0xD1]) + to_units(left, WIDTH).to_bytes(2, "big") + pen_y + bytes([0xFF, 0, 0]))
        for x in range(left + 10, right + 1, 10):
            time.sleep(0.01)  # the pen's pace on a phone
            self.phone.send_bytes(bytes([0xD2]) + to_units(x, WIDTH).to_bytes(2, "big") + pen_y)
        self.phone.send_bytes(bytes([0xD3]) + to_units(right, WIDTH).to_bytes(2, "big") + pen_y)
        seen = {}

        def whole_line():
            shot = screenshot("plain-line")
            rows = {r: row(shot, r, left - 20, right - left + 40) for r in before}
            # Indices 20 .. 1020 of a row are the line's x from `left` to `right`.
            seen["not red on the line"] = [left - 20 + i for i in range(30, 1011, 10) if not is_laser_red(rows[y][i])]
            seen["turned black"] = [(left - 20 + i, r) for r in rows for i, p in enumerate(rows[r])
                                    if max(p) < 16 and max(before[r][i]) >= 16]
            return not seen["not red on the line"] and not seen["turned black"]

        self.assertTrue(wait_until(whole_line, 30), f"the line: {seen}")
        self.ink(INK_B)
        self.wait_ink("plain-second-stroke", [INK_B[1], (960, y)], [])
        self.phone.send_json({"act": 6, "cmd": 8, "step": -1})
        self.wait_ink("plain-undone", [(960, y), (left + 30, y), (right - 30, y)], [INK_B[1]])
        self.phone.send_json({"act": 6, "cmd": 8, "step": 1})
        self.wait_ink("plain-redone", [INK_B[1], (960, y)], [])
        self.phone.send_json({"act": 6, "cmd": 5})
        self.wait_ink("plain-cleared", [], [(960, y), (left + 30, y), (right - 30, y), INK_B[1]])

    def test_a_step_raises_the_overlay_over_a_window_that_covered_it(self):
        self.start_annotation()
        self.assertTrue(HOST.command("cover 100 100 900 700 #2040ff"))
        ids, cover = stacking_of("cover")
        overlay = mapped_full_screen_windows()
        self.assertIsNotNone(cover, "the test window is not on the screen")
        self.assertEqual(len(overlay), 1, overlay)
        self.assertGreater(cover, ids.index(overlay[0]), "the test window does not cover the overlay")
        self.phone.send_json({"act": 4, "cmd": 3})
        self.assertIsNotNone(self.phone.wait_for(is_act4(20), 20), "no answer to the step")

        def overlay_on_top():
            ids, cover = stacking_of("cover")
            return cover is not None and overlay[0] in ids and ids.index(overlay[0]) > cover

        self.assertTrue(wait_until(overlay_on_top), f"stacking {stacking_of('cover')}, overlay {overlay}")

    def test_stopping_the_show_closes_every_tool_but_the_mask(self):
        record = os.environ["CORVANE_MAGNIFIER_RECORD"]
        self.start_annotation()
        self.phone.send_json({"act": 10, "cmd": 10})
        self.phone.send_json({"act": 10, "cmd": 20, "ratio": 2.0})
        self.phone.send_json({"act": 4, "cmd": 6, "state": 1})
        self.phone.send_json({"act": 10, "cmd": 23, "status": False})
        self.assertTrue(wait_until(lambda: len(mapped_full_screen_windows()) >= 3 and laser_windows()
                                   and "MagInitialize" in read_text(record)),
                        f"tools not all open: {mapped_full_screen_windows()} {laser_windows()}")
        open_windows = mapped_full_screen_windows()
        mask = self.mask_windows()
        self.assertEqual(len(mask), 1, "no mask window")

        self.phone.send_json({"act": 4, "cmd": 1})
        self.assertIsNotNone(self.phone.wait_for(is_act4(20), 30), "no answer to the stop")
        self.assertTrue(wait_until(lambda: "MagUninitialize" in read_text(record)), read_text(record))
        self.assertTrue(wait_until(lambda: not laser_windows()), "the laser window stays")
        self.assertTrue(wait_until(lambda: mapped_full_screen_windows() == mask),
                        f"still open: {mapped_full_screen_windows()} of {open_windows}, mask {mask}")
        self.assertEqual(self.mask_windows(), mask, "the mask went with the other tools")


# A desktop picture left on the root window as `display -window root` leaves it (no wallpaper
# property): four quadrants around a pale square in the middle of the screen.
QUADRANTS = ((192, 64, 64), (64, 192, 64), (64, 64, 192), (192, 192, 64))
SQUARE = (240, 224, 208)
SQUARE_BOX = (880, 460, 1040, 620)


FORGED_STROKES = 1000


def forged_colour(n):
    """Stroke n's own colour, (r, g, b): none other of the thousand has it."""
    return 16 + (n % 100) * 2, 16 + (n // 100) * 20, 160


def forged_stroke(n):
    """Stroke n as pen datagrams: down with its colour at the left edge, fifteen moves to the right
    edge at a slant of its own, up. Every stroke crosses most others."""
    y_from = 2000 + (n * 7919) % 61000
    y_to = 2000 + (n * 104729 + 30000) % 61000
    at = lambda i: ((1000 + i * 63000 // 16).to_bytes(2, "big")  # noqa: E731
                    + (y_from + (y_to - y_from) * i // 16).to_bytes(2, "big"))
    return ([bytes([0xD1]) + at(0) + bytes(forged_colour(n))] + [bytes([0xD2]) + at(i) for i in range(1, 16)]
            + [bytes([0xD3]) + at(16)])


def colour_counts(path):
    """How many pixels of each colour a picture holds: {(r, g, b): count}."""
    text = subprocess.run(["convert", path, "-depth", "8", "-format", "%c", "histogram:info:-"],
                          capture_output=True, text=True, timeout=120).stdout
    counts = {}
    for line in text.splitlines():
        match = re.match(r"\s*(\d+):\s*\(\s*(\d+),\s*(\d+),\s*(\d+)", line)
        if match:
            count, r, g, b = (int(v) for v in match.groups())
            counts[(r, g, b)] = counts.get((r, g, b), 0) + count
    return counts


def differing_pixels(a, b):
    """How many pixels two pictures of one size differ in."""
    result = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True, timeout=120)
    match = re.match(r"\s*([0-9.e+]+)", result.stderr)
    return int(float(match.group(1))) if match else None


class ForgedUndoTest(unittest.TestCase):
    """A stranger writes the logged-in phone's address on datagrams: they open the annotation, draw
    a thousand wide strokes across the screen, each in a colour of its own, then undo 500 in one step
    and then one at a time, four a second. The GUI thread answers within a fraction of a second
    throughout, and the screen then shows exactly what drawing the strokes left from blank shows."""

    def setUp(self):
        self.assertTrue(HOST.command("reset"))
        self.phone = PhoneSimulator(NET.pc_ip, NET.phone_ip).start()
        self.addCleanup(self.phone.stop)
        self.assertIsNotNone(self.phone.login(), "no login answer")
        self.phone.beat()  # the phone stays while the stranger writes

    def tearDown(self):
        self.phone.send_json({"act": 6, "cmd": 1}, transport="udp")
        wait_until(lambda: not mapped_full_screen_windows())

    def forged_start(self, command):
        """A forged start of the annotation, once the GUI thread has taken it."""
        self.phone.send_json(dict({"act": 6, "cmd": 0, "retain": 0}, **command), transport="udp")
        state = self.phone.wait_for(lambda m: m.json is not None and m.json.get("act") == 6
                                    and m.json.get("cmd") == 20, 20)
        self.assertIsNotNone(state, "no annotation state")
        self.assertEqual(state.json["state"], "on")
        self.gui_answer()

    def gui_answer(self):
        """Seconds until the GUI thread runs what is queued for it now, after what waits before it."""
        sent = time.monotonic()
        self.assertTrue(HOST.command("probe", timeout=60), "the GUI thread did not answer within a minute")
        return time.monotonic() - sent

    def test_undos_of_a_forged_page_keep_the_gui_answering_and_leave_the_page_exact(self):
        self.forged_start({"color": 0x0000FF, "penwidth": 40})
        self.assertTrue(HOST.command("ink 0"), "the datagram opened no annotation")
        for n in range(FORGED_STROKES):
            for packet in forged_stroke(n):
                self.phone.send_bytes(packet)
            # At the pace the screen draws, each stroke on the page before the next is sent: pen
            # events that come faster than that are dropped by design, and a slow machine would
            # leave strokes out. Asked for often: a stroke takes some milliseconds, and a thousand
            # waits of the usual step would make most of the test's time.
            self.assertTrue(waiting.wait_until(lambda: HOST.command(f"ink {n + 1}"), 60, 0.005),
                            f"stroke {n} is not on the page")

        answers = []
        left = FORGED_STROKES - 500
        self.phone.send_json({"act": 6, "cmd": 8, "step": -500}, transport="udp")
        deadline = time.monotonic() + 120
        while not HOST.command(f"ink {left}"):
            self.assertLess(time.monotonic(), deadline, "the step of 500 never showed")
            answers.append(self.gui_answer())
            time.sleep(0.1)
        for _ in range(20):
            self.phone.send_json({"act": 6, "cmd": 8, "step": -1}, transport="udp")
            answers.append(self.gui_answer())
            time.sleep(max(0.0, 0.25 - answers[-1]))
        left -= 20
        self.assertTrue(wait_until(lambda: HOST.command(f"ink {left}"), 120), f"the page does not come to {left}")
        self.assertLess(max(answers), 1.0, f"the GUI thread answered after {sorted(answers)[-5:]} s")

        # The screen once the compositor shows the last paint: no undone stroke's colour on it.
        undone = os.path.join(HOME, "forged-undone.png")
        seen = {}

        def undone_strokes_gone():
            seen["counts"] = colour_counts(screenshot("forged-undone"))
            seen["still"] = {n: seen["counts"][forged_colour(n)] for n in range(left, FORGED_STROKES)
                             if seen["counts"].get(forged_colour(n), 0) > 20}
            return not seen["still"]

        self.assertTrue(wait_until(undone_strokes_gone, 60), f"undone strokes still show: {seen['still']}")
        self.assertGreater(seen["counts"].get(forged_colour(left - 1), 0), 10000, "the last stroke left does not show")

        # A start again draws the page anew from blank; the screen shows it once the compositor has.
        self.forged_start({})
        self.assertTrue(wait_until(lambda: HOST.command(f"ink {left}"), 120), "the page came back otherwise")
        differing = {}

        def same_as_undone():
            differing["pixels"] = differing_pixels(undone, screenshot("forged-from-blank"))
            return differing["pixels"] == 0

        self.assertTrue(wait_until(same_as_undone, 60), f"{differing['pixels']} pixels differ from the page drawn anew")


def desktop_colour(x, y):
    left, top, right, bottom = SQUARE_BOX
    if left <= x < right and top <= y < bottom:
        return SQUARE
    return QUADRANTS[(0 if x < WIDTH // 2 else 1) + (0 if y < HEIGHT // 2 else 2)]


def paint_desktop():
    """Leaves the desktop picture on the root window with ImageMagick's display."""
    path = os.path.join(HOME, "desktop.png")
    half = f"{WIDTH // 2}x{HEIGHT // 2}"
    quadrant = [f"xc:rgb({r},{g},{b})" for r, g, b in QUADRANTS]
    subprocess.run(["convert", "(", "-size", half, quadrant[0], quadrant[1], "+append", ")",
                    "(", "-size", half, quadrant[2], quadrant[3], "+append", ")", "-append",
                    "-fill", "rgb({},{},{})".format(*SQUARE),
                    "-draw", "rectangle {},{},{},{}".format(SQUARE_BOX[0], SQUARE_BOX[1], SQUARE_BOX[2] - 1,
                                                           SQUARE_BOX[3] - 1), path], check=True, timeout=60)
    x_command(["display", "-window", "root", path], timeout=60)


def forget_root_picture():
    """display names its kept resources in _XSETROOT_ID, a one-bit pixmap that xcompmgr would take
    for the root's picture and then paint no root at all; without it xcompmgr paints the root grey."""
    x_command(["xprop", "-root", "-remove", "_XSETROOT_ID"])


def near(colour, expected, tolerance=8):
    return colour is not None and all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def start_compositor():
    """xcompmgr in the PC's namespace; back once its window is on the screen."""
    global COMPOSITOR
    COMPOSITOR = subprocess.Popen(NET.pc_command(["xcompmgr"]), env=dict(os.environ, DISPLAY=DISPLAY),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return wait_until(lambda: '"xcompmgr"' in x_command(["xwininfo", "-root", "-children"]))


def stop_compositor():
    global COMPOSITOR
    if COMPOSITOR is not None:
        COMPOSITOR.kill()
        COMPOSITOR.wait()
        COMPOSITOR = None


class MagnifierTest(unittest.TestCase):
    """The phone's magnifier over a desktop whose picture is the root window's own background: at
    factor 2 around the centre the screen shows its part from (479, 269) enlarged, as it looked
    before the zoom, never black."""

    # Screen points of the zoom: the middle of the screen and around it.
    POINTS = ((960, 540), (820, 400), (1100, 690), (850, 470), (1075, 615), (200, 200), (1700, 200), (200, 900),
              (1700, 900))

    def setUp(self):
        self.phone = PhoneSimulator(NET.pc_ip, NET.phone_ip).start()
        self.addCleanup(self.phone.stop)
        self.assertIsNotNone(self.phone.login(), "no login answer")

    def tearDown(self):
        self.phone.send_json({"act": 10, "cmd": 22})
        wait_until(lambda: not mapped_full_screen_windows())
        HOST.command("uncover")
        if COMPOSITOR is None:
            start_compositor()

    def magnify(self, name):
        """Starts the magnifier at factor 2 and waits for the screen as it was, enlarged; stops it."""
        before = screenshot(name + "-before")
        expected = {(x, y): pixel(before, 479 + x // 2, 269 + y // 2) for x, y in self.POINTS}
        self.phone.send_json({"act": 10, "cmd": 20, "ratio": 2.0})
        seen = {}

        def enlarged():
            shot = screenshot(name)
            seen.update({point: pixel(shot, *point) for point in self.POINTS})
            seen["black in the middle row"] = sum(1 for p in row(shot, HEIGHT // 2) if max(p) < 16)
            return (all(near(seen[point], expected[point]) for point in self.POINTS)
                    and seen["black in the middle row"] == 0)

        self.assertTrue(wait_until(enlarged), f"{name}: seen {seen}, expected {expected}")
        self.phone.send_json({"act": 10, "cmd": 22})
        self.assertTrue(wait_until(lambda: not mapped_full_screen_windows()), "the zoom stays after the stop")
        return seen

    def test_without_a_compositor_the_root_picture_shows_enlarged(self):
        stop_compositor()
        paint_desktop()
        self.addCleanup(forget_root_picture)
        self.assertTrue(wait_until(lambda: all(near(pixel(shot, x, y), desktop_colour(x, y))
                                               for shot in [screenshot("root-picture")] for x, y in self.POINTS)),
                        "the root picture never showed")
        seen = self.magnify("magnifier-root-picture")
        # The pale square in the middle fills the middle of the screen at twice its size.
        for point in self.POINTS[:5]:
            self.assertTrue(near(seen[point], SQUARE), f"{point}: {seen[point]}")
        self.assertTrue(wait_until(lambda: near(pixel(screenshot("magnifier-stopped"), 820, 400), QUADRANTS[0])),
                        "the desktop is not as it was after the stop")

    def test_with_a_compositor_the_desktop_shows_enlarged_as_it_looked(self):
        # xcompmgr draws a root without a wallpaper property grey, whatever its background; a window
        # in the middle.
        if COMPOSITOR is None:
            self.assertTrue(start_compositor(), "xcompmgr did not start")
        self.assertTrue(HOST.command("cover 900 500 1020 580 #20a0e0"))
        self.assertTrue(wait_until(lambda: near(pixel(screenshot("composited-desktop"), 960, 540), (0x20, 0xa0, 0xe0))))
        seen = self.magnify("magnifier-composited-desktop")
        # The window, twice its size: from (842, 462) to (1082, 622).
        for point in ((960, 540), (850, 470), (1075, 615)):
            self.assertTrue(near(seen[point], (0x20, 0xa0, 0xe0)), f"{point}: {seen[point]}")


def start_display(net):
    """Xvfb of 1920 x 1080 in the PC's namespace and a compositing manager on it."""
    server, display = xvfb_server.start_xvfb(f"{WIDTH}x{HEIGHT}", prefix=net.pc_command([]))
    global COMPOSITOR
    COMPOSITOR = subprocess.Popen(net.pc_command(["xcompmgr"]), env=dict(os.environ, DISPLAY=display),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return server, display


def keep_host(host):
    global HOST
    HOST = host


def main():
    global NET, HOME, DISPLAY
    prepared = presenter_host.prepare(TOOLS, "presentertools-")
    if prepared is None:
        return 77
    host, rest, HOME = prepared
    try:
        with netns.NamespacePair(tag="pt") as net:
            NET = net
            server, DISPLAY = start_display(net)
            try:
                os.environ["DISPLAY"] = DISPLAY
                return presenter_host.run_tests_from_phone_side(net, host, HOME, rest, keep_host)
            finally:
                stop_compositor()
                # Ended, not killed: a killed server leaves its socket and lock files in /tmp.
                xvfb_server.stop(server)
    finally:
        if os.environ.get("CORVANE_KEEP_SCREENSHOTS"):
            print(f"screenshots kept in {HOME}")
        else:
            shutil.rmtree(HOME, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
