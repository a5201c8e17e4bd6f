#!/usr/bin/python3
"""Another program's window on the test's X display, through Xlib (ctypes), as a slide show or a
splash screen stands on a classroom desktop.

Without --geometry it asks the window manager for a full-screen window and the focus, as a presentation
program's show does (_NET_WM_STATE_FULLSCREEN before the map, then _NET_ACTIVE_WINDOW); without
one the window covers the screen anyway. --geometry WxH+X+Y makes a plain window of that place
instead, mapped on top. The window is one colour (--colour RRGGBB); --mark SIZE:RRGGBB puts a
square of another colour in its middle. Prints "WINDOW <id>" once the
X server shows it, "CLICK <x> <y>" for each press of a pointer button on it, then runs until its
input closes; the line "raise" raises it again and asks for the focus. Ends with the process that
started it."""

import argparse
import ctypes
import os
import select
import sys
import time

import lifeline

X = ctypes.cdll.LoadLibrary("libX11.so.6")
X.XOpenDisplay.restype = ctypes.c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XDefaultRootWindow.restype = ctypes.c_ulong
X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X.XDefaultScreen.argtypes = [ctypes.c_void_p]
X.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
X.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
X.XCreateSimpleWindow.restype = ctypes.c_ulong
X.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
X.XInternAtom.restype = ctypes.c_ulong
X.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
X.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                              ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
X.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
X.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
X.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
X.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
X.XRaiseWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
X.XPending.argtypes = [ctypes.c_void_p]
X.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
X.XFlush.argtypes = [ctypes.c_void_p]
X.XConnectionNumber.argtypes = [ctypes.c_void_p]
X.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]

XA_ATOM, XA_CARDINAL = 4, 6
PROP_MODE_REPLACE = 0
STRUCTURE_NOTIFY, EXPOSURE, BUTTON_PRESS_MASK = 1 << 17, 1 << 15, 1 << 2
SUBSTRUCTURE_REDIRECT, SUBSTRUCTURE_NOTIFY = 1 << 20, 1 << 19
BUTTON_PRESS, MAP_NOTIFY, EXPOSE, CLIENT_MESSAGE = 4, 19, 12, 33


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class ButtonEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("root", ctypes.c_ulong),
                ("subwindow", ctypes.c_ulong), ("time", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("x_root", ctypes.c_int), ("y_root", ctypes.c_int), ("state", ctypes.c_uint),
                ("button", ctypes.c_uint), ("same_screen", ctypes.c_int)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", ClientMessage), ("button", ButtonEvent),
                ("pad", ctypes.c_long * 24)]


def open_display(geometry):
    """A connection to the test's display, its root window and the window's place: the whole screen,
    or `geometry` (WxH+X+Y); ends the program without a display."""
    display = X.XOpenDisplay(None)
    if not display:
        sys.exit("no X display")
    screen = X.XDefaultScreen(display)
    width, height, left, top = X.XDisplayWidth(display, screen), X.XDisplayHeight(display, screen), 0, 0
    if geometry:
        size, left, top = geometry.split("+")
        width, height = (int(v) for v in size.split("x"))
        left, top = int(left), int(top)
    return display, X.XDefaultRootWindow(display), (left, top, width, height)


class ShowWindow:
    def __init__(self, colour, geometry, fullscreen, mark):
        self.d, self.root, (left, top, width, height) = open_display(geometry)
        self.w = X.XCreateSimpleWindow(self.d, self.root, left, top, width, height, 0, 0, int(colour, 16))
        X.XStoreName(self.d, self.w, b"Presenting: lesson" if fullscreen else b"notice")
        pid = ctypes.c_long(os.getpid())
        X.XChangeProperty(self.d, self.w, self.atom("_NET_WM_PID"), XA_CARDINAL, 32, PROP_MODE_REPLACE,
                          ctypes.byref(pid), 1)
        if fullscreen:
            state = ctypes.c_ulong(self.atom("_NET_WM_STATE_FULLSCREEN"))
            X.XChangeProperty(self.d, self.w, self.atom("_NET_WM_STATE"), XA_ATOM, 32, PROP_MODE_REPLACE,
                              ctypes.byref(state), 1)
        if mark:
            side, mark_colour = mark.split(":")
            side = int(side)
            square = X.XCreateSimpleWindow(self.d, self.w, (width - side) // 2, (height - side) // 2, side, side, 0, 0,
                                           int(mark_colour, 16))
            X.XMapWindow(self.d, square)
        X.XSelectInput(self.d, self.w, STRUCTURE_NOTIFY | EXPOSURE | BUTTON_PRESS_MASK)
        X.XMapRaised(self.d, self.w)
        X.XFlush(self.d)

    def atom(self, name):
        return X.XInternAtom(self.d, name.encode(), 0)

    def activate(self):
        message = Event()
        message.client.type = CLIENT_MESSAGE
        message.client.window = self.w
        message.client.message_type = self.atom("_NET_ACTIVE_WINDOW")
        message.client.format = 32
        message.client.data[0] = 1  # an application's request
        X.XSendEvent(self.d, self.root, 0, SUBSTRUCTURE_REDIRECT | SUBSTRUCTURE_NOTIFY, ctypes.byref(message))
        X.XFlush(self.d)

    def events(self):
        """Handles the events that wait; whether the window was mapped or exposed among them."""
        shown = False
        event = Event()
        while X.XPending(self.d) > 0:
            X.XNextEvent(self.d, ctypes.byref(event))
            shown = shown or event.type in (MAP_NOTIFY, EXPOSE)
            if event.type == BUTTON_PRESS:
                print(f"CLICK {event.button.x_root} {event.button.y_root}", flush=True)
        return shown


def serve(window, announce, answer, every=None, tick=None):
    """Handles the X events of `window` (its `d` and `events()`) and the lines of the standard input
    until that closes: `announce()` once the X server shows the window, `answer(line)` for each line,
    and `tick()` every `every` seconds when given."""
    announced = False
    connection = X.XConnectionNumber(window.d)
    next_tick = time.monotonic() + every if every else None
    while True:
        if window.events() and not announced:
            announced = True
            announce()
            continue
        if next_tick is not None and time.monotonic() >= next_tick:
            tick()
            next_tick += every
            continue
        wait = None if next_tick is None else max(0.0, next_tick - time.monotonic())
        ready, _, _ = select.select([connection, sys.stdin], [], [], wait)
        if sys.stdin in ready:
            line = sys.stdin.readline()
            if not line:
                return 0
            answer(line.strip())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--colour", default="f4f1e8")
    parser.add_argument("--geometry", help="WxH+X+Y: a plain window of that place, no full screen")
    parser.add_argument("--mark", help="SIZE:RRGGBB: a square of that side and colour in the middle")
    args = parser.parse_args()
    lifeline.end_with_starter()
    window = ShowWindow(args.colour, args.geometry, args.geometry is None, args.mark)

    def announce():
        if args.geometry is None:
            window.activate()
        print(f"WINDOW {window.w}", flush=True)

    def answer(line):
        if line == "raise":
            X.XRaiseWindow(window.d, window.w)
            window.activate()

    return serve(window, announce, answer)


if __name__ == "__main__":
    sys.exit(main())
