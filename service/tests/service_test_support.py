"""What the elevated service's end-to-end tests share: the styled JSON of a reply code, a bounded
wait, the main program's side of the command socket, a local user of their own, and running a
script's cases in a network and PID namespace of their own."""

import json
import os
import pwd
import secrets
import socket
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))

import waiting  # noqa: E402
from own_namespaces import run_in_own_namespaces  # noqa: E402,F401  (the service's scripts take it from here)


def styled(code):
    return "{\n   \"code\" : %d\n}\n" % code


def wait_until(predicate, timeout=20.0, step=0.05):
    return waiting.wait_until(predicate, timeout, step)


UCRED = struct.Struct("iII")  # pid, uid, gid


class ServiceClient:
    """The main program's side: a datagram socket at an address of the kernel's choosing, which
    sends to the service's socket file and takes the replies with their sender's uid."""

    def __init__(self, path):
        self.path = path
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_PASSCRED, 1)
        self.sock.bind("")

    def send(self, datagram):
        self.sock.sendto(datagram, self.path)

    def try_send(self, datagram):
        """False when nobody listens at the path (the service is not there)."""
        try:
            self.send(datagram)
            return True
        except OSError:
            return False

    def send_json(self, command, size=0):
        text = json.dumps(command).encode()
        self.send((b"\x01" + text).ljust(size, b" "))

    def receive(self, timeout=5.0):
        """(text, sender's uid) of the next reply, or (None, None) when none came in time."""
        self.sock.settimeout(timeout)
        try:
            data, ancillary, _, _ = self.sock.recvmsg(2048, socket.CMSG_SPACE(UCRED.size))
        except socket.timeout:
            return None, None
        uid = None
        for level, kind, body in ancillary:
            if level == socket.SOL_SOCKET and kind == socket.SCM_CREDENTIALS:
                uid = UCRED.unpack(body[:UCRED.size])[1]
        return data.decode(), uid

    def close(self):
        self.sock.close()


class TestUser:
    """A local user made for the test and removed after it (useradd, userdel)."""

    def __init__(self, suffix=""):
        # User names are machine-wide, and a test in a PID namespace of its own has the pid that
        # another run's test has too: a random part keeps two runs' users apart.
        self.name = "corvane-t%s%s" % (secrets.token_hex(4), suffix)

    def __enter__(self):
        subprocess.run(["useradd", "--system", "--no-create-home", "--user-group", "--shell", "/usr/sbin/nologin",
                        self.name], check=True)
        self.uid = pwd.getpwnam(self.name).pw_uid
        return self

    def __exit__(self, *_):
        subprocess.run(["userdel", self.name], check=False)

    def run_python(self, script, arguments, timeout=30):
        """Runs the script with the system interpreter (the test's own may lie in a folder the user
        cannot enter) as this user, without any of root's groups."""
        return subprocess.run(["setpriv", "--reuid=" + self.name, "--regid=" + self.name, "--clear-groups",
                               "/usr/bin/python3", "-c", script, *arguments], capture_output=True, text=True,
                              timeout=timeout)
