#!/usr/bin/python3
"""The camera library's video window, display settings and graph-event messages through ctypes.

Usage: test_camera_display.py <case>. The library comes from CORVANE_CAMERA_LIBRARY; the simulated
camera streams colour bars at 10 frames a second. The X11 cases run a private Xvfb, make the owner
and message windows themselves and read the screen back with ImageMagick's `import`; with
CAMERA_SCREENSHOTS set to a folder, each screenshot they judged is also kept there as PNG.
"""

import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile

from test_camera_capture import (WAIT_SECONDS, FrameCaptureSettings, Frames, RecordSettings, ResolutionRecord,
                                 VideoDataFilter, capture_library, media_event, register, stamp)
from test_camera_sim import check, equal
from test_camera_still import StillPhotoSettings, settings_for

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "support"))

import waiting  # noqa: E402
import xvfb_server  # noqa: E402

# The simulated camera's colour bars, left to right, as red, green, blue.
BARS = [(255, 255, 255), (255, 255, 0), (0, 255, 255), (0, 255, 0), (255, 0, 255), (255, 0, 0), (0, 0, 255),
        (0, 0, 0)]
OWNER_COLOUR = (0x20, 0x40, 0x60)
GRAPH_EVENT_MESSAGE = 0x0801
NOT_A_WINDOW = 0x3FFFFFF


class DisplaySettings(ctypes.Structure):
    _fields_ = [("ownerWindow", ctypes.c_uint32), ("messageWindow", ctypes.c_uint32), ("left", ctypes.c_int32),
                ("top", ctypes.c_int32), ("width", ctypes.c_int32), ("height", ctypes.c_int32),
                ("display", ctypes.c_uint16), ("mode", ctypes.c_uint16)]


class OpenParams(ctypes.Structure):
    _fields_ = [("still", StillPhotoSettings), ("record", RecordSettings), ("display", DisplaySettings),
                ("frameCapture", FrameCaptureSettings), ("filters", VideoDataFilter * 16),
                ("filterCount", ctypes.c_uint32)]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


class InputEvent(ctypes.Structure):
    """The start that key, button and motion events share; `detail` is the key code or the button."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("root", ctypes.c_ulong),
                ("subwindow", ctypes.c_ulong), ("time", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("x_root", ctypes.c_int), ("y_root", ctypes.c_int), ("state", ctypes.c_uint),
                ("detail", ctypes.c_uint)]


CLIENT_MESSAGE = 33
KEY_PRESS, KEY_RELEASE, BUTTON_PRESS, BUTTON_RELEASE, MOTION_NOTIFY = 2, 3, 4, 5, 6


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", ClientMessage), ("xinput", InputEvent),
                ("pad", ctypes.c_long * 24)]


class X11:
    """The test's own connection to the display: owner and message windows, their events."""

    def __init__(self, name):
        x = ctypes.CDLL("libX11.so.6")
        for function, result, arguments in (
                ("XOpenDisplay", ctypes.c_void_p, [ctypes.c_char_p]),
                ("XDefaultRootWindow", ctypes.c_ulong, [ctypes.c_void_p]),
                ("XCreateSimpleWindow", ctypes.c_ulong, [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                                         ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                                         ctypes.c_ulong]),
                ("XMapWindow", ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong]),
                ("XDestroyWindow", ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong]),
                ("XSync", ctypes.c_int, [ctypes.c_void_p, ctypes.c_int]),
                ("XPending", ctypes.c_int, [ctypes.c_void_p]),
                ("XNextEvent", ctypes.c_int, [ctypes.c_void_p, ctypes.POINTER(XEvent)]),
                ("XGetAtomName", ctypes.c_void_p, [ctypes.c_void_p, ctypes.c_ulong]),
                ("XFree", ctypes.c_int, [ctypes.c_void_p]),
                ("XCloseDisplay", ctypes.c_int, [ctypes.c_void_p])):
            getattr(x, function).restype = result
            getattr(x, function).argtypes = arguments
        self.x = x
        self.display = x.XOpenDisplay(name.encode())
        check(self.display, "the test reaches its display")

    def window(self, left, top, width, height, colour=OWNER_COLOUR, mapped=True):
        pixel = colour[0] << 16 | colour[1] << 8 | colour[2]
        window = self.x.XCreateSimpleWindow(self.display, self.x.XDefaultRootWindow(self.display), left, top, width,
                                            height, 0, 0, pixel)
        if mapped:
            self.x.XMapWindow(self.display, window)
        self.x.XSync(self.display, 0)
        return window

    def destroy(self, window):
        self.x.XDestroyWindow(self.display, window)
        self.x.XSync(self.display, 0)

    def messages(self):
        """The client messages that arrived: (window, type name, format, first three data words)."""
        found = []
        event = XEvent()
        while self.x.XPending(self.display) > 0:
            self.x.XNextEvent(self.display, ctypes.byref(event))
            if event.type == CLIENT_MESSAGE:
                message = event.xclient
                name = self.x.XGetAtomName(self.display, message.message_type)
                found.append((message.window, ctypes.string_at(name).decode(), message.format,
                              tuple(message.data[:3])))
                self.x.XFree(name)
        return found

    def inputs(self):
        """The key, button and motion events that arrived, sent on by another client: (type, window, x, y,
        key code or button)."""
        found = []
        event = XEvent()
        while self.x.XPending(self.display) > 0:
            self.x.XNextEvent(self.display, ctypes.byref(event))
            if KEY_PRESS <= event.type <= MOTION_NOTIFY and event.xinput.send_event:
                given = event.xinput
                found.append((given.type, given.window, given.x, given.y,
                              0 if given.type == MOTION_NOTIFY else given.detail))
        return found

    def fake(self, x, y, button, key):
        """The pointer to (x, y) on the screen, a click of `button` and a stroke of the key `key` (a
        key code), through the XTEST extension."""
        test = ctypes.CDLL("libXtst.so.6")
        test.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                              ctypes.c_ulong]
        test.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        test.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        test.XTestFakeMotionEvent(self.display, 0, x, y, 0)
        for pressed in (1, 0):
            test.XTestFakeButtonEvent(self.display, button, pressed, 0)
        for pressed in (1, 0):
            test.XTestFakeKeyEvent(self.display, key, pressed, 0)
        self.x.XSync(self.display, 0)

    def close(self):
        self.x.XCloseDisplay(self.display)


class Screen:
    """One screenshot of the root window."""

    count = 0

    def __init__(self, display):
        shot = subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8", "ppm:-"],
                              capture_output=True, check=True, timeout=60).stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", shot)
        self.width, self.height = int(header.group(1)), int(header.group(2))
        check(header.group(3) == b"255", "a screenshot of 8-bit samples")
        self.pixels = shot[header.end():]
        self.shot = shot

    def at(self, x, y):
        offset = (y * self.width + x) * 3
        return tuple(self.pixels[offset:offset + 3])

    def keep(self, name):
        folder = os.environ.get("CAMERA_SCREENSHOTS")
        if folder:
            Screen.count += 1
            path = os.path.join(folder, "%02d-%s.png" % (Screen.count, name))
            subprocess.run(["convert", "ppm:-", path], input=self.shot, check=True, timeout=60)


def near(colour, expected, tolerance=48):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def bar_at(video_x, video_width=1920):
    return BARS[video_x * 8 // video_width]


def shows(display, name, expected):
    """Waits until the screen shows every (x, y) -> colour of `expected`; the last screenshot kept."""
    last = {}

    def look():
        screen = Screen(display)
        last["screen"] = screen
        return all(near(screen.at(x, y), colour) for (x, y), colour in expected.items())

    seen = waiting.wait_until(look, WAIT_SECONDS, step=0.2)
    last["screen"].keep(name)
    if not seen:
        wrong = {spot: last["screen"].at(*spot) for spot, colour in expected.items()
                 if not near(last["screen"].at(*spot), colour)}
        raise AssertionError("%s: the screen shows %r instead" % (name, wrong))


def display_library(**extra):
    lib = capture_library(**extra)
    dev = ctypes.POINTER(type(lib.list()[0]))
    for name, result, arguments in (
            ("RQTCam_SetDispParam", ctypes.c_int, [dev, ctypes.POINTER(DisplaySettings)]),
            ("RQTCam_VideoWinMove", ctypes.c_int, [dev, ctypes.c_uint16, ctypes.c_int32]),
            ("RQTCam_GetVideoWinOffset", ctypes.c_int, [dev, ctypes.POINTER(ctypes.c_int32),
                                                        ctypes.POINTER(ctypes.c_int32)])):
        function = getattr(lib.lib, name)
        function.restype = result
        function.argtypes = arguments
    return lib


def set_display(lib, device, settings):
    return lib.RQTCam_SetDispParam(ctypes.byref(device), ctypes.byref(settings) if settings is not None else None)


def offset(lib, device):
    x, y = ctypes.c_int32(7), ctypes.c_int32(7)
    result = lib.RQTCam_GetVideoWinOffset(ctypes.byref(device), ctypes.byref(x), ctypes.byref(y))
    return result, x.value, y.value


def control(lib, device, command):
    return lib.RQTCam_CaptureControl(ctypes.byref(device), command)


class PrivateDisplay:
    """A private Xvfb that the library's DISPLAY names, and the test's connection to it."""

    def __init__(self, size):
        self.server, self.name = xvfb_server.start_xvfb(size)
        os.environ["DISPLAY"] = self.name
        self.x = X11(self.name)

    def __enter__(self):
        return self

    def __exit__(self, *failure):
        self.x.close()
        xvfb_server.stop(self.server)


def display_settings():
    lib = display_library()
    device = lib.open_first()
    unopened = type(device)()
    equal(set_display(lib, unopened, DisplaySettings(1, 0, 0, 0, 0, 0, 1, 0)), 0, "a camera that is not open")
    equal(lib.error(), 0x8001, "has no capture state")
    equal(set_display(lib, device, None), 0, "no settings")
    equal(lib.error(), 0x5001, "are a bad argument")
    cases = [("owner 0, display on", DisplaySettings(0, 0, 0, 0, 0, 0, 1, 0), 0, 0x4001),
             ("display 2", DisplaySettings(5, 0, 0, 0, 0, 0, 2, 0), 0, 0x4001),
             ("mode 4", DisplaySettings(5, 0, 0, 0, 0, 0, 1, 4), 0, 0x4001),
             ("owner 0, display off: off it goes", DisplaySettings(0, 0, 0, 0, 0, 0, 0, 0), 1, 0x4001),
             ("mode 3 with its rectangle", DisplaySettings(5, 9, 1, 2, 3, 4, 1, 3), 1, 0x5001)]
    for name, settings, result, error in cases:
        lib.RQTCam_GetResolutionList(ctypes.byref(device), None, 0, 0)  # leaves 0x5001 standing
        equal(set_display(lib, device, settings), result, name)
        equal(lib.error(), error, "the last error after " + name)
    equal(lib.RQTCam_VideoWinMove(ctypes.byref(device), 4, 10), 0, "direction 4")
    equal(lib.error(), 0x5001, "is a bad argument")
    equal(lib.RQTCam_VideoWinMove(ctypes.byref(unopened), 0, 10), 0, "moving in a camera that is not open")
    equal(lib.error(), 0x8001, "finds no capture state")
    equal(lib.RQTCam_VideoWinMove(ctypes.byref(device), 0, 10), 0, "moving while idle")
    equal(lib.error(), 0x8002, "is refused")
    equal(offset(lib, device), (0, 0, 0), "the offset while idle: zero")
    equal(lib.error(), 0x8002, "and refused")
    equal(lib.RQTCam_GetVideoWinOffset(ctypes.byref(device), None, None), 0, "no place for the offset")
    equal(lib.error(), 0x5001, "is a bad argument")

    # With DISPLAY naming no display there is no video window to show the preview in.
    os.environ.pop("DISPLAY", None)
    equal(set_display(lib, device, DisplaySettings(5, 0, 0, 0, 0, 0, 1, 2)), 1, "display on")
    equal(control(lib, device, 1), 0, "the preview without an X display")
    equal(lib.error(), 0x6084, "has no video window")
    equal(media_event(lib, device)[0], 0, "and is stopped again")
    equal(lib.error(), 0x8006, "so no events are asked for")
    equal(set_display(lib, device, DisplaySettings(5, 0, 0, 0, 0, 0, 0, 2)), 1, "display off")
    frames = Frames()
    register(lib, device, frames)
    equal(control(lib, device, 1), 1, "the preview starts without a window")
    frames.wait_for(1)
    equal(offset(lib, device), (1, 0, 0), "the offset of a preview without a window")
    equal(lib.RQTCam_VideoWinMove(ctypes.byref(device), 0, 10), 0, "moving nothing")
    equal(set_display(lib, device, None), 0, "no settings while previewing")
    count = len(frames.numbers)
    frames.wait_for(count + 2)
    equal(control(lib, device, 5), 1, "hide")
    equal(set_display(lib, device, DisplaySettings(5, 0, 0, 0, 0, 0, 0, 2)), 0, "settings while hidden")
    equal(lib.error(), 0x8000, "are refused")
    equal(control(lib, device, 4), 1, "stop")


def open_params():
    lib = display_library()
    device = lib.list()[0]
    folder = os.path.dirname(os.environ["CORVANE_CAMERA_SIM"])
    frames = Frames()
    params = OpenParams()
    params.still = settings_for(folder)
    params.record = RecordSettings(0, 0, 0, folder.encode())
    params.frameCapture = FrameCaptureSettings(0, 0)
    params.filters[0] = VideoDataFilter(frames.callback, 1)
    params.filterCount = 1
    params.display = DisplaySettings(0, 0, 0, 0, 0, 0, 1, 0)
    equal(lib.RQTCam_OpenDevice(ctypes.byref(device), ctypes.byref(params)), 0, "display on without an owner")
    equal(lib.error(), 0x4001, "fails the open")
    params.display = DisplaySettings(0, 0, 0, 0, 0, 0, 0, 0)
    equal(lib.RQTCam_OpenDevice(ctypes.byref(device), ctypes.byref(params)), 1, "no display at all opens")
    equal(lib.error(), 0, "the frame capture settings clear the last error")
    equal(control(lib, device, 1), 1, "the preview starts")
    frames.wait_for(2)
    equal(frames.numbers[:2], [1, 2], "the filter of the open parameters sees the frames")
    equal(control(lib, device, 4), 1, "stop")


def preview_in(owner, mode):
    """The library, and its camera previewing 1920x1080 in `owner` in display mode `mode`."""
    lib = display_library()
    device = lib.open_first()
    equal(lib.RQTCam_SetResolution(ctypes.byref(device), ResolutionRecord(1920, 1080, 24, 1), 0), 1, "1920x1080")
    equal(set_display(lib, device, DisplaySettings(owner, 0, 0, 0, 0, 0, 1, mode)), 1, "display mode %d" % mode)
    equal(control(lib, device, 1), 1, "the preview starts in the owner window")
    return lib, device


def actual_size_moves():
    with PrivateDisplay("1600x1000") as screen:
        lib, device = preview_in(screen.x.window(100, 50, 1280, 720), 2)
        equal(offset(lib, device), (1, -320, -180), "the video centred")

        def video_at(shift):
            # Owner columns 40 ... 1240 on one row below the stamp band: the bars moved by `shift`.
            return {(100 + x, 50 + 360): bar_at(x + shift) for x in (40, 300, 600, 900, 1240)}

        shows(screen.name, "centred", video_at(320))
        cases = [("right by 500", 0, 500, (-0, -180), 0), ("left by 1000", 1, 1000, (-640, -180), 640),
                 ("down by 100", 2, 100, (-640, -80), 640), ("up by 1000", 3, 1000, (-640, -360), 640)]
        for name, direction, pixels, (x, y), shift in cases:
            equal(lib.RQTCam_VideoWinMove(ctypes.byref(device), direction, pixels), 1, name)
            equal(offset(lib, device), (1, x, y), "the offset after " + name)
            shows(screen.name, name, video_at(shift))
        for direction, edge in ((0, 0), (1, -640)):
            equal(lib.RQTCam_VideoWinMove(ctypes.byref(device), direction, 2 ** 31 - 1), 1, "the longest move")
            equal(offset(lib, device)[1], edge, "stops at the edge")

        equal(control(lib, device, 5), 1, "hide")
        shows(screen.name, "hidden", {(100 + 640, 50 + 360): OWNER_COLOUR})
        equal(offset(lib, device), (0, 0, 0), "no offset while hidden")
        equal(control(lib, device, 1), 1, "shown again by a start")
        shows(screen.name, "shown", {(100 + 600, 50 + 360): bar_at(600 + 640)})
        equal(control(lib, device, 4), 1, "stop")
        shows(screen.name, "stopped", {(100 + 640, 50 + 360): OWNER_COLOUR})
        lib.RQTCam_CloseDevice(ctypes.byref(device))


def fit_with_bars():
    with PrivateDisplay("1000x900") as screen:
        owner = screen.x.window(0, 0, 800, 800)
        lib, device = preview_in(owner, 0)
        # 1920x1080 in 800x800: 800x450 from row 175 on, the owner's colour above and below.
        shows(screen.name, "fit", {(400, 100): OWNER_COLOUR, (400, 700): OWNER_COLOUR, (50, 400): bar_at(120),
                                   (450, 400): bar_at(1080), (750, 600): bar_at(1800)})
        equal(offset(lib, device), (1, 0, 0), "no offset outside mode 2")
        equal(lib.RQTCam_VideoWinMove(ctypes.byref(device), 0, 10), 0, "nor a move")
        equal(set_display(lib, device, DisplaySettings(owner, 0, 0, 0, 0, 0, 1, 1)), 1, "stretch while previewing")
        shows(screen.name, "stretched", {(450, 100): bar_at(1080), (450, 700): bar_at(1080), (20, 400): bar_at(48)})
        equal(set_display(lib, device, DisplaySettings(owner, 0, 100, 200, 200, 100, 1, 3)), 1, "a rectangle")
        shows(screen.name, "rectangle", {(160, 250): bar_at(576), (400, 400): OWNER_COLOUR,
                                         (120, 150): OWNER_COLOUR})
        equal(set_display(lib, device, DisplaySettings(0, 0, 0, 0, 0, 0, 1, 0)), 0, "refused settings")
        equal(lib.error(), 0x4001, "while previewing")
        shows(screen.name, "refused", {(160, 250): OWNER_COLOUR})
        frames = Frames(width=1920, height=1080)
        register(lib, device, frames)
        frames.wait_for(1)
        equal(set_display(lib, device, DisplaySettings(owner, 0, 0, 0, 0, 0, 1, 1)), 1, "stretch again")
        shows(screen.name, "stretched again", {(450, 100): bar_at(1080)})
        equal(lib.RQTCam_CloseDevice(ctypes.byref(device)), 1, "closing the camera while it shows")
        shows(screen.name, "closed", {(450, 100): OWNER_COLOUR})


def owners_and_events():
    with PrivateDisplay("800x600") as screen:
        lib = display_library()
        device = lib.open_first()
        equal(set_display(lib, device, DisplaySettings(NOT_A_WINDOW, 0, 0, 0, 0, 0, 1, 2)), 1, "an owner id")
        equal(control(lib, device, 1), 0, "that names no window")
        equal(lib.error(), 0x6080, "fails the preview")

        owner = screen.x.window(0, 0, 640, 480)
        equal(set_display(lib, device, DisplaySettings(owner, 0, 0, 0, 0, 0, 1, 2)), 1, "a real owner")
        equal(control(lib, device, 1), 1, "the preview shows in it")
        screen.x.destroy(owner)
        equal(lib.RQTCam_VideoWinMove(ctypes.byref(device), 0, 10), 0, "the owner gone, moving")
        equal(lib.error(), 0x9002, "fails")
        equal(control(lib, device, 4), 1, "the stop returns")

        listener = screen.x.window(0, 0, 10, 10, mapped=False)
        equal(set_display(lib, device, DisplaySettings(listener, listener, 0, 0, 0, 0, 0, 0)), 1, "a message window")
        frames = Frames()
        register(lib, device, frames)
        equal(control(lib, device, 1), 1, "the preview starts")
        frames.wait_for(1)
        equal(screen.x.messages(), [], "no message before an event")
        check(lib.control({"op": "unplug", "device": 0}) is not None, "unplugged")
        messages = waiting.wait_until(screen.x.messages, WAIT_SECONDS)
        equal(messages, [(listener, "RQTCAM_WINDOW_MESSAGE", 32, (GRAPH_EVENT_MESSAGE, 0, 0))],
              "the message window hears of the event")
        equal(media_event(lib, device), (1, 0x1F, 0, 0), "which is the device-lost event")
        equal(control(lib, device, 4), 1, "stop")
        lib.RQTCam_CloseDevice(ctypes.byref(device))


def recording_shows():
    with PrivateDisplay("1000x600") as screen:
        owner = screen.x.window(0, 0, 800, 450)
        lib = display_library()
        device = lib.open_first()
        folder = tempfile.mkdtemp(prefix="录像")
        equal(lib.RQTCam_SetResolution(ctypes.byref(device), ResolutionRecord(1920, 1080, 24, 1), 1), 1,
              "the record format: 1920x1080")
        equal(set_display(lib, device, DisplaySettings(owner, 0, 0, 0, 0, 0, 1, 1)), 1, "stretched in the owner")
        stretched = {(x, 300): bar_at(x * 1920 // 800) for x in (50, 250, 450, 750)}
        # (what, preview while recording, what the owner shows while recording)
        owner_only = {(x, 300): OWNER_COLOUR for x in (50, 750)}
        cases = [("with its preview", 1, stretched), ("without a preview", 0, owner_only)]
        recorded = Frames(width=0, height=0)
        register(lib, device, recorded, flags=2)
        for what, preview, expected in cases:
            path = os.path.join(folder, "第%d节.avi" % preview)
            settings = RecordSettings(0, preview, 0, path.encode(), b"")
            equal(lib.RQTCam_SetRecordParam(ctypes.byref(device), ctypes.byref(settings)), 1, "settings " + what)
            equal(control(lib, device, 2), 1, "a recording %s starts (last error 0x%04X)" % (what, lib.error()))
            recorded.wait_for(len(recorded.numbers) + 3)
            shows(screen.name, "recording " + what, expected)
            equal(control(lib, device, 4), 1, "the recording %s stops" % what)
            shows(screen.name, "stopped " + what, owner_only)
            check(os.path.getsize(path) > 0, "the recording %s is written" % what)

        path = os.path.join(folder, "不显示.avi")
        settings = RecordSettings(0, 1, 0, path.encode(), b"")
        equal(lib.RQTCam_SetRecordParam(ctypes.byref(device), ctypes.byref(settings)), 1, "settings")
        equal(set_display(lib, device, DisplaySettings(NOT_A_WINDOW, 0, 0, 0, 0, 0, 1, 1)), 1, "an owner id")
        equal(control(lib, device, 2), 0, "a recording with its preview in no window")
        equal(lib.error(), 0x6080, "fails")
        equal(media_event(lib, device)[0], 0, "the camera is idle again")
        check(not os.path.exists(path), "no file is left")
        lib.RQTCam_CloseDevice(ctypes.byref(device))
        shutil.rmtree(folder)


def input_to_message_window():
    with PrivateDisplay("800x600") as screen:
        owner = screen.x.window(100, 50, 640, 360)
        listener = screen.x.window(0, 0, 10, 10, mapped=False)
        lib = display_library()
        device = lib.open_first()
        equal(lib.RQTCam_SetResolution(ctypes.byref(device), ResolutionRecord(1920, 1080, 24, 1), 0), 1, "1920x1080")
        # The video in the owner's rectangle from (40, 30), 320x180: at (140, 80) on the screen.
        equal(set_display(lib, device, DisplaySettings(owner, 0, 40, 30, 320, 180, 1, 3)), 1, "no message window")
        equal(control(lib, device, 1), 1, "the preview starts")
        shows(screen.name, "a rectangle", {(140 + 100, 80 + 90): bar_at(100 * 1920 // 320)})
        key = 38
        # (what, the message window, the pointer in the video window, button, what the listener hears)
        cases = [("no message window", 0, (10, 20), 3, []),
                 ("a message window", listener, (100, 50), 1,
                  [(MOTION_NOTIFY, listener, 100, 50, 0), (BUTTON_PRESS, listener, 100, 50, 1),
                   (BUTTON_RELEASE, listener, 100, 50, 1), (KEY_PRESS, listener, 100, 50, key),
                   (KEY_RELEASE, listener, 100, 50, key)])]
        heard = []
        for what, message_window, (x, y), button, expected in cases:
            settings = DisplaySettings(owner, message_window, 40, 30, 320, 180, 1, 3)
            equal(set_display(lib, device, settings), 1, what + " while previewing")
            screen.x.fake(140 + x, 80 + y, button, key)
            if expected:
                check(waiting.wait_until(lambda: heard.extend(screen.x.inputs()) or len(heard) >= len(expected),
                                         WAIT_SECONDS), "the listener hears the input: %r" % heard)
        equal(heard, expected, "the message window hears the video window's input, in its coordinates, and only"
              " once it is set")
        equal(control(lib, device, 4), 1, "stop")
        lib.RQTCam_CloseDevice(ctypes.byref(device))


CASES = {f.__name__: f for f in (display_settings, open_params, actual_size_moves, fit_with_bars,
                                  owners_and_events, recording_shows, input_to_message_window)}

if __name__ == "__main__":
    CASES[sys.argv[1]]()
