#!/usr/bin/python3
"""A screen locker on the test's X display, through Xlib (ctypes), as X11 lockers (slock, i3lock,
xscreensaver, xfce4-screensaver) lock a desktop: it takes the keyboard, puts up a window that no
window manager handles (override-redirect) over the whole screen, in one colour (--colour RRGGBB),
then takes the pointer (each grab tried for a second, as lockers try, since a menu may hold the
input just then; the pointer for --pointer-within seconds when given), and raises its window again
whenever another window comes up above it. With --late it puts its window up first and takes the
keyboard, then the pointer, only when its input says "lock", as some lockers do well after their
window showed; until then it raises nothing. With --no-grab and --geometry WxH+X+Y it is instead a plain window that keeps
itself on top (a notice, an on-screen keyboard of another program): it raises itself again the
same way, nothing more; with --above as well, a window the window manager handles, which asks it
to be kept always on top and raises itself every 50 ms besides.

Prints "WINDOW <id>" once the X server shows its window, then (not with --no-grab) "KEYBOARD yes|no"
and "POINTER yes|no" for its grabs, after "lock" with --late. Each line "raises" on its input is
answered "RAISES <n> <covers>": how often it had to raise itself again, and which window on the
screen lay above it each time (a window manager's own off the screen covers nothing). Runs until
its input closes; ends with the process that started it."""

import argparse
import ctypes
import sys
import time

import lifeline

from show_window import PROP_MODE_REPLACE, XA_ATOM, X, open_display, serve

X.XCreateWindow.restype = ctypes.c_ulong
X.XCreateWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_int, ctypes.c_uint, ctypes.c_void_p, ctypes.c_ulong,
                            ctypes.c_void_p]
X.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
X.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint, ctypes.c_int, ctypes.c_int,
                           ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
X.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                         ctypes.POINTER(ctypes.c_uint)]
X.XFree.argtypes = [ctypes.c_void_p]
X.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]

GRAB_SUCCESS, GRAB_MODE_ASYNC, CURRENT_TIME = 0, 1, 0
CW_BACK_PIXEL, CW_OVERRIDE_REDIRECT = 1 << 1, 1 << 9
STRUCTURE_NOTIFY, SUBSTRUCTURE_NOTIFY, EXPOSURE = 1 << 17, 1 << 19, 1 << 15
BUTTON_PRESS_MASK, BUTTON_RELEASE_MASK, POINTER_MOTION_MASK = 1 << 2, 1 << 3, 1 << 6
MAP_NOTIFY, CONFIGURE_NOTIFY, EXPOSE = 19, 22, 12
IS_VIEWABLE = 2
# Windows come and go between listing them and asking after them: such an error is no reason to
# end, which Xlib's default handler would.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
IGNORE_ERRORS = ERROR_HANDLER(lambda display, event: 0)
X.XSetErrorHandler.argtypes = [ERROR_HANDLER]
X.XSetErrorHandler.restype = ctypes.c_void_p
# How long each grab is tried: lockers try for a while, since a menu may hold the input just then.
GRAB_WITHIN, GRAB_PAUSE = 1.0, 0.005
# How often a window kept always on top raises itself.
RAISE_EVERY = 0.05


class SetWindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("cursor", ctypes.c_ulong)]


class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class AnyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("any", AnyEvent), ("pad", ctypes.c_long * 24)]


class Locker:
    def __init__(self, colour, geometry, override_redirect):
        self.d, self.root, (left, top, width, height) = open_display(geometry)
        attributes = SetWindowAttributes(background_pixel=int(colour, 16), override_redirect=int(override_redirect))
        self.w = X.XCreateWindow(self.d, self.root, left, top, width, height, 0, 0, 1, None,
                                 CW_BACK_PIXEL | CW_OVERRIDE_REDIRECT, ctypes.byref(attributes))
        X.XStoreName(self.d, self.w, b"locker")
        if not override_redirect:
            above = ctypes.c_ulong(X.XInternAtom(self.d, b"_NET_WM_STATE_ABOVE", 0))
            X.XChangeProperty(self.d, self.w, X.XInternAtom(self.d, b"_NET_WM_STATE", 0), XA_ATOM, 32,
                              PROP_MODE_REPLACE, ctypes.byref(above), 1)
        X.XSelectInput(self.d, self.w, STRUCTURE_NOTIFY | EXPOSURE)
        # Every window that comes up or is restacked, to come back above it.
        X.XSelectInput(self.d, self.root, SUBSTRUCTURE_NOTIFY)
        self.raises = 0
        self.covers = []  # what lay above it each time
        self.keeps_on_top = True

    def map(self):
        X.XMapRaised(self.d, self.w)
        X.XFlush(self.d)

    def grab(self, take, within):
        deadline = time.monotonic() + within
        while True:
            if take() == GRAB_SUCCESS:
                return True
            if time.monotonic() >= deadline:
                return False
            time.sleep(GRAB_PAUSE)

    def grab_keyboard(self):
        return self.grab(lambda: X.XGrabKeyboard(self.d, self.root, 1, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC,
                                                 CURRENT_TIME), GRAB_WITHIN)

    def grab_pointer(self, within):
        mask = BUTTON_PRESS_MASK | BUTTON_RELEASE_MASK | POINTER_MOTION_MASK
        return self.grab(lambda: X.XGrabPointer(self.d, self.root, 0, mask, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC, 0, 0,
                                                CURRENT_TIME), within)

    def raise_window(self):
        X.XRaiseWindow(self.d, self.w)
        X.XFlush(self.d)

    def above(self):
        """A shown window that lies above its own on the screen, as "<id> <w>x<h>+<x>+<y>", or None
        (unmapped ones, and a window manager's own off the screen, hide nothing)."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not X.XQueryTree(self.d, self.root, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                            ctypes.byref(count)):
            return None
        stack = [children[i] for i in range(count.value)]
        X.XFree(children)
        screen = X.XDefaultScreen(self.d)
        width, height = X.XDisplayWidth(self.d, screen), X.XDisplayHeight(self.d, screen)
        for window in reversed(stack):
            if window == self.w:
                return None
            a = WindowAttributes()
            if X.XGetWindowAttributes(self.d, window, ctypes.byref(a)) and a.map_state == IS_VIEWABLE and \
                    a.x + a.width > 0 and a.y + a.height > 0 and a.x < width and a.y < height:
                return f"0x{window:x} {a.width}x{a.height}+{a.x}+{a.y}"
        return None

    def events(self):
        """Handles the events that wait, also those that came during its own requests; whether the
        window was mapped or exposed among them."""
        shown = False
        event = Event()
        while X.XPending(self.d) > 0:
            restacked = False
            while X.XPending(self.d) > 0:
                X.XNextEvent(self.d, ctypes.byref(event))
                shown = shown or (event.type in (MAP_NOTIFY, EXPOSE) and event.any.window == self.w)
                restacked = restacked or event.type in (MAP_NOTIFY, CONFIGURE_NOTIFY)
            cover = self.above() if restacked and self.keeps_on_top else None
            if cover:
                X.XRaiseWindow(self.d, self.w)
                X.XFlush(self.d)
                self.raises += 1
                self.covers.append(cover)
        return shown


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--colour", default="103060")
    parser.add_argument("--geometry", help="WxH+X+Y: a window of that place, not the whole screen")
    parser.add_argument("--no-grab", action="store_true", help="takes neither keyboard nor pointer")
    parser.add_argument("--late", action="store_true", help="takes the keyboard and the pointer at \"lock\"")
    parser.add_argument("--pointer-within", type=float, default=GRAB_WITHIN, help="seconds the pointer is tried")
    parser.add_argument("--above", action="store_true", help="with --no-grab: kept always on top by the manager")
    args = parser.parse_args()
    lifeline.end_with_starter()
    X.XSetErrorHandler(IGNORE_ERRORS)
    locker = Locker(args.colour, args.geometry, not args.above)
    locker.keeps_on_top = not args.late  # until it locks
    keyboard = not args.no_grab and not args.late and locker.grab_keyboard()
    locker.map()

    def lock(keyboard):
        print(f"KEYBOARD {'yes' if keyboard else 'no'}", flush=True)
        print(f"POINTER {'yes' if locker.grab_pointer(args.pointer_within) else 'no'}", flush=True)

    def announce():
        print(f"WINDOW {locker.w}", flush=True)
        if not args.no_grab and not args.late:
            lock(keyboard)

    def answer(line):
        if line == "raises":
            print(f"RAISES {locker.raises} {'; '.join(locker.covers)}", flush=True)
        elif line == "lock" and args.late:
            locker.keeps_on_top = True
            lock(locker.grab_keyboard())

    if args.above:
        return serve(locker, announce, answer, RAISE_EVERY, locker.raise_window)
    return serve(locker, announce, answer)


if __name__ == "__main__":
    sys.exit(main())
