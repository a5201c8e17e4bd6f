#!/usr/bin/python3
"""A stand-in for systemd-logind on a bus of the test's own (the one DBUS_SYSTEM_BUS_ADDRESS names):
owns org.freedesktop.login1, gives every process one session (Manager.GetSessionByPID) and changes
that session's "LockedHint" as a screen locker tells logind, with the PropertiesChanged signal a
desktop session hears. Prints "READY" once it owns the name; each input line "lock" or "unlock"
changes the hint and is answered "LOCKED" or "UNLOCKED". Ends when its input closes. Runs under the
system's python3, the one python3-dbus and python3-gi serve.

    fake_logind.py      (DBUS_SYSTEM_BUS_ADDRESS names the bus)
"""

import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

LOGIND = "org.freedesktop.login1"
MANAGER = "org.freedesktop.login1.Manager"
SESSION = "org.freedesktop.login1.Session"
PROPERTIES = "org.freedesktop.DBus.Properties"
SESSION_PATH = "/org/freedesktop/login1/session/_31"


class Manager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/login1")

    @dbus.service.method(MANAGER, in_signature="u", out_signature="o")
    def GetSessionByPID(self, pid):
        return dbus.ObjectPath(SESSION_PATH)


class Session(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, SESSION_PATH)
        self.locked = False

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return dbus.Boolean(self.locked)

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    def set_locked(self, locked):
        self.locked = locked
        self.PropertiesChanged(SESSION, {"LockedHint": dbus.Boolean(locked)}, dbus.Array([], signature="s"))


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SystemBus()
    name = dbus.service.BusName(LOGIND, bus)
    manager = Manager(bus)
    session = Session(bus)
    loop = GLib.MainLoop()

    def on_input(source, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        if line.strip() in ("lock", "unlock"):
            session.set_locked(line.strip() == "lock")
            print("LOCKED" if session.locked else "UNLOCKED", flush=True)
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
    print("READY", flush=True)
    loop.run()
    del name, manager


if __name__ == "__main__":
    main()
