#!/usr/bin/python3
"""End-to-end: a lesson's slides in LibreOffice Impress driven from the phone. The main program
Corvane runs with PresentationBackend=Impress in the PC's network namespace and a PID namespace of
its own, the phone simulator in the phone's namespace, on a private Xvfb. The test opens a
five-slide deck (each slide one colour) under a Chinese name in an office of its own (one start for
the class; the user profile lies in the test's home) listening on the program's UNO pipe, and checks
what the screen shows. The office keeps its pipes in /tmp whatever $TMPDIR says: the whole test runs
behind a /tmp of its own, so that its office, X server and program neither reach nor are reached by
those of another test or of the user. The office listens on the program's pipe because the program
asks it to: the test opens the deck plainly, as the teacher does, before the phone's first start,
and once a show has ended only the deck's window is left of the office. The size message after a
start is the slide's area as the screen shows it. The phone presses start once: the first start
after the program started finds the deck opened first. Without an office, the phone's questions and
its start start none. Another user who reads the pipe's name off the command lines in /proc cannot
listen under it first, the show still starts, and the phone's other commands are answered meanwhile.
--wm runs a window manager on the X server (openbox, xfwm4), as every teacher's desktop has one.
Needs root and the office; skipped (exit 77) otherwise."""

import argparse
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "fakes"))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)

import impress_deck  # noqa: E402
import netns  # noqa: E402
from phone_simulator import PhoneSimulator  # noqa: E402
from private_tmp import enter_private_tmp  # noqa: E402
import test_main_program as main_program  # noqa: E402
from test_presenter_tools import is_act4, pen_stroke  # noqa: E402
import waiting  # noqa: E402
import xvfb_server  # noqa: E402

SOFFICE = "/usr/bin/soffice"
TOOLS = ("Xvfb", "import", "convert", "xwininfo", "xdotool", "xprop")
OFFICE_CLASS = "^libreoffice$"
DECK_TITLE = "课件.odp - LibreOffice Impress"
WIDTH, HEIGHT = 1280, 800
COLOURS = [(255, 0, 0), (0, 192, 0), (0, 0, 255), (255, 255, 0), (255, 0, 255)]
# The deck's slides are 28 x 15.75 cm: on this screen the slide's area is the show window's middle
# 1280 x 720, 40 pixels below its top. Slide 1 is red like the ink: the ink goes on slide 3.
AREA = (0, 40, 1280, 760)
LASER_CLASS = "CORVANE_LASER_PEN"
NO_PRESENTATION = -2  # the start's answer while no deck is open
INK_RED = (255, 0, 0)

NOBODY = 65534
SQUATTER = os.path.join(HERE, "..", "fakes", "pipe_squatter.py")
WINDOW_MANAGERS = {"openbox": ["openbox"], "xfwm4": ["xfwm4", "--compositor=off"]}

NET = None
INSTALL = None
DECK = None
OFFICE = None
PROGRAM = None
PROGRAM_COMMAND = None  # what runs the program in the PC's namespaces
SHOTS = None
WINDOW_MANAGER = None


def wait_until(predicate, timeout=30.0):
    return waiting.wait_until(predicate, timeout, 0.1)


def screenshot(name):
    """A PNG of the whole screen in the folder --shots names, else below the installation's root;
    its path."""
    path = os.path.join(SHOTS or INSTALL.root, name + ".png")
    subprocess.run(["import", "-window", "root", path], env=INSTALL.env, timeout=60, capture_output=True)
    return path


def pixels(path, points):
    """{(x, y): (r, g, b)} of a picture at each point."""
    found = {}
    for x, y in points:
        text = subprocess.run(["convert", path, "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"],
                              capture_output=True, text=True, timeout=60).stdout
        match = re.search(r"\((\d+),(\d+),(\d+)", text.splitlines()[-1] if text else "")
        found[(x, y)] = tuple(int(v) for v in match.groups()) if match else None
    return found


def ink_rows(path, x):
    """The middle rows of the red strokes that cross column x of a picture, top first."""
    text = subprocess.run(["convert", path, "-crop", f"1x{HEIGHT}+{x}+0", "-depth", "8", "txt:-"],
                          capture_output=True, text=True, timeout=60).stdout
    red = [int(row) for row, r, g, b in re.findall(r"^\d+,(\d+): \((\d+),(\d+),(\d+)", text, re.MULTILINE)
           if near((int(r), int(g), int(b)), INK_RED, 60)]
    runs = []
    for row in red:
        if runs and row == runs[-1][1] + 1:
            runs[-1][1] = row
        else:
            runs.append([row, row])
    return [(first + last) // 2 for first, last in runs]


def near(colour, expected, slack=40):
    return colour is not None and all(abs(a - b) <= slack for a, b in zip(colour, expected))


def slide_area(path):
    """The width and height of what is not black across the middle row and column of a picture of
    the show: the slide's area as the screen shows it (the office paints the slide with a thin edge
    of its own, a pixel or two inside the area it was given)."""
    def lit(crop, axis):
        text = subprocess.run(["convert", path, "-crop", crop, "-depth", "8", "txt:-"], capture_output=True,
                              text=True, timeout=60).stdout
        at = [int(place[axis]) for *place, r, g, b in re.findall(r"^(\d+),(\d+): \((\d+),(\d+),(\d+)", text,
                                                                   re.MULTILINE)
              if not near((int(r), int(g), int(b)), (0, 0, 0))]
        return max(at) - min(at) + 1 if at else 0

    return lit(f"{WIDTH}x1+0+{HEIGHT // 2}", 0), lit(f"1x{HEIGHT}+{WIDTH // 2}+0", 1)


def screen_shows(name, expected, timeout=20.0):
    """Waits until the screen's centre is `expected`; the colours seen at the last look."""
    seen = {}

    def check():
        seen.update(pixels(screenshot(name), [(WIDTH // 2, HEIGHT // 2)]))
        return near(seen[(WIDTH // 2, HEIGHT // 2)], expected)

    return wait_until(check, timeout), seen


def start_office():
    """The teacher's office with the deck opened plainly, as a double click on it does, on the
    profile the program's starts use too; its process group leads. Without the offer to recover
    documents that an office killed by the test would make at its next start."""
    return subprocess.Popen([SOFFICE, "--norestore", DECK], env=INSTALL.env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)


# A teacher's office has been used before: its first start's tip of the day, which would cover the
# slide, has been turned off.
USED_PROFILE = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema"
 xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse">
<value>false</value></prop></item>
</oor:items>
"""


def use_profile():
    """The office's user profile where the office looks for it, as one used before."""
    folder = os.path.join(INSTALL.config, "libreoffice", "4", "user")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "registrymodifications.xcu"), "w") as f:
        f.write(USED_PROFILE)


def descendants(pid):
    """The processes below `pid`."""
    found = []
    for task in os.listdir(f"/proc/{pid}/task") if os.path.isdir(f"/proc/{pid}/task") else []:
        try:
            with open(f"/proc/{pid}/task/{task}/children") as f:
                children = [int(child) for child in f.read().split()]
        except OSError:
            continue
        for child in children:
            found += [child] + descendants(child)
    return found


def program_pipes():
    """The names of the pipes the program's office helpers reach the office on, as any user reads
    them off their command lines."""
    found = set()
    for pid in descendants(PROGRAM.pid):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                argv = f.read().decode(errors="replace").split("\0")
        except OSError:
            continue
        if len(argv) > 2 and argv[1].endswith("impress_bridge.py"):
            found.add(argv[2])
    return found


def program_offices(pids=False):
    """The office processes in the program's PID namespace (below it): their command lines, or
    their process ids."""
    found = []
    for pid in descendants(PROGRAM.pid):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                argv = f.read().decode(errors="replace").split("\0")
        except OSError:
            continue
        if any(name in argv[0] for name in ("soffice", "oosplash")):
            found.append(pid if pids else " ".join(argv))
    return found


def close_every_office():
    """The teacher's office ends, and any that the program runs."""
    kill_office(OFFICE)
    for pid in program_offices(pids=True):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def kill_office(office):
    try:
        os.killpg(office.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    office.wait()


def x_windows(class_name):
    text = subprocess.run(["xdotool", "search", "--classname", class_name], env=INSTALL.env, capture_output=True,
                          text=True, timeout=30).stdout
    return [int(w) for w in text.split() if w.isdigit()]


def office_windows():
    """The titles of the office's viewable top-level windows (every one of them, dialogs too, is of
    the office's window class)."""
    text = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", OFFICE_CLASS], env=INSTALL.env,
                          capture_output=True, text=True, timeout=30).stdout
    return sorted(window_title(int(w)) for w in text.split() if w.isdigit())


def window_title(window):
    """A window's title; the office writes a Chinese one in compound text, which xprop decodes in a
    UTF-8 locale."""
    text = subprocess.run(["xprop", "-id", str(window), "WM_NAME"], env=dict(INSTALL.env, LC_ALL="C.UTF-8"),
                          capture_output=True, text=True, timeout=30).stdout
    match = re.search(r'= "(.*)"$', text.strip())
    return match.group(1) if match else ""


def only_the_deck_is_left():
    """Waits until the office shows nothing but the deck's editing window (a show's window goes
    once the show has ended); the titles seen at the last look."""
    seen = []

    def check():
        seen[:] = office_windows()
        return seen == [DECK_TITLE]

    return wait_until(check, 60), seen


def window_centre(window):
    text = subprocess.run(["xwininfo", "-id", str(window)], env=INSTALL.env, capture_output=True, text=True,
                          timeout=30).stdout
    values = {key: int(value) for key, value in re.findall(r"(Absolute upper-left [XY]|Width|Height):\s+(-?\d+)", text)}
    if len(values) < 4 or "IsViewable" not in text:
        return None
    return (values["Absolute upper-left X"] + values["Width"] // 2,
            values["Absolute upper-left Y"] + values["Height"] // 2)


class ImpressShowTest(unittest.TestCase):
    """One office for the class; each case starts its own show and ends it."""

    def setUp(self):
        self.phone = PhoneSimulator(NET.pc_ip, NET.phone_ip).start()
        self.addCleanup(self.phone.stop)
        self.assertIsNotNone(self.phone.login(), "no login answer")
        self.phone.beat()  # the waits for a new office outlast the PC's 30 s for a silent phone
        self.phone.drain(0.2)

    def tearDown(self):
        # The end of the show closes the laser pen and the annotation with it.
        self.phone.send_json({"act": 4, "cmd": 6, "state": 0})
        self.phone.send_json({"act": 4, "cmd": 1})
        self.phone.wait_for(is_act4(20), 30)

    def start_show(self, seq=7):
        """Starts the show from the phone with one press, as the teacher does, and checks that it
        started: the start's answer and the size message that follows it."""
        self.phone.drain(0.2)
        self.phone.send_json({"act": 4, "cmd": 0, "startpage": 1, "seq": seq})
        return self.started(seq)

    def started(self, seq):
        """The answer to the start numbered `seq`, which says the show runs, and the size message
        after it, which is never empty."""
        # Generous: the office answers slowly on a loaded machine, and a quick answer ends the wait.
        reply = self.phone.wait_for(answer_to(seq), 60)
        self.assertIsNotNone(reply, "no answer to the start")
        self.assertEqual(reply.json["errorcode1"], 0, f"the start failed: {reply.json}")
        size = self.phone.wait_for(is_act4(22), 20)
        self.assertIsNotNone(size, "no size message after the start")
        self.assertGreater(min(size.json["width"], size.json["height"]), 0, size.json)
        return reply.json, size.json

    def step(self, command, page):
        self.phone.send_json(command)
        # Generous: the office answers slowly on a loaded machine, and a quick answer ends the wait.
        answer = self.phone.wait_for(answer_to(command["seq"]), 60)
        self.assertIsNotNone(answer, f"no answer to {command}")
        self.assertEqual((answer.json["currentPage"], answer.json["errorcode1"]), (page, 0), command)
        shown, seen = screen_shows(f"page-{page}", COLOURS[page - 1])
        self.assertTrue(shown, f"{command}: the screen shows {seen}, not slide {page}")
        return answer.json

    def test_a_lesson_runs_from_the_phone(self):
        reply, size = self.start_show()
        self.assertEqual((reply["status"], reply["currentPage"], reply["totalPage"], reply["seq"], reply["errorcode1"]),
                         (1, 1, 5, 7, 0))
        self.assertEqual(reply["name"], "课件.odp")
        shown, seen = screen_shows("start", COLOURS[0])
        self.assertTrue(shown, f"the show's first slide is not on the screen: {seen}")
        # The slide's area as the screen shows it: the middle of the office's show window, which
        # covers the screen.
        self.assertEqual((size["width"], size["height"]), (AREA[2] - AREA[0], AREA[3] - AREA[1]))
        seen = slide_area(screenshot("area"))
        self.assertTrue(all(abs(a - b) <= 2 for a, b in zip(seen, (size["width"], size["height"]))),
                        f"the size message says {size}, the screen shows {seen}")
        self.phone.drain(1.0)

        pages = [self.step(command, page)["currentPage"] for command, page in (
            ({"act": 4, "cmd": 3, "seq": 1}, 2), ({"act": 4, "cmd": 3, "seq": 2}, 3),
            ({"act": 4, "cmd": 2, "seq": 3}, 2), ({"act": 4, "cmd": 4, "slide": 5, "seq": 4}, 5),
            ({"act": 4, "cmd": 4, "slide": 1, "seq": 5}, 1))]
        self.assertEqual(pages, [2, 3, 2, 5, 1])

        # A slide outside the deck, after it or before its first, is refused as such, and the show
        # stays where it was.
        for slide in (6, 0, -1):
            self.phone.send_json({"act": 4, "cmd": 4, "slide": slide, "seq": 6})
            refused = self.phone.wait_for(answer_to(6), 60)
            self.assertIsNotNone(refused, f"a jump to slide {slide} got no answer")
            self.assertEqual((refused.json["currentPage"], refused.json["errorcode1"]), (1, -1), f"slide {slide}")
        self.step({"act": 4, "cmd": 3, "seq": 7}, 2)

        self.phone.send_json({"act": 4, "cmd": 5, "state": 1, "seq": 8})
        self.assertIsNotNone(self.phone.wait_for(is_act4(20), 20), "no answer to the black screen")
        shown, seen = screen_shows("black", (0, 0, 0))
        self.assertTrue(shown, f"the screen is not black: {seen}")
        self.phone.send_json({"act": 4, "cmd": 5, "state": 0, "seq": 9})
        self.assertIsNotNone(self.phone.wait_for(is_act4(20), 20), "no answer to the end of the black screen")
        shown, seen = screen_shows("black-off", COLOURS[1])
        self.assertTrue(shown, f"the slide did not come back: {seen}")

    def test_b_an_ended_show_leaves_only_the_deck(self):
        # The program asked the teacher's office to listen for it at the first start: that must
        # open nothing of its own, neither at the start nor when the show ends.
        def phone_ends():
            self.phone.send_json({"act": 4, "cmd": 1, "seq": 3})
            answer = self.phone.wait_for(answer_to(3), 30)
            self.assertIsNotNone(answer, "no answer to the end")
            self.assertEqual(answer.json["errorcode1"], 0, answer.json)

        def teacher_ends_on_the_pc():
            # The show's window is the one over the screen's middle.
            subprocess.run(["xdotool", "mousemove", "--sync", str(WIDTH // 2), str(HEIGHT // 2)], env=INSTALL.env,
                           timeout=30, check=True)
            where = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=INSTALL.env, capture_output=True,
                                   text=True, timeout=30).stdout
            show = re.search(r"^WINDOW=(\d+)$", where, re.MULTILINE)
            self.assertIsNotNone(show, f"no window over the screen's middle: {where}")
            # A window manager gives the focus to the window it activates (openbox may take it back
            # from one that only asks for it); one that cannot activate it takes the request for it.
            if WINDOW_MANAGER is None or subprocess.run(["xdotool", "windowactivate", "--sync", show.group(1)],
                                                        env=INSTALL.env, timeout=30).returncode != 0:
                subprocess.run(["xdotool", "windowfocus", "--sync", show.group(1)], env=INSTALL.env, timeout=30,
                               check=True)
            subprocess.run(["xdotool", "key", "Escape"], env=INSTALL.env, timeout=30, check=True)
            ended = self.phone.wait_for(is_act4(20, 7), 30)
            self.assertIsNotNone(ended, "no notice of the end of the show")
            self.assertEqual(ended.json["seq"], 65535)

        for end in (phone_ends, teacher_ends_on_the_pc):
            with self.subTest(end=end.__name__):
                self.start_show()
                shown, seen = screen_shows(f"{end.__name__}-start", COLOURS[0])
                self.assertTrue(shown, f"the show's first slide is not on the screen: {seen}")
                self.phone.drain(1.0)
                end()
                left, titles = only_the_deck_is_left()
                screenshot(f"{end.__name__}-after")
                self.assertTrue(left, f"the office shows {titles} after the end")

    def test_c_the_first_start_after_the_program_starts_again_runs_the_show(self):
        # The teacher quits the program and starts it again, the deck still open in the office, which
        # outlives the program; each time the phone logs in again and one press starts the show.
        for start in (1, 2):
            with self.subTest(start=start):
                restart_program()
                self.assertIsNone(OFFICE.poll(), "the teacher's office ended with the program")
                self.assertIsNotNone(self.phone.login(), "no login answer")
                reply, size = self.start_show()
                self.assertEqual((reply["status"], reply["currentPage"], reply["totalPage"]), (1, 1, 5), reply)
                self.assertEqual((size["width"], size["height"]), (AREA[2] - AREA[0], AREA[3] - AREA[1]))
                shown, seen = screen_shows(f"again-{start}", COLOURS[0])
                self.assertTrue(shown, f"the show's first slide is not on the screen: {seen}")
                self.phone.send_json({"act": 4, "cmd": 1, "seq": 2})
                self.assertIsNotNone(self.phone.wait_for(answer_to(2), 30), "no answer to the end")
                left, titles = only_the_deck_is_left()
                self.assertTrue(left, f"the office shows {titles} after the end")

    def test_the_laser_pen_and_the_ink_land_on_the_slide(self):
        self.start_show()
        self.assertTrue(screen_shows("tools", COLOURS[0])[0])
        self.phone.drain(1.0)

        # The laser pen: its window's centre where the phone points, over the show window.
        self.phone.send_json({"act": 4, "cmd": 6, "state": 1})
        self.assertTrue(wait_until(lambda: x_windows(LASER_CLASS)), "no laser window")
        self.phone.send_bytes(bytes([0xC1]) + (0x4000).to_bytes(2, "big") + (0xC000).to_bytes(2, "big") + b"\0\0")
        self.assertTrue(wait_until(lambda: [window_centre(w) for w in x_windows(LASER_CLASS)] == [(320, 600)]),
                        f"laser windows at {[window_centre(w) for w in x_windows(LASER_CLASS)]}")
        self.phone.send_json({"act": 4, "cmd": 6, "state": 0})
        self.assertTrue(wait_until(lambda: not x_windows(LASER_CLASS)), "the laser window stays")

        # The ink: the phone's heights run over the slide's area, not the whole screen.
        self.step({"act": 4, "cmd": 4, "slide": 3, "seq": 3}, 3)
        self.phone.send_json({"act": 6, "cmd": 0, "retain": 0})
        state = self.phone.wait_for(lambda m: m.json is not None and m.json.get("act") == 6
                                    and m.json.get("cmd") == 20, 20)
        self.assertIsNotNone(state, "no annotation state")
        self.assertEqual(state.json["state"], "on")
        for y in (0x4000, 0xC000):
            for packet in pen_stroke(y, 0x3000, 0xD000):
                self.phone.send_bytes(bytes([packet[0] + 0x10]) + packet[1:])  # 0xEn: over the slide
        # A quarter and three quarters down the slide's area; the whole screen's would be 200 and 600.
        expected = [AREA[1] + (AREA[3] - AREA[1]) // 4, AREA[1] + (AREA[3] - AREA[1]) * 3 // 4]
        strokes = []

        def inked():
            strokes[:] = ink_rows(screenshot("ink"), WIDTH // 2)
            return len(strokes) == 2 and all(abs(a - b) <= 3 for a, b in zip(strokes, expected))

        self.assertTrue(wait_until(inked), f"strokes centred at rows {strokes}, expected {expected}")

        # An undo takes the last stroke off the slide; closing takes the rest with the window.
        self.phone.send_json({"act": 6, "cmd": 8, "step": -1})
        self.assertTrue(wait_until(lambda: ink_rows(screenshot("undone"), WIDTH // 2) == strokes[:1]),
                        f"after the undo, strokes at rows {ink_rows(screenshot('undone'), WIDTH // 2)}")
        self.phone.send_json({"act": 6, "cmd": 1})
        self.assertTrue(wait_until(lambda: ink_rows(screenshot("ink-closed"), WIDTH // 2) == []),
                        "ink stays after the annotation closed")

        # The spotlight over the show: dark around the spot in the screen's middle, the slide within.
        corner, middle = (100, AREA[1] + 40), (WIDTH // 2, HEIGHT // 2)
        seen = {}

        def spotlit():
            seen.update(pixels(screenshot("spotlight"), [corner, middle]))
            return all(value < 60 for value in seen[corner] or (255,)) and near(seen[middle], COLOURS[2])

        self.phone.send_json({"act": 10, "cmd": 10})
        self.assertTrue(wait_until(spotlit), f"the spotlight over the show: {seen}")
        self.phone.send_json({"act": 10, "cmd": 11})
        self.assertTrue(wait_until(lambda: near(pixels(screenshot("spotlight-closed"), [corner])[corner],
                                                COLOURS[2])), "the slide did not come back around the spot")

    def test_x_without_an_office_the_phones_questions_start_none(self):
        # The teacher has closed the office; the phone asks whether a presentation is open, for the
        # presentation's and the show's particulars, and starts the annotation, which asks whether a
        # show runs. The teacher opens the deck again afterwards. Meanwhile something of this user's
        # listens where an office of another profile would, from outside the program's PID
        # namespace (another run's office): its process cannot be seen, and its pipe is not the
        # teacher's profile's, so it is no office to hand a start over to.
        kill_office(OFFICE)
        self.addCleanup(reopen_office)
        unseen = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.addCleanup(unseen.close)
        unseen.bind(f"/tmp/OSL_PIPE_{os.getuid()}_SingleOfficeIPC_0123456789abcdef{os.getpid()}")
        self.addCleanup(os.unlink, unseen.getsockname())
        unseen.listen(128)
        started = []
        watching = threading.Event()

        def watch():
            while not watching.is_set():
                started.extend(office for office in program_offices() if office not in started)
                watching.wait(0.05)

        watcher = threading.Thread(target=watch)
        watcher.start()
        try:
            self.phone.drain(0.2)
            for command, answer in (({"act": 4, "cmd": 18, "seq": 1}, is_act4(100)),
                                    ({"act": 4, "cmd": 8, "seq": 2}, is_act4(21)),
                                    ({"act": 4, "cmd": 16, "seq": 3}, is_act4(20, 8))):
                self.phone.send_json(command)
                self.assertIsNotNone(self.phone.wait_for(answer, 30), f"no answer to {command}")
            self.phone.send_json({"act": 6, "cmd": 0, "retain": 0, "color": 0x00ff00, "penwidth": 10})
            state = self.phone.wait_for(lambda m: m.json is not None and m.json.get("act") == 6
                                        and m.json.get("cmd") == 20, 30)
            self.assertIsNotNone(state, "no annotation state")
            self.assertEqual(state.json["state"], "on")
            self.phone.send_json({"act": 6, "cmd": 1})
            # A start finds no presentation. Its size message is the last show's area, or the
            # screen's before any show ran: never empty.
            self.phone.send_json({"act": 4, "cmd": 0, "startpage": 1, "seq": 4})
            reply = self.phone.wait_for(answer_to(4), 30)
            self.assertIsNotNone(reply, "no answer to the start")
            self.assertEqual(reply.json["errorcode1"], NO_PRESENTATION, reply.json)
            size = self.phone.wait_for(is_act4(22), 20)
            self.assertIsNotNone(size, "no size message after the start")
            self.assertIn((size.json["width"], size.json["height"]),
                          [(WIDTH, HEIGHT), (AREA[2] - AREA[0], AREA[3] - AREA[1])])
        finally:
            watching.set()
            watcher.join()
        self.assertEqual(started, [], "the program started an office for the phone's questions")

    def test_y_another_user_reading_proc_cannot_take_the_pipe_and_the_show_starts(self):
        global OFFICE
        # Another user reads every pipe name off the command lines in /proc and tries to listen
        # under it first, while the teacher closes the office and opens the deck again.
        squatter = subprocess.Popen(["/usr/bin/setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                                     sys.executable, SQUATTER, str(os.getuid())], stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE, text=True)
        self.addCleanup(squatter.stdout.close)
        self.addCleanup(squatter.wait, 30)
        self.addCleanup(squatter.stdin.close)
        self.assertEqual(squatter.stdout.readline(), "watching\n")
        self.start_show()
        self.phone.send_json({"act": 4, "cmd": 1})
        self.assertIsNotNone(self.phone.wait_for(is_act4(20), 30), "no answer to the stop")
        used = program_pipes()
        close_every_office()
        # The office's pipes go with it, as when it ends of itself.
        for name in used:
            if os.path.exists(f"/tmp/OSL_PIPE_{os.getuid()}_{name}"):
                os.unlink(f"/tmp/OSL_PIPE_{os.getuid()}_{name}")
        OFFICE = start_office()
        self.assertTrue(wait_until(office_shows_the_deck, 180), "the deck did not open again")

        # The phone's other commands are answered while its start waits on the office.
        self.phone.drain(0.2)
        self.phone.send_json({"act": 4, "cmd": 0, "startpage": 1, "seq": 8})
        self.phone.send_json({"act": 1, "cmd": 4})
        first = self.phone.wait_for(lambda m: is_act4(20)(m) or (m.json is not None and m.json.get("act") == 1
                                                                 and m.json.get("cmd") == 24), 60)
        self.assertIsNotNone(first, "neither command was answered")
        self.assertEqual((first.json["act"], first.json["cmd"]), (1, 24), "the start held the phone's other command")
        # The office serves the program.
        reply, _ = self.started(8)
        self.assertEqual((reply["status"], reply["currentPage"], reply["totalPage"]), (1, 1, 5), reply)
        pipes = program_pipes()
        self.assertTrue(pipes, "no office helper below the program")
        squatter.stdin.close()
        report = squatter.stdout.readline()
        found = re.match(r"saw (\d+) names, listened on (\d+), received (\d+) bytes", report)
        self.assertIsNotNone(found, report)
        self.assertGreater(int(found.group(1)), 0, "the other user read no pipe name")
        self.assertEqual(int(found.group(3)), 0, "the office's protocol reached the other user")
        # Names of other programs' pipes on the machine it may take: none of the program's.
        taken = set(squatter.stdout.readline().split())
        self.assertEqual(taken & pipes, set(), f"the other user listens under the program's pipe: {report}")

    def test_z_an_office_killed_during_a_show_is_heard_and_a_new_one_serves(self):
        global OFFICE
        self.start_show()
        self.assertTrue(screen_shows("before-kill", COLOURS[0])[0])
        self.phone.drain(1.0)
        kill_office(OFFICE)
        # The show is over with its office: the phone hears of the end as of one ended on the PC.
        ended = self.phone.wait_for(is_act4(20, 7), 30)
        self.assertIsNotNone(ended, "no notice of the end of the show")
        self.assertEqual((ended.json["errorCode"], ended.json["seq"]), (0, 65535))

        # The teacher opens the deck again (in the office the program started meanwhile, or in a new
        # one), and once it is on the screen the next start from the phone runs there.
        OFFICE = start_office()
        self.assertTrue(wait_until(office_shows_the_deck, 180), "the deck did not open again")
        reply, _ = self.start_show()
        self.assertEqual((reply["status"], reply["currentPage"], reply["totalPage"]), (1, 1, 5), reply)
        shown, seen = screen_shows("after-kill", COLOURS[0])
        self.assertTrue(shown, f"the new office's show is not on the screen: {seen}")


def quit_program():
    """The program ends as when the teacher quits it (unshare passes no signal on)."""
    program = main_program.child_of(PROGRAM.pid)
    if program is not None:
        os.kill(program, signal.SIGTERM)


def restart_program():
    """The teacher quits the program and starts it again; once it is ready."""
    global PROGRAM
    quit_program()
    status = PROGRAM.wait(60)
    if status != 0:
        raise AssertionError(f"the program quit with exit status {status}")
    ready = INSTALL.log().count(main_program.READY_LINE)
    PROGRAM = INSTALL.start(prefix=PROGRAM_COMMAND)
    if not wait_until(lambda: INSTALL.log().count(main_program.READY_LINE) > ready or PROGRAM.poll() is not None,
                      120) or PROGRAM.poll() is not None:
        raise AssertionError(f"the program is not ready again (exit code {PROGRAM.poll()})")


def reopen_office():
    """The teacher opens the deck again, once it is on the screen."""
    global OFFICE
    OFFICE = start_office()
    if not wait_until(office_shows_the_deck, 180):
        raise AssertionError("the deck did not open again")


def answer_to(seq):
    """The answer to the phone's command numbered `seq`, not a notice of the show's own."""
    return lambda m: is_act4(20)(m) and m.json.get("seq") == seq


def office_shows_the_deck():
    """The editing view has painted the first slide: the office is ready for a show."""
    return near(pixels(screenshot("office"), [(WIDTH // 2, HEIGHT // 2)])[(WIDTH // 2, HEIGHT // 2)], COLOURS[0])


def main():
    global NET, INSTALL, DECK, OFFICE, PROGRAM, PROGRAM_COMMAND, SHOTS, WINDOW_MANAGER
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--service", required=True)
    parser.add_argument("--shots", help="keep the screenshots (and a failed run's program log) in this folder")
    parser.add_argument("--wm", choices=sorted(WINDOW_MANAGERS), help="a window manager on the X server")
    args, rest = parser.parse_known_args()
    SHOTS = os.path.abspath(args.shots) if args.shots else None
    WINDOW_MANAGER = args.wm
    if os.geteuid() != 0:
        print("skipped: namespaces need root")
        return 77
    missing = [tool for tool in TOOLS + tuple(WINDOW_MANAGERS[args.wm][:1] if args.wm else ())
               if shutil.which(tool) is None]
    if not os.access(SOFFICE, os.X_OK) or missing:
        print(f"skipped: LibreOffice Impress or {missing} not installed (scripts/install-deps.sh)")
        return 77
    main_program.PROGRAM, main_program.SERVICE = os.path.abspath(args.program), os.path.abspath(args.service)
    # The programs, the office helper and the test's own files stay in sight from a clone below /tmp.
    build = os.path.dirname(os.path.dirname(main_program.PROGRAM))
    enter_private_tmp(keep=[build, os.path.join(HERE, "..", "..")] + ([SHOTS] if SHOTS else []))
    xvfb, main_program.DISPLAY = xvfb_server.start_xvfb(f"{WIDTH}x{HEIGHT}")
    INSTALL = main_program.Installation()
    manager = None
    try:
        if args.wm:
            manager = subprocess.Popen(WINDOW_MANAGERS[args.wm], env=INSTALL.env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        # The program finds the office helper in the libraries' folder beside its own.
        INSTALL.add_libraries()
        with open(os.path.join(INSTALL.bin, "corvane", "config.ini"), "a") as f:
            f.write("PresentationBackend=Impress\n")
        DECK = os.path.join(INSTALL.home, "课件.odp")
        impress_deck.write(DECK, ["#%02x%02x%02x" % colour for colour in COLOURS])
        use_profile()
        OFFICE = start_office()
        # A profile's first start is slow.
        if not wait_until(office_shows_the_deck, 180):
            print("the office did not show the deck")
            return 1
        with netns.NamespacePair(tag="im") as net:
            NET = net
            errors = os.path.join(INSTALL.root, "program.err")
            PROGRAM_COMMAND = net.pc_command(["unshare", "--pid", "--fork", "--mount-proc", "--kill-child", "sh", "-c",
                                              f'exec "$0" "$@" 2>>{errors}'])
            process = PROGRAM = INSTALL.start(prefix=PROGRAM_COMMAND)
            if not INSTALL.wait_ready(process):
                print(f"the program is not ready (exit code {process.poll()})")
                print(INSTALL.log()[-8000:] + INSTALL.crash_reports())
                if SHOTS:
                    with open(os.path.join(SHOTS, "program.log"), "w", encoding="utf-8") as kept:
                        kept.write(INSTALL.log())
                return 1
            result = {}

            def phone_side():
                net.enter_phone_side()
                result["program"] = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2)

            side = threading.Thread(target=phone_side)
            side.start()
            side.join()
            ok = result["program"].result.wasSuccessful()
            if not ok:
                print(f"---- program (exit status {PROGRAM.poll()}) log (tail) ----")
                print(INSTALL.log()[-8000:] + INSTALL.crash_reports())
                with open(errors, errors="replace") as text:
                    print(text.read()[-8000:])
                if SHOTS:
                    with open(os.path.join(SHOTS, "program.log"), "w", encoding="utf-8") as kept:
                        kept.write(INSTALL.log())
            quit_program()
            try:
                PROGRAM.wait(timeout=60)
            except subprocess.TimeoutExpired:
                pass
            return 0 if ok else 1
    finally:
        kill_office(OFFICE)
        if manager is not None:
            xvfb_server.stop(manager)
        INSTALL.close()
        xvfb_server.stop(xvfb)


if __name__ == "__main__":
    sys.exit(main())
