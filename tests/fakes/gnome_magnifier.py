"""A stand-in for GNOME Shell's magnifier on a session bus: owns org.gnome.Magnifier, takes the calls
of its magnifier and zoom-region interfaces and appends each, with its arguments, as one line to the
record file. Writes "ready" there once it owns the name. Runs under the system's python3, the one
python3-dbus and python3-gi serve.

    gnome_magnifier.py <record file>      (DBUS_SESSION_BUS_ADDRESS names the bus)
"""

import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

MAGNIFIER = "org.gnome.Magnifier"
ZOOM_REGION = "org.gnome.Magnifier.ZoomRegion"
RECORD = sys.argv[1]


def record(*words):
    with open(RECORD, "a", encoding="utf-8") as out:
        out.write(" ".join(str(word) for word in words) + "\n")


def numbers(values):
    return "[" + ",".join(str(int(v)) for v in values) + "]"


class ZoomRegion(dbus.service.Object):
    @dbus.service.method(ZOOM_REGION, in_signature="dd")
    def setMagFactor(self, x, y):
        record("setMagFactor", float(x), float(y))

    @dbus.service.method(ZOOM_REGION, in_signature="ai")
    def setRoi(self, roi):
        record("setRoi", numbers(roi))


class Magnifier(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/gnome/Magnifier")
        self.bus = bus
        self.regions = []

    @dbus.service.method(MAGNIFIER, in_signature="b")
    def setActive(self, active):
        record("setActive", bool(active))

    @dbus.service.method(MAGNIFIER, in_signature="ddaiai", out_signature="o")
    def createZoomRegion(self, x, y, roi, view_port):
        path = f"/org/gnome/Magnifier/ZoomRegion/zoomer{len(self.regions)}"
        self.regions.append(ZoomRegion(self.bus, path))
        record("createZoomRegion", float(x), float(y), numbers(roi), numbers(view_port))
        return dbus.ObjectPath(path)

    @dbus.service.method(MAGNIFIER, in_signature="o", out_signature="b")
    def addZoomRegion(self, path):
        record("addZoomRegion", str(path))
        return True

    @dbus.service.method(MAGNIFIER)
    def clearAllZoomRegions(self):
        record("clearAllZoomRegions")


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(MAGNIFIER, bus)
    magnifier = Magnifier(bus)
    record("ready")
    GLib.MainLoop().run()
    del name, magnifier


if __name__ == "__main__":
    main()
