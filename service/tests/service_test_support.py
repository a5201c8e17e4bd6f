"""What the elevated service's end-to-end tests share: the styled JSON of a reply code, a bounded
wait, the main program's side of the command socket, a local user of their own, the service
installed in a program folder of its own, and running a script's cases in a network and PID
namespace of their own."""

import argparse
import glob
import json
import os
import platform
import pwd
import shutil
import socket
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))

import waiting  # noqa: E402

INSIDE = "CORVANE_SERVICE_TEST_NAMESPACE"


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

    def __init__(self):
        self.name = "corvane-t%d" % os.getpid()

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


def service_log(env):
    """The service's info log so far, for the configuration folder of `env`."""
    text = ""
    for path in sorted(glob.glob(os.path.join(env["XDG_CONFIG_HOME"], "Tavix", "CorvaneService", "logs",
                                              "*.info.log"))):
        with open(path, encoding="utf-8", errors="replace") as f:
            text += f.read()
    return text


def service_from_arguments():
    """The absolute path of the program under test (--service) and the arguments left for unittest."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--service", required=True)
    args, rest = parser.parse_known_args()
    return os.path.abspath(args.service), rest


# The program under test, once run_service_script has read it.
SERVICE = None


def run_service_script(script):
    """Reads the program under test into SERVICE and runs the script's cases in namespaces of
    their own (run_in_own_namespaces)."""
    global SERVICE
    SERVICE, rest = service_from_arguments()
    return run_in_own_namespaces(script, rest)


class Installation:
    """The service in a program folder of its own, its simulations, its texts and its user's folders;
    the stand-in device tool (`devtool`) beside it when one is given."""

    def __init__(self, root, service, devtool=None):
        self.root = root
        self.bin = os.path.join(root, "bin")
        self.softap = os.path.join(root, "softap")
        self.devtool = os.path.join(root, "devtool")
        arch = "amd64" if platform.machine() in ("x86_64", "ia64") else "x86"
        for folder in (os.path.join(self.bin, "corvane"), os.path.join(self.bin, "tool", arch),
                       os.path.join(self.bin, "lang"), self.softap, self.devtool):
            os.makedirs(folder)
        self.program = os.path.join(self.bin, "CorvaneService")
        shutil.copy2(service, self.program)
        self.tool = os.path.join(self.bin, "tool", arch, "devtool")
        if devtool is not None:
            os.symlink(devtool, self.tool)
        # The texts of the update offer; without them start-up would ask the user about a missing file.
        with open(os.path.join(self.bin, "lang", "lang_EN.ini"), "w") as f:
            f.write("[General]\ncorvane_update_title=Corvane update\n"
                    "corvane_update_confirm=A new version of Corvane is ready. Install it now?\n")
        with open(os.path.join(self.bin, "corvane", "config.ini"), "w") as f:
            f.write("[GENERAL]\nSoftApBackend=Simulation\nSoftApSimulation=%s\nDeviceTable=%s\n"
                    % (self.softap, os.path.join(self.devtool, "table")))
        self.env = dict(os.environ, HOME=os.path.join(root, "home"), XDG_CONFIG_HOME=os.path.join(root, "config"),
                        XDG_RUNTIME_DIR=os.path.join(root, "run"), CORVANE_SYSTEM_ROOT=os.path.join(root, "system"),
                        TMPDIR=os.path.join(root, "tmp"), ASAN_OPTIONS="detect_leaks=0",
                        CORVANE_FAKE_DEVTOOL=self.devtool)
        for key in ("HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "CORVANE_SYSTEM_ROOT", "TMPDIR"):
            os.makedirs(self.env[key], mode=0o700, exist_ok=True)
        service_config = os.path.join(self.env["XDG_CONFIG_HOME"], "Tavix", "CorvaneService")
        os.makedirs(service_config)
        with open(os.path.join(service_config, "config.ini"), "w") as f:
            f.write("[GENERAL]\nLang=lang_EN\n")
        self.process = None

    def configure(self, line):
        """Adds a line to the global configuration; the service reads it when it starts."""
        with open(os.path.join(self.bin, "corvane", "config.ini"), "a") as f:
            f.write(line + "\n")

    def start(self):
        self.process = subprocess.Popen([self.program], env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def script(self, **results):
        with open(os.path.join(self.softap, "results"), "w") as f:
            f.write("".join("%s=%d\n" % item for item in results.items()))

    def calls(self, folder=None):
        try:
            with open(os.path.join(folder or self.softap, "calls")) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def trigger_stop(self):
        """The simulated hotspot goes down by itself; True once the library took the trigger."""
        path = os.path.join(self.softap, "stop")
        open(path, "w").close()
        return wait_until(lambda: not os.path.exists(path), timeout=10)

    def table(self, text):
        with open(os.path.join(self.devtool, "table"), "w") as f:
            f.write(text)

    def log(self):
        return service_log(self.env)


def run_in_own_namespaces(script, rest):
    """Runs the script's unittest cases (with the unittest arguments `rest`) again inside a network
    and PID namespace of their own, with loopback up, so that the loopback ports and the process list are
    theirs alone. Returns the exit code; 77 (skipped) when not root."""
    if os.geteuid() != 0:
        print("SKIP: needs root for a network and PID namespace of its own")
        return 77
    if os.environ.get(INSIDE) != "1":
        env = dict(os.environ, **{INSIDE: "1"})
        return subprocess.run(["unshare", "--net", "--pid", "--fork", "--mount-proc", sys.executable,
                               os.path.abspath(script), *sys.argv[1:]], env=env).returncode
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    program = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1
