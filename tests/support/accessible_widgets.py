"""Reads the widgets of a running Qt program through AT-SPI, as a screen reader would: a private
session bus, on which the AT-SPI bus launcher of at-spi2-core is started on demand, and the
program's accessibility bridge switched on. Needs dbus-daemon, at-spi2-core and python3-dbus; the
walk over the widgets runs as a script of the system's python3, the one python3-dbus serves."""

import json
import os
import shutil
import signal
import subprocess
import sys

ACCESSIBLE = "org.a11y.atspi.Accessible"
ROOT = "/org/a11y/atspi/accessible/root"
# AT-SPI's state "showing" (its bit in the first word of a state set): on the screen now.
STATE_SHOWING = 25
# A bound on the walk: the main window has a few hundred widgets.
MAX_NODES = 5000
SYSTEM_PYTHON = "/usr/bin/python3"


def available():
    """None when widgets can be read here, else what is missing."""
    if shutil.which("dbus-daemon") is None:
        return "dbus-daemon is not installed"
    if not os.path.exists("/usr/share/dbus-1/services/org.a11y.Bus.service"):
        return "at-spi2-core is not installed"
    if subprocess.run([SYSTEM_PYTHON, "-c", "import dbus"], capture_output=True).returncode != 0:
        return "python3-dbus is not installed"
    return None


class AccessibilityBus:
    """A session bus of its own in `folder` (its socket is a path, so a program in another network
    namespace reaches it too); `env` is the environment of the bus and of what it starts, without
    the display: a launcher that knows the display puts its bus's address on the display's root
    window, where Qt looks first, and a program of another test on the display would join it."""

    def __init__(self, folder, env):
        env = {name: value for name, value in env.items() if name != "DISPLAY"}
        self.address = "unix:path=" + os.path.join(folder, "session-bus")
        # A process group of its own: the bus, the launcher it starts and the launcher's bus end together.
        self.daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                        "--address=" + self.address, "--print-address=1"],
                                       env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                       stderr=subprocess.DEVNULL, start_new_session=True)
        if not self.daemon.stdout.readline():
            raise RuntimeError("the session bus did not start")

    def program_environment(self):
        """What a Qt program needs in its environment to show its widgets on this bus."""
        return {"DBUS_SESSION_BUS_ADDRESS": self.address, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}

    def close(self):
        try:
            os.killpg(self.daemon.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.daemon.wait()
        self.daemon.stdout.close()

    def widgets(self, application):
        """(role, name, showing) of every accessible object of the program whose application is
        named `application`; empty while it has not joined the bus. Showing: on the screen now (a
        hidden page of a stack is not)."""
        walk = subprocess.run([SYSTEM_PYTHON, os.path.abspath(__file__), self.address, application],
                              capture_output=True, timeout=120)
        if walk.returncode != 0:
            return []
        return [tuple(found) for found in json.loads(walk.stdout)]

    def texts(self, application, showing=False):
        """The names (a label's text, a button's caption) of the program's widgets; with `showing`,
        of those on the screen only."""
        return [name for _, name, shown in self.widgets(application) if shown or not showing]


def walk_owner(bus, owner, application):
    """(role, name, showing) of every object below the root of `owner` on the accessibility bus, or
    [] when that root is not the application named `application`."""
    import dbus
    try:
        root = bus.get_object(owner, ROOT, introspect=False)
        # Other peers on the bus (the registry) may never answer: the root's question is short.
        if str(root.Get(ACCESSIBLE, "Name", dbus_interface=dbus.PROPERTIES_IFACE, timeout=5)) != application:
            return []
    except dbus.exceptions.DBusException:
        return []
    found, pending, seen = [], [ROOT], set()
    while pending and len(seen) < MAX_NODES:
        path = pending.pop()
        if path in seen:
            continue
        seen.add(path)
        try:
            node = bus.get_object(owner, path, introspect=False)
            role = str(node.GetRoleName(dbus_interface=ACCESSIBLE))
            name = str(node.Get(ACCESSIBLE, "Name", dbus_interface=dbus.PROPERTIES_IFACE))
            states = node.GetState(dbus_interface=ACCESSIBLE)
            children = node.GetChildren(dbus_interface=ACCESSIBLE)
        except dbus.exceptions.DBusException:
            continue
        found.append((role, name, bool(int(states[0]) & (1 << STATE_SHOWING))))
        pending.extend(str(child_path) for child_owner, child_path in children if str(child_owner) == owner)
    return found


def walk(address, application):
    """The widgets of `application` on the session bus at `address` (see AccessibilityBus.widgets)."""
    import dbus
    try:
        session = dbus.bus.BusConnection(address)
        a11y = session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")
        bus = dbus.bus.BusConnection(str(a11y))
    except dbus.exceptions.DBusException:
        return []
    for name in bus.list_names():
        if str(name).startswith(":"):
            found = walk_owner(bus, str(name), application)
            if found:
                return found
    return []


if __name__ == "__main__":
    print(json.dumps(walk(sys.argv[1], sys.argv[2])))
