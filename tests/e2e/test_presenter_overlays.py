#!/usr/bin/python3
"""End-to-end: the presenter's overlays where a teacher uses them. PresenterHost runs in the PC's
namespace on a private Xvfb of 1920 x 1080 with the simulated presentation application, whose show
the phone simulator starts; another program's full-screen window that has the focus stands for the
show's window on the screen (tests/fakes/show_window.py), as an office's show window does.

Under openbox and under xfwm4, each with and without a compositing manager, the phone opens each
overlay over that window in turn, and the screenshot shows what the class sees: the ink and the
annotation's close button, the spotlight's dark surround, the laser pen and its trail, the zoom;
a click reaches neither the show under the spotlight and the mask nor under the annotation, where
it draws. On a plain X server a stroke sent after the answer "on" shows whole over a window that
another program put up after it, and a tick mark drawn in big steps ends where the finger lifted. A
screen locker (tests/fakes/screen_locker.py) that comes up over the tools stays over them, gets the
pointer the spotlight held and never has to raise itself; the tools come back when it goes. One
that takes the keyboard only well after its window showed, under the tools, takes them off the
screen too, and the pointer within half a second. A window of another program that keeps itself
on top is left there after a few raises, and one the window manager keeps always on top stays over
the spotlight. Last, the
phone switches every tool on and off for hundreds of rounds, the program built with the
sanitizers, each tool still shows afterwards, and the log holds no X error that the switching
brings on.

Needs root, Xvfb, openbox, xfwm4, dbus-run-session, xcompmgr, xdotool, xprop, xwininfo and ImageMagick;
skipped (exit 77) otherwise."""

import ctypes
import os
import queue
import shutil
import signal
import subprocess
import sys
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
FAKES = os.path.join(HERE, "..", "fakes")
sys.path.insert(0, FAKES)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)

import netns  # noqa: E402
from phone_simulator import PhoneSimulator  # noqa: E402
import presenter_host  # noqa: E402
import waiting  # noqa: E402
import xvfb_server  # noqa: E402

TOOLS = ("Xvfb", "openbox", "xfwm4", "dbus-run-session", "xcompmgr", "xdotool", "xprop", "xwininfo", "import",
         "convert")
WIDTH, HEIGHT = 1920, 1080
SLIDE = (0xF4, 0xF1, 0xE8)  # the show window's colour
MARK = (0x20, 0x40, 0xC0)  # a square of 200 x 200 in its middle
LOCKER = (0x10, 0x60, 0x30)  # the screen locker's colour
GREEN = 0x00FF00
NET = None
HOST = None
HOME = None
DISPLAY = None

Xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
Xlib.XOpenDisplay.restype = ctypes.c_void_p
Xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
Xlib.XInternAtom.restype = ctypes.c_ulong
Xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
Xlib.XGetSelectionOwner.restype = ctypes.c_ulong
Xlib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
Xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
Xlib.XDefaultRootWindow.restype = ctypes.c_ulong
Xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
Xlib.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                 ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
Xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
XA_CARDINAL = 6


def wait_until(predicate, timeout=20.0):
    return waiting.wait_until(predicate, timeout, 0.1)


def desk_env():
    """The environment of the desktop's own programs: the test's display and a home of the test's."""
    return dict(os.environ, DISPLAY=DISPLAY, HOME=HOME, XDG_CONFIG_HOME=os.path.join(HOME, ".config"),
                XDG_CACHE_HOME=os.path.join(HOME, ".cache"))


def x_command(argv, timeout=30):
    """Runs an X client in the PC's namespace on the test's screen; its standard output."""
    return subprocess.run(NET.pc_command(argv), capture_output=True, text=True, timeout=timeout,
                          env=desk_env()).stdout


def on_display(work):
    """`work`'s answer on a connection of the test's own to its screen; None without one."""
    display = Xlib.XOpenDisplay(DISPLAY.encode())
    if not display:
        return None
    try:
        return work(display)
    finally:
        Xlib.XCloseDisplay(display)


def composited():
    """Whether a compositing manager owns the screen's _NET_WM_CM_S0 selection."""
    return bool(on_display(lambda d: Xlib.XGetSelectionOwner(d, Xlib.XInternAtom(d, b"_NET_WM_CM_S0", 0))))


def nudge():
    """Openbox may leave a request that came while it started, and a SIGTERM, unread until an X
    event wakes it: a property change on the root does."""
    on_display(lambda d: (Xlib.XChangeProperty(d, Xlib.XDefaultRootWindow(d), Xlib.XInternAtom(
        d, b"CORVANE_TEST_NUDGE", 0), XA_CARDINAL, 32, 0, None, 0), Xlib.XSync(d, 0)))


def window_manager():
    """The name of the window manager that manages the screen now (not one that has ended)."""
    check = x_command(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]).split("#")
    if len(check) < 2:
        return ""
    return x_command(["xprop", "-id", check[1].strip(), "_NET_WM_NAME"])


class Screen:
    """One screenshot: the whole screen's pixels as the X server composes them."""

    def __init__(self, name):
        self.data = subprocess.run(NET.pc_command(["import", "-window", "root", "-depth", "8", "rgb:-"]),
                                   capture_output=True, timeout=60, env=desk_env()).stdout
        if os.environ.get("CORVANE_KEEP_SCREENSHOTS") and len(self.data) == WIDTH * HEIGHT * 3:
            subprocess.run(["convert", "-size", f"{WIDTH}x{HEIGHT}", "-depth", "8", "rgb:-",
                            os.path.join(HOME, name + ".png")], input=self.data, timeout=60)

    def at(self, x, y):
        i = (y * WIDTH + x) * 3
        return tuple(self.data[i:i + 3]) if i + 3 <= len(self.data) else None


def near(colour, expected, tolerance=12):
    return colour is not None and all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def is_green(colour):
    return colour is not None and colour[1] > 200 and colour[0] < 80 and colour[2] < 80


def is_dark(colour):
    return colour is not None and max(colour) < 40


def units(px, size):
    return px * 65535 // size


def annotation_state(m):
    return m.json is not None and m.json.get("act") == 6 and m.json.get("cmd") == 20


class Desktop:
    """A window manager (openbox or xfwm4) with or without a compositing manager, started on the
    test's screen and ended with the block."""

    NAMES = {"openbox": "Openbox", "xfwm4": "Xfwm4"}
    # The waits end at the event: the bound is what a loaded 2-core machine may need for xfwm4 with
    # its own session bus and compositor (each row of a table starts its desktop anew).
    COMING_UP = 120

    def __init__(self, manager, with_compositor):
        self.manager, self.with_compositor = manager, with_compositor
        self.processes = []

    def start(self, argv):
        # A group of its own: dbus-run-session leaves its children when it alone is ended.
        self.processes.append(subprocess.Popen(NET.pc_command(argv), env=desk_env(), start_new_session=True,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

    def __enter__(self):
        if self.manager == "openbox":
            self.start(["openbox", "--sm-disable"])
            if self.with_compositor:
                self.start(["xcompmgr"])
        else:
            # xfwm4 reads its settings over a session bus: a private one, with its own compositor.
            self.start(["dbus-run-session", "--", "xfwm4", "--compositor=" + ("on" if self.with_compositor else "off"),
                        "--vblank=off"])
        managed = wait_until(lambda: nudge() or self.NAMES[self.manager] in window_manager(), self.COMING_UP)
        if not managed or not wait_until(lambda: composited() == self.with_compositor, self.COMING_UP):
            self.__exit__()
            raise AssertionError(f"{self.manager} (compositor {self.with_compositor}) did not come up")
        return self

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            if not wait_until(lambda: nudge() or process.poll() is not None, 10):
                os.killpg(process.pid, signal.SIGKILL)
            process.wait()
        wait_until(lambda: not composited(), 10)


class OtherProgram:
    """A fake program of tests/fakes that puts up a window on the test's screen: its output lines
    read on a thread of their own, its input a pipe; it ends when that closes."""

    def __init__(self, argv):
        self.process = subprocess.Popen(NET.pc_command([sys.executable, *argv]), env=desk_env(),
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self.read, daemon=True).start()
        line = self.line("WINDOW ")
        if line is None:
            self.close()
            raise AssertionError(f"{argv[0]}: no window showed")
        self.id = int(line.split()[1])

    def read(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())

    def line(self, prefix, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                line = self.lines.get(timeout=0.2)
            except queue.Empty:
                nudge()  # a window manager that has not read the window's requests yet
                continue
            if line.startswith(prefix):
                return line
        return None

    def clicks(self):
        taken = []
        while not self.lines.empty():
            line = self.lines.get()
            if line.startswith("CLICK "):
                taken.append(line)
        return taken

    def full_screen_with_focus(self):
        nudge()
        geometry = x_command(["xdotool", "getwindowgeometry", str(self.id)])
        active = x_command(["xdotool", "getactivewindow"]).strip()
        return f"Geometry: {WIDTH}x{HEIGHT}" in geometry and "Position: 0,0" in geometry and active == str(self.id)

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=20)
        self.process.stdout.close()


class OtherWindow(OtherProgram):
    """A window of another program (tests/fakes/show_window.py): the show's full-screen window
    with the focus, or a plain window at `geometry`; its clicks are kept."""

    def __init__(self, geometry=None):
        argv = [os.path.join(FAKES, "show_window.py"), "--mark", "200:%02x%02x%02x" % MARK]
        super().__init__(argv + (["--geometry", geometry] if geometry else []))


class Locker(OtherProgram):
    """tests/fakes/screen_locker.py: a screen locker over the whole screen, which takes the keyboard
    before its window shows; or, with a `geometry`, a window of another program that keeps itself
    on top and takes nothing. `options` go to it as they are (--late, --above...)."""

    def __init__(self, geometry=None, options=()):
        argv = [os.path.join(FAKES, "screen_locker.py"), "--colour", "%02x%02x%02x" % LOCKER]
        super().__init__(argv + (["--geometry", geometry, "--no-grab"] if geometry else []) + list(options))

    def lock(self):
        """A late locker takes the keyboard, then the pointer: whether it got each."""
        self.process.stdin.write("lock\n")
        self.process.stdin.flush()
        return self.line("KEYBOARD ") == "KEYBOARD yes", self.line("POINTER ") == "POINTER yes"

    def raises(self):
        """How often it had to raise itself again so far; what lay above it each time in
        `self.covers`."""
        self.process.stdin.write("raises\n")
        self.process.stdin.flush()
        line = self.line("RAISES ")
        if line is None:
            raise AssertionError("the locker does not answer")
        self.covers = line.split(maxsplit=2)[2:]
        return int(line.split()[1])


def window_middle(window):
    """The middle of `window` on the screen."""
    info = x_command(["xwininfo", "-id", str(window)])
    value = {key: int(line.split(":")[1]) for line in info.splitlines()
             for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")
             if line.strip().startswith(key + ":")}
    return (value["Absolute upper-left X"] + value["Width"] // 2,
            value["Absolute upper-left Y"] + value["Height"] // 2)


def click(x, y):
    x_command(["xdotool", "mousemove", str(x), str(y), "click", "1"])


def mask_up():
    return bool(x_command(["xdotool", "search", "--onlyvisible", "--classname", "CORVANE_MASK"]).split())


class Lesson(unittest.TestCase):
    """A phone logged in that started the simulated show; every tool closed at the end."""

    def setUp(self):
        self.assertTrue(HOST.command("reset"))
        self.assertTrue(HOST.command(f"deck {os.path.join(HOME, 'lesson.pptx')} 10"))
        self.phone = PhoneSimulator(NET.pc_ip, NET.phone_ip).start()
        self.addCleanup(self.phone.stop)
        self.assertIsNotNone(self.phone.login(), "no login answer")
        self.phone.send_json({"act": 4, "cmd": 0, "startpage": 1, "seq": 1})
        self.assertIsNotNone(self.phone.wait_for(lambda m: m.json is not None and m.json.get("act") == 4
                                                 and m.json.get("cmd") == 20, 20), "no answer to the start")

    def tearDown(self):
        self.close_tools()
        self.phone.send_json({"act": 4, "cmd": 1})

    def close_tools(self):
        for command in ({"act": 10, "cmd": 11}, {"act": 10, "cmd": 2}, {"act": 10, "cmd": 22},
                        {"act": 10, "cmd": 23, "status": True}):
            self.phone.send_json(command)
        self.close_annotation()
        HOST.command("closebutton off")

    def close_annotation(self):
        """Closes the annotation and takes its answer, so that the next start's is the one seen."""
        self.phone.send_json({"act": 6, "cmd": 1})
        self.assertIsNotNone(self.phone.wait_for(annotation_state, 20), "no answer to the close")

    def start_annotation(self):
        self.phone.send_json({"act": 6, "cmd": 0, "retain": 0, "color": GREEN, "penwidth": 10})
        state = self.phone.wait_for(annotation_state, 20)
        self.assertIsNotNone(state, "no annotation state")
        self.assertEqual(state.json["state"], "on")

    def stroke(self, y, x_from=400, x_to=1520):
        """The phone's pen across the screen at height y, in steps of 20 pixels."""
        pen_y = units(y, HEIGHT).to_bytes(2, "big")
        self.phone.send_bytes(bytes([0xD1]) + units(x_from, WIDTH).to_bytes(2, "big") + pen_y + bytes([0, 255, 0]))
        for x in range(x_from + 20, x_to, 20):
            self.phone.send_bytes(bytes([0xD2]) + units(x, WIDTH).to_bytes(2, "big") + pen_y)
        self.phone.send_bytes(bytes([0xD3]) + units(x_to, WIDTH).to_bytes(2, "big") + pen_y)

    def screen_shows(self, name, condition, timeout=20):
        """Waits until a screenshot meets `condition`; fails with what the last one showed."""
        seen = {}

        def check():
            screen = Screen(name)
            return condition(screen, seen)

        self.assertTrue(wait_until(check, timeout), f"{name}: {seen}")

    def ink_along(self, y, x_from=440, x_to=1480):
        def condition(screen, seen):
            seen["not green"] = [x for x in range(x_from, x_to + 1, 40) if not is_green(screen.at(x, y))]
            return not seen["not green"]
        return condition


class OverlaysOverTheShowTest(Lesson):
    DESKTOPS = (("openbox", False), ("openbox", True), ("xfwm4", False), ("xfwm4", True))

    def test_every_overlay_shows_over_the_focused_full_screen_show_and_takes_the_pointer(self):
        for manager, with_compositor in self.DESKTOPS:
            name = manager + ("-composited" if with_compositor else "-plain")
            with self.subTest(desktop=name), Desktop(manager, with_compositor):
                show = OtherWindow()
                try:
                    self.assertTrue(wait_until(show.full_screen_with_focus, 30), f"{name}: the show has no focus")
                    self.overlays_over(show, name)
                finally:
                    self.close_tools()
                    show.close()

    def overlays_over(self, show, name):
        # The annotation: the phone's ink, the close button in the corner, and the mouse writes.
        self.start_annotation()
        self.stroke(300)
        HOST.command("closebutton on")

        def ink_and_button(screen, seen):
            corner = [screen.at(x, y) for x in range(WIDTH - 96, WIDTH, 2) for y in range(HEIGHT - 64, HEIGHT, 2)]
            seen["close button"] = any(near(c, (200, 40, 40), 24) for c in corner)
            return self.ink_along(300)(screen, seen) and seen["close button"]

        self.screen_shows(f"{name}-ink", ink_and_button)
        show.clicks()
        x_command(["xdotool", "mousemove", "600", "700", "mousedown", "1", "mousemove", "900", "700",
                   "mousemove", "1300", "700", "mouseup", "1"])
        self.screen_shows(f"{name}-mouse-ink", self.ink_along(700, 640, 1260))
        self.assertEqual(show.clicks(), [], "the show heard the mouse under the annotation")
        self.close_annotation()
        self.screen_shows(f"{name}-ink-closed", lambda screen, seen: near(screen.at(960, 300), SLIDE))

        # The spotlight: dark around the spot, the show's square within it; a click goes to it.
        self.phone.send_json({"act": 10, "cmd": 10})
        self.screen_shows(f"{name}-spotlight", lambda screen, seen: seen.update(
            corner=screen.at(100, 100), spot=screen.at(960, 540), edge=screen.at(960 - 150, 540)) or (
            is_dark(seen["corner"]) and near(seen["spot"], MARK) and near(seen["edge"], SLIDE)))
        click(100, 100)
        click(960, 540)
        self.phone.send_json({"act": 10, "cmd": 11})
        self.screen_shows(f"{name}-spotlight-closed", lambda screen, seen: near(screen.at(100, 100), SLIDE))
        self.assertEqual(show.clicks(), [], "the show heard a click under the spotlight")

        # The laser pen's point, then its trail.
        for cursor, looks in ((1, lambda c: c is not None and c[0] > 200 and c[1] < 100 and c[2] < 100),
                              (4, lambda c: c is not None and c[2] > 200 and not near(c, SLIDE))):
            self.phone.send_json({"act": 10, "cmd": 0, "cursor": cursor})
            for x in (0x3800, 0x3C00, 0x4000):
                self.phone.send_bytes(bytes([0xC1]) + x.to_bytes(2, "big") + (0x4000).to_bytes(2, "big") + b"\0\0")
            self.screen_shows(f"{name}-laser-{cursor}", lambda screen, seen: seen.update(pen=screen.at(480, 270))
                              or looks(seen["pen"]))
            self.phone.send_json({"act": 10, "cmd": 2})
            self.screen_shows(f"{name}-laser-{cursor}-closed", lambda screen, seen: near(screen.at(480, 270), SLIDE))

        # The mask takes the click that the show hears once it is gone.
        self.phone.send_json({"act": 10, "cmd": 23, "status": False})
        self.assertTrue(wait_until(mask_up), f"{name}: no mask")
        click(700, 700)
        self.phone.send_json({"act": 10, "cmd": 23, "status": True})
        self.assertTrue(wait_until(lambda: not mask_up()), f"{name}: the mask stays")
        self.assertEqual(show.clicks(), [], "the show heard a click under the mask")
        click(700, 700)
        self.assertIsNotNone(show.line("CLICK ", 10), f"{name}: the show hears no click at all")

        # The magnifier: the show's square, twice its size.
        self.phone.send_json({"act": 10, "cmd": 20, "ratio": 2.0})
        self.screen_shows(f"{name}-zoom", lambda screen, seen: seen.update(edge=screen.at(960 - 150, 540))
                          or near(seen["edge"], MARK))
        self.phone.send_json({"act": 10, "cmd": 22})
        self.screen_shows(f"{name}-zoom-closed", lambda screen, seen: near(screen.at(960 - 150, 540), SLIDE))


class StrokeAfterOnTest(Lesson):
    def test_a_stroke_sent_after_on_shows_whole_over_a_window_put_up_after_it(self):
        # A plain X server stacks each window it maps on top: here a notice of another program
        # over the middle of the screen, after the annotation came up.
        self.start_annotation()
        notice = OtherWindow("800x400+560+340")
        try:
            self.stroke(540)
            self.screen_shows("stroke-over-a-later-window", self.ink_along(540))
        finally:
            notice.close()


def zoom_count():
    """How many zooms the magnifier has shown so far (its record file)."""
    try:
        with open(os.environ["CORVANE_MAGNIFIER_RECORD"]) as record:
            return sum(1 for line in record if line.startswith("MagSetFullscreenTransform 2.0"))
    except FileNotFoundError:
        return 0


class StrokeEndTest(Lesson):
    def test_a_tick_mark_ends_on_the_screen_where_the_finger_lifted(self):
        # Big steps, as a quick tick gives them: down, one step down to the right, lifted high up
        # on the right. The smoothed curve lags behind each point until the finger lifts.
        self.start_annotation()
        (x0, y0), (x1, y1), (x2, y2) = (900, 500), (1000, 600), (1200, 300)
        for code, x, y in ((0xD1, x0, y0), (0xD2, x1, y1), (0xD3, x2, y2)):
            colour = bytes([0, 255, 0]) if code == 0xD1 else b""
            self.phone.send_bytes(bytes([code]) + units(x, WIDTH).to_bytes(2, "big")
                                  + units(y, HEIGHT).to_bytes(2, "big") + colour)

        def whole(screen, seen):
            seen["lift"] = [(x, y) for x in range(x2 - 3, x2 + 2) for y in range(y2 - 1, y2 + 4)
                            if is_green(screen.at(x, y))]
            seen["arms"] = [is_green(screen.at(x, y)) for x, y in ((x0 + 20, y0 + 20), (1100, 450))]
            seen["beyond"] = is_green(screen.at(x2 + 8, y2 - 12))
            return bool(seen["lift"]) and all(seen["arms"]) and not seen["beyond"]

        self.screen_shows("tick-mark", whole)


class NoDesktop:
    """A plain X server: nothing to start."""

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        return False


def desktop(manager, with_compositor):
    return NoDesktop() if manager is None else Desktop(manager, with_compositor)


class ScreenLockerTest(Lesson):
    # A plain X server, and a window manager with and without a compositing manager.
    DESKTOPS = ((None, False), ("openbox", False), ("xfwm4", True))
    # Where the spotlight's dark and the ink in its spot show while the tools are up (the laser pen
    # lies below the spotlight's dark).
    SAMPLES = ((100, 100), (920, 540), (1000, 540), (480, 270))

    def test_a_screen_locker_stays_over_the_overlays_and_gets_the_pointer(self):
        for manager, with_compositor in self.DESKTOPS:
            name = (manager or "plain-x") + ("-composited" if with_compositor else "")
            with self.subTest(desktop=name), desktop(manager, with_compositor):
                show = OtherWindow()
                try:
                    self.locked_over_the_tools(name)
                finally:
                    self.close_tools()
                    show.close()

    @staticmethod
    def tools_up(screen, seen):
        seen.update(corner=screen.at(100, 100), ink=screen.at(920, 540))
        return is_dark(seen["corner"]) and is_green(seen["ink"])

    def locked_over_the_tools(self, name):
        # The ink across the middle, the spotlight over it (the ink shows in its spot), the laser pen.
        # Every overlay shows without a compositing manager: the locker must get the pointer that
        # the spotlight then holds.
        self.start_annotation()
        self.stroke(540)
        self.phone.send_json({"act": 10, "cmd": 10})
        self.phone.send_json({"act": 10, "cmd": 0, "cursor": 1})
        self.phone.send_bytes(bytes([0xC1]) + (0x4000).to_bytes(2, "big") + (0x4000).to_bytes(2, "big") + b"\0\0")
        self.screen_shows(f"{name}-tools", self.tools_up)
        locker = Locker()
        try:
            self.assertEqual(locker.line("KEYBOARD "), "KEYBOARD yes")
            # The overlays leave the screen, and with it the pointer that the spotlight holds
            # without a compositing manager: the locker gets it too.
            self.assertEqual(locker.line("POINTER "), "POINTER yes", f"{name}: the locker got no pointer")
            locked = lambda screen, seen: seen.update(at={p: screen.at(*p) for p in self.SAMPLES}) or all(
                near(colour, LOCKER) for colour in seen["at"].values())
            self.screen_shows(f"{name}-locked", locked)
            # The phone goes on: a stroke, the laser pen moving, another tool opened.
            self.stroke(500)
            for x in (0x3800, 0x3C00):
                self.phone.send_bytes(bytes([0xC1]) + x.to_bytes(2, "big") + (0x4000).to_bytes(2, "big") + b"\0\0")
            zooms = zoom_count()
            self.phone.send_json({"act": 10, "cmd": 20, "ratio": 2.0})
            self.assertTrue(wait_until(lambda: zoom_count() > zooms), "the zoom did not start")
            self.screen_shows(f"{name}-still-locked", locked)
            self.assertEqual(locker.raises(), 0, f"{name}: a window came up over the locker: {locker.covers}")
        finally:
            locker.close()
        self.phone.send_json({"act": 10, "cmd": 22})
        # Unlocked, the tools are back as they were.
        self.screen_shows(f"{name}-unlocked", self.tools_up)


class LateLockerTest(Lesson):
    """A screen locker that puts its window up first and takes the keyboard only later, as some do,
    over the spotlight and over the pen: each time the tools leave the screen, and the locker gets
    the pointer the spotlight held within half a second of taking the keyboard."""

    DESKTOPS = (("openbox", False), ("xfwm4", False))
    TIMES = 10  # for each tool, shared among the desktops
    SAMPLES = ((100, 100), (920, 540), (1000, 540), (1800, 1000))

    def test_the_tools_leave_the_screen_soon_after_a_locker_takes_the_keyboard(self):
        tools = (("spotlight", self.open_spotlight, self.spotlight_over_the_locker),
                 ("pen", self.open_pen, self.ink_over_the_locker))
        for d, (manager, with_compositor) in enumerate(self.DESKTOPS):
            with self.subTest(desktop=manager), Desktop(manager, with_compositor):
                show = OtherWindow()
                try:
                    for tool, open_tool, over_the_locker in tools:
                        open_tool()
                        for n in range(d, self.TIMES, len(self.DESKTOPS)):
                            self.locked_late(f"{manager}-{tool}-{n}", over_the_locker)
                        self.close_tools()
                finally:
                    self.close_tools()
                    show.close()

    def open_spotlight(self):
        self.phone.send_json({"act": 10, "cmd": 10})

    def open_pen(self):
        self.start_annotation()
        self.stroke(540)

    @staticmethod
    def spotlight_over_the_locker(screen, seen):
        seen.update(corner=screen.at(100, 100), spot=screen.at(960, 540))
        return is_dark(seen["corner"]) and near(seen["spot"], LOCKER)

    @staticmethod
    def ink_over_the_locker(screen, seen):
        seen.update(ink=screen.at(920, 540), corner=screen.at(100, 100))
        return is_green(seen["ink"]) and near(seen["corner"], LOCKER)

    def locked_late(self, name, over_the_locker):
        locker = Locker(options=("--late", "--pointer-within", "0.5"))
        try:
            # Up, it holds nothing yet: the tools come over it as over any window.
            self.screen_shows(f"{name}-tools-over-the-locker", over_the_locker)
            self.assertEqual(locker.lock(), (True, True), f"{name}: the locker got no pointer within 0.5 s")
            self.screen_shows(f"{name}-locked", lambda screen, seen: seen.update(
                at={p: screen.at(*p) for p in self.SAMPLES}) or all(near(c, LOCKER) for c in seen["at"].values()))
        finally:
            locker.close()


class KeptOnTopTest(Lesson):
    def test_a_window_that_keeps_itself_on_top_is_left_there_after_a_few_raises(self):
        # A plain X server, where every window that maps comes on top: another program's notice
        # over the middle of the screen that raises itself whenever a window comes above it.
        self.start_annotation()
        self.stroke(540)
        self.screen_shows("ink-before-the-notice", self.ink_along(540))
        notice = Locker("800x400+560+340")
        try:
            self.assertTrue(wait_until(lambda: "keeps itself on top" in HOST.log_tail(20000), 30),
                            "the overlays never left the notice on top")
            raises = notice.raises()
            self.assertLessEqual(raises, 3, "the overlays fought the notice")
            # New overlays come and go meanwhile: each comes up over the notice once, as any new
            # window does, and the notice raises itself over it, no more.
            for cursor in (1, 2):
                self.phone.send_json({"act": 10, "cmd": 0, "cursor": cursor})
                self.phone.send_json({"act": 10, "cmd": 2})
            self.stroke(800)
            self.screen_shows("notice-on-top", lambda screen, seen: seen.update(middle=screen.at(960, 540))
                              or (near(seen["middle"], LOCKER) and is_green(screen.at(440, 540))
                                  and self.ink_along(800)(screen, seen)))
            self.assertLessEqual(notice.raises(), raises + 2, "the overlays fought the notice")
        finally:
            notice.close()
        self.screen_shows("ink-after-the-notice", self.ink_along(540))


class AlwaysOnTopTest(Lesson):
    def test_a_window_kept_always_on_top_that_raises_itself_stays_over_the_spotlight(self):
        # A window the window manager keeps always on top, which raises itself every 50 ms besides:
        # no raise of a managed window gets past the overlays, which leave it above them.
        for manager in ("openbox", "xfwm4"):
            with self.subTest(desktop=manager), Desktop(manager, False):
                show = OtherWindow()
                toolbar = Locker("400x200+100+100", ("--above",))
                try:
                    middle = window_middle(toolbar.id)  # where the window manager put it
                    self.phone.send_json({"act": 10, "cmd": 10})
                    self.screen_shows(f"{manager}-always-on-top", lambda screen, seen: seen.update(
                        toolbar=screen.at(*middle), corner=screen.at(1800, 1000)) or (
                        near(seen["toolbar"], LOCKER) and is_dark(seen["corner"])))
                finally:
                    self.close_tools()
                    toolbar.close()
                    show.close()


class ToolSwitchingTest(Lesson):
    ROUNDS = 300
    # What comes and goes with the laser pen in every fifth round, in turn.
    MASK, ZOOM, ANNOTATION = range(3)

    def test_every_tool_switched_on_and_off_for_hundreds_of_rounds(self):
        # The tools' windows and X connections come and go on the phone's worker, the GUI thread
        # and their own threads at once, as when a teacher switches tools: the spotlight closes on
        # the GUI thread while the laser pen opens on the worker, and the other way round; every
        # fifth round the mask, the zoom or the annotation comes and goes too. Under a window
        # manager, as in a classroom: without one the program crashed far less often before its
        # connections took turns.
        with Desktop("openbox", False):
            for round_ in range(self.ROUNDS):
                self.switch(round_, None if round_ % 5 else round_ // 5 % 3)
                self.assertIsNone(HOST.process.poll(), f"the program ended in round {round_}")
        # The tools still show: the spot's grey frame and the ink over it.
        self.phone.send_json({"act": 10, "cmd": 10})
        self.start_annotation()
        self.stroke(300)
        self.screen_shows("after-switching", lambda screen, seen: self.ink_along(300)(screen, seen)
                          and near(screen.at(780, 539), (0xA0, 0xA0, 0xA0), 4))
        # What the switching brings on the X server is expected (a window gone between a tool's
        # requests): none of it reaches the log.
        errors = [line for line in HOST.log_tail(1 << 30).splitlines() if "X error" in line]
        self.assertEqual(errors[:10], [], f"{len(errors)} X error lines")

    def switch(self, round_, other):
        self.phone.send_json({"act": 10, "cmd": 11})
        self.phone.send_json({"act": 10, "cmd": 0, "cursor": 1 + round_ % 3})
        self.phone.send_bytes(bytes([0xC1]) + (0x4000 + round_).to_bytes(2, "big") + b"\x40\x00\0\0")
        if other == self.MASK:
            self.phone.send_json({"act": 10, "cmd": 23, "status": False})
        elif other == self.ZOOM:
            self.phone.send_json({"act": 10, "cmd": 20, "ratio": 2.0})
        time.sleep(0.03)  # a teacher's pace
        self.phone.send_json({"act": 10, "cmd": 10})
        self.phone.send_json({"act": 10, "cmd": 2})
        if other == self.MASK:
            self.phone.send_json({"act": 10, "cmd": 23, "status": True})
        elif other == self.ZOOM:
            self.phone.send_json({"act": 10, "cmd": 22})
        elif other == self.ANNOTATION:
            self.start_annotation()
            self.close_annotation()
        time.sleep(0.03)


def keep_host(host):
    global HOST
    HOST = host


def main():
    global NET, HOME, DISPLAY
    prepared = presenter_host.prepare(TOOLS, "overlays-")
    if prepared is None:
        return 77
    host, rest, HOME = prepared
    try:
        with netns.NamespacePair(tag="ov") as net:
            NET = net
            server, DISPLAY = xvfb_server.start_xvfb(f"{WIDTH}x{HEIGHT}", prefix=net.pc_command([]))
            try:
                os.environ["DISPLAY"] = DISPLAY
                return presenter_host.run_tests_from_phone_side(net, host, HOME, rest, keep_host)
            finally:
                # Ended, not killed: a killed server leaves its socket and lock files in /tmp.
                xvfb_server.stop(server)
    finally:
        if os.environ.get("CORVANE_KEEP_SCREENSHOTS"):
            print(f"screenshots kept in {HOME}")
        else:
            shutil.rmtree(HOME, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
