"""Two network namespaces joined by a veth pair, for a PC program and a fake phone.

The phone and the PC use the same port numbers, so each side gets its own namespace. The link is a
private /29 that exists only inside the two namespaces: .1 is the PC, .2 the phone and .3 a second
phone-side address (a stranger). Needs root; `require_root()` exits with code 77 (skipped) and a
message otherwise.
"""

import ctypes
import os
import random
import subprocess
import sys

CLONE_NEWNET = 0x40000000


def require_root():
    if os.geteuid() != 0:
        print("SKIPPED: network namespaces need root; run this test as root (CI does).")
        sys.exit(77)


def _ip(*args):
    subprocess.run(["ip", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


class NamespacePair:
    """Context manager: creates the namespaces and the link, deletes both afterwards."""

    def __init__(self, tag="cv"):
        pid = os.getpid()
        # The names are machine-wide, and a test in a PID namespace of its own has a small pid that a
        # test in another has too: a random part keeps two such tests with one tag apart.
        unique = f"{pid}{random.randrange(16 ** 4):04x}"
        self.pc_ns = f"{tag}pc{unique}"
        self.phone_ns = f"{tag}ph{unique}"
        subnet = 8 * (pid % 32)
        prefix = f"10.213.{(pid // 32) % 250}."
        self.pc_ip = prefix + str(subnet + 1)
        self.phone_ip = prefix + str(subnet + 2)
        self.stranger_ip = prefix + str(subnet + 3)
        self._veth_pc = f"{tag}{unique}a"[-15:]
        self._veth_phone = f"{tag}{unique}b"[-15:]

    def __enter__(self):
        try:
            _ip("netns", "add", self.pc_ns)
            _ip("netns", "add", self.phone_ns)
            _ip("link", "add", self._veth_pc, "netns", self.pc_ns, "type", "veth",
                "peer", "name", self._veth_phone, "netns", self.phone_ns)
            for ns, dev, addresses in ((self.pc_ns, self._veth_pc, [self.pc_ip]),
                                       (self.phone_ns, self._veth_phone, [self.phone_ip, self.stranger_ip])):
                _ip("-n", ns, "link", "set", "lo", "up")
                for address in addresses:
                    _ip("-n", ns, "addr", "add", address + "/29", "dev", dev)
                _ip("-n", ns, "link", "set", dev, "up")
        except Exception:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for ns in (self.pc_ns, self.phone_ns):
            subprocess.run(["ip", "netns", "del", ns], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return False

    def pc_command(self, argv):
        """argv prefixed so that it runs inside the PC's namespace."""
        return ["ip", "netns", "exec", self.pc_ns, *argv]

    def enter_phone_side(self):
        """Moves this process's calling thread (and threads it starts later) into the phone's namespace."""
        enter(self.phone_ns)


def enter(ns_name):
    libc = ctypes.CDLL(None, use_errno=True)
    fd = os.open(f"/run/netns/{ns_name}", os.O_RDONLY)
    try:
        if libc.setns(fd, CLONE_NEWNET) != 0:
            err = ctypes.get_errno()
            raise OSError(err, os.strerror(err))
    finally:
        os.close(fd)
