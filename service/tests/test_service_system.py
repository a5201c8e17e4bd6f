#!/usr/bin/python3
"""CorvaneService as the installation's system service: started at the first datagram on the socket
systemd made (played here by the test, which hands the bound socket over as systemd does, and starts
the service again at the next datagram once it has ended), it serves the user of the active local
session as logind's state files tell it (written into a /run of the test's own) on that session's
display, and root; nobody is asked for a password, and another user, or the session's user once the
greeter is in front, commands nothing. When another user's session comes to the front the service
ends, and the next datagram starts it for that user. Runs in network, PID and mount namespaces of its
own. Needs root; skipped (exit 77) otherwise."""

import ctypes
import json
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from service_installation import service_from_arguments, service_log  # noqa: E402
from service_test_support import TestUser, run_in_own_namespaces, styled, wait_until  # noqa: E402

SERVICE = None
SOCKET = "/run/corvane/CorvaneService.sock"
QUERY = b"\x01" + json.dumps({"act": -6, "hwid": ""}).encode()
WAKE = b"\x02"

# A program of another user: sends the datagrams given as hex, then waits for one answer and
# prints it with its sender's uid, or "silence". Its environment names its display.
SENDER = r"""
import socket, struct, sys
path = sys.argv[1]
sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
sock.setsockopt(socket.SOL_SOCKET, socket.SO_PASSCRED, 1)
sock.bind("")
for datagram in sys.argv[2:]:
    sock.sendto(bytes.fromhex(datagram), path)
sock.settimeout(float(%r))
try:
    data, ancillary, _, _ = sock.recvmsg(2048, socket.CMSG_SPACE(12))
    uid = [struct.unpack("iII", body[:12])[1] for level, kind, body in ancillary][0]
    print(repr(data.decode()), uid)
except socket.timeout:
    print("silence")
"""


def write_state(path, text):
    """A state file as logind writes it: a new file renamed into place."""
    with open(path + ".new", "w") as f:
        f.write(text)
    os.replace(path + ".new", path)


def logind(active_session, sessions):
    """logind's state files: the seat's active session (none: the greeter) and each session's record;
    sessions no longer listed are gone."""
    os.makedirs("/run/systemd/seats", exist_ok=True)
    os.makedirs("/run/systemd/sessions", exist_ok=True)
    for name in os.listdir("/run/systemd/sessions"):
        if name not in sessions:
            os.remove(os.path.join("/run/systemd/sessions", name))
    for name, fields in sessions.items():
        write_state("/run/systemd/sessions/" + name, "".join("%s=%s\n" % item for item in fields.items()))
    seat = "IS_SEAT0=1\n"
    if active_session is not None:
        seat += "ACTIVE=%s\nACTIVE_UID=%d\n" % (active_session, sessions[active_session]["UID"])
    write_state("/run/systemd/seats/seat0", seat)


def session(user, display, active):
    return {"UID": user.uid, "USER": user.name, "ACTIVE": int(active), "REMOTE": 0, "CLASS": "user", "TYPE": "x11",
            "DISPLAY": display, "SEAT": "seat0"}


class OpenWatch:
    """Tells whether anything opened a file since the watch began (inotify's IN_OPEN); looking a
    name up without opening it (O_PATH) does not count."""

    IN_OPEN = 0x20

    def __init__(self, path):
        self.libc = ctypes.CDLL("libc.so.6", use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0 or self.libc.inotify_add_watch(self.fd, path.encode(), self.IN_OPEN) < 0:
            raise OSError(ctypes.get_errno(), "inotify")

    def opened(self):
        try:
            return len(os.read(self.fd, 4096)) > 0
        except BlockingIOError:
            return False

    def close(self):
        os.close(self.fd)


class SystemServiceTest(unittest.TestCase):
    def setUp(self):
        subprocess.run(["mount", "-t", "tmpfs", "corvane-run", "/run"], check=True)
        self.addCleanup(subprocess.run, ["umount", "-l", "/run"])
        self.root = tempfile.mkdtemp(prefix="corvane-system-service-")
        os.chmod(self.root, 0o755)
        self.addCleanup(shutil.rmtree, self.root, True)
        self.env = dict(os.environ, HOME=os.path.join(self.root, "home"),
                        XDG_CONFIG_HOME=os.path.join(self.root, "config"),
                        CORVANE_SYSTEM_ROOT=os.path.join(self.root, "system"), ASAN_OPTIONS="detect_leaks=0")
        for name in ("DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR", "PKEXEC_UID", "SUDO_UID"):
            self.env.pop(name, None)
        for key in ("HOME", "XDG_CONFIG_HOME", "CORVANE_SYSTEM_ROOT"):
            os.makedirs(self.env[key], mode=0o700)
        # systemd's part: the socket unit's socket, root's, open for every user to send to.
        os.makedirs("/run/corvane", mode=0o755)
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        # PassCredentials=yes: a datagram that waits for the service's start carries its sender too.
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_PASSCRED, 1)
        self.listener.bind(SOCKET)
        os.chmod(SOCKET, 0o666)
        self.addCleanup(self.listener.close)
        self.process = None
        self.started = []
        self.activating = None

    def start(self):
        """Starts the service as systemd does at the first datagram: the socket as descriptor 3."""
        fd = self.listener.fileno()
        move = "" if fd == 3 else "exec 3<&%d %d<&-; " % (fd, fd)
        self.process = subprocess.Popen(
            ["/bin/sh", "-c", move + 'LISTEN_PID=$$ LISTEN_FDS=1 exec "$0"', SERVICE],
            env=self.env, pass_fds=(fd,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        self.started.append(self.process)
        self.addCleanup(self.stop, self.process)

    @staticmethod
    def stop(process):
        if process.poll() is None:
            process.kill()
            process.wait()

    def activate_like_systemd(self):
        """From now on, as systemd does: once the service has ended, the next datagram that waits on
        the socket starts it again."""
        stop_read, stop_write = os.pipe()
        self.addCleanup(os.close, stop_read)

        def activation():
            while True:
                if self.process is not None:
                    self.process.wait()
                ready, _, _ = select.select([self.listener, stop_read], [], [])
                if stop_read in ready:
                    return
                self.start()

        self.activating = threading.Thread(target=activation, daemon=True)
        self.activating.start()

        def end():
            os.close(stop_write)
            for process in list(self.started):
                self.stop(process)
            self.activating.join(timeout=30)

        self.addCleanup(end)

    def send_as(self, user, datagrams, wait=5.0, env=None):
        script = SENDER % wait
        command = ["setpriv", "--reuid=" + user.name, "--regid=" + user.name, "--clear-groups",
                   "/usr/bin/python3", "-c", script, SOCKET] + [d.hex() for d in datagrams]
        result = subprocess.run(command, capture_output=True, text=True, timeout=60, env=env or {"PATH": "/usr/bin:/bin"})
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.strip()

    def send_as_root(self, datagrams, wait=5.0):
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        sock.bind("")
        for datagram in datagrams:
            sock.sendto(datagram, SOCKET)
        sock.settimeout(wait)
        try:
            return sock.recv(2048).decode()
        except socket.timeout:
            return None
        finally:
            sock.close()

    def log(self):
        return service_log(self.env)

    def test_the_session_user_is_served_without_a_password_and_others_are_refused(self):
        with TestUser("a") as teacher, TestUser("b") as student:
            sessions = {"c1": {"UID": teacher.uid, "USER": teacher.name, "ACTIVE": 1, "REMOTE": 0, "CLASS": "user",
                               "TYPE": "x11", "DISPLAY": ":42", "SEAT": "seat0"},
                        "c2": {"UID": student.uid, "USER": student.name, "ACTIVE": 0, "REMOTE": 0, "CLASS": "user",
                               "TYPE": "x11", "DISPLAY": ":43", "SEAT": "seat0"}}
            logind("c1", sessions)
            # The teacher's X authority, which the service takes from the program that woke it.
            authority = os.path.join(self.root, "teacher.Xauthority")
            with open(authority, "wb") as f:
                f.write(b"teacher's cookie")
            os.chown(authority, teacher.uid, teacher.uid)
            os.chmod(authority, 0o600)
            self.start()

            # The student's datagrams reach the socket first: they wake the service for nobody.
            self.assertEqual(self.send_as(student, [WAKE, QUERY], wait=1.0), "silence")
            teacher_env = {"PATH": "/usr/bin:/bin", "DISPLAY": ":7", "XAUTHORITY": authority}
            self.assertEqual(self.send_as(teacher, [WAKE, QUERY], env=teacher_env), "%r 0" % styled(1), self.log()[-3000:])
            self.assertEqual(self.send_as(student, [QUERY], wait=1.0), "silence")
            self.assertEqual(self.send_as_root([QUERY]), styled(1))
            log = self.log()
            self.assertIn(">> serving uid %d, the user of the active local session c1" % teacher.uid, log)
            self.assertIn("datagram from uid %d, not root or the user of the active local session, dropped"
                          % student.uid, log)
            # The display logind names for the teacher's session, not the one the program named; the
            # authority of the teacher's program, as root's own copy.
            self.assertIn(">> display :42 of uid %d, X authority taken from %s" % (teacher.uid, authority), log)
            info = os.stat("/run/corvane/Xauthority")
            self.assertEqual((info.st_uid, info.st_mode & 0o7777), (0, 0o600))
            with open("/run/corvane/Xauthority", "rb") as f:
                self.assertEqual(f.read(), b"teacher's cookie")

            # The greeter in front (the teacher switches user): the teacher commands nothing, not even
            # the stop, until its session is back.
            sessions["c1"]["ACTIVE"] = 0
            logind(None, sessions)
            self.assertTrue(wait_until(lambda: self.send_as(teacher, [QUERY], wait=0.3) == "silence", timeout=10))
            self.assertEqual(self.send_as(student, [QUERY], wait=1.0), "silence")
            self.assertEqual(self.send_as(teacher, [b"\x00\xff"], wait=0.5), "silence")
            self.assertIsNone(self.process.poll(), "a stop command of a session in the background was obeyed")
            sessions["c1"]["ACTIVE"] = 1
            logind("c1", sessions)
            self.assertTrue(wait_until(lambda: self.send_as(teacher, [QUERY], wait=0.5) == "%r 0" % styled(1),
                                       timeout=10))
            # The teacher's program ends: its stop command ends the service, and the socket stays
            # systemd's for the next start.
            self.send_as(teacher, [b"\x00\xff"], wait=0.1)
            self.assertEqual(self.process.wait(timeout=60), 0, self.log()[-3000:])
            self.assertTrue(os.path.exists(SOCKET))

    def follow_the_screen(self, first):
        """The first to wake the service: the student at the screen, who leaves without the stop
        command, or root with nobody but the greeter in front. The teacher who logs in next is served."""
        with TestUser("a") as teacher, TestUser("b") as student:
            logind(*(("c2", {"c2": session(student, ":43", True)}) if first == "student" else (None, {})))
            self.start()
            ended = self.process
            self.activate_like_systemd()
            if first == "student":
                self.assertEqual(self.send_as(student, [WAKE, QUERY]), "%r 0" % styled(1), self.log()[-3000:])
            else:
                self.assertEqual(self.send_as_root([WAKE, QUERY]), styled(1), self.log()[-3000:])
            logind("c1", {"c1": session(teacher, ":42", True)})
            self.assertEqual(ended.wait(timeout=60), 0, self.log()[-3000:])
            self.assertEqual(self.send_as(teacher, [WAKE, QUERY]), "%r 0" % styled(1), self.log()[-3000:])
            log = self.log()
            self.assertIn(">> uid %d is at the screen now" % teacher.uid, log)
            self.assertIn(">> serving uid %d, the user of the active local session c1" % teacher.uid, log)
            self.assertIn(">> display :42 of uid %d" % teacher.uid, log)

    def test_after_a_student_leaves_the_teacher_at_the_screen_is_served(self):
        self.follow_the_screen("student")

    def test_after_root_woke_the_service_at_the_greeter_the_teacher_who_logs_in_is_served(self):
        self.follow_the_screen("root")

    def test_an_authority_that_names_no_plain_file_is_never_opened(self):
        # Root opening a device or a pipe has effects of its own: the service only looks the name up.
        with TestUser("a") as teacher:
            logind("c1", {"c1": session(teacher, ":42", True)})
            pipe = os.path.join(self.root, "pipe")
            os.mkfifo(pipe)
            os.chown(pipe, teacher.uid, teacher.uid)
            watch = OpenWatch(pipe)
            self.addCleanup(watch.close)
            self.start()
            env = {"PATH": "/usr/bin:/bin", "XAUTHORITY": pipe}
            self.assertEqual(self.send_as(teacher, [WAKE, QUERY], env=env), "%r 0" % styled(1), self.log()[-3000:])
            self.assertIn(">> display :42 of uid %d, X authority none" % teacher.uid, self.log())
            self.assertFalse(watch.opened(), "the service opened the pipe the user named")

    def test_a_text_console_in_front_lends_no_display_and_the_wakers_is_not_taken(self):
        # A student logged in on a text console: whatever display the waking program names, the
        # service takes none.
        with TestUser("a") as student:
            logind("c1", {"c1": {"UID": student.uid, "USER": student.name, "ACTIVE": 1, "REMOTE": 0,
                                 "CLASS": "user", "TYPE": "tty", "SEAT": "seat0"}})
            self.start()
            env = {"PATH": "/usr/bin:/bin", "DISPLAY": ":7"}
            self.assertEqual(self.send_as(student, [WAKE, QUERY], env=env), "%r 0" % styled(1), self.log()[-3000:])
            self.assertIn(">> display (none) of uid %d" % student.uid, self.log())

    def test_a_user_who_names_a_file_of_roots_as_its_authority_gets_no_copy_of_it(self):
        with TestUser("a") as teacher:
            logind("c1", {"c1": {"UID": teacher.uid, "ACTIVE": 1, "REMOTE": 0, "CLASS": "user", "TYPE": "x11",
                                 "DISPLAY": ":42"}})
            secret = os.path.join(self.root, "root-only")
            with open(secret, "w") as f:
                f.write("root's")
            os.chmod(secret, 0o600)
            link = os.path.join(self.root, "link")
            os.symlink(secret, link)
            for named in (secret, link, "relative/file"):
                with self.subTest(named=named):
                    self.start()
                    env = {"PATH": "/usr/bin:/bin", "DISPLAY": "evil.example:0", "XAUTHORITY": named}
                    self.assertEqual(self.send_as(teacher, [WAKE, QUERY], env=env), "%r 0" % styled(1))
                    # logind's display of the session, not the one the program named; no authority.
                    self.assertIn(">> display :42 of uid %d, X authority none" % teacher.uid, self.log())
                    self.assertFalse(os.path.exists("/run/corvane/Xauthority"))
                    self.send_as_root([b"\x00\xff"], wait=0.1)
                    self.assertEqual(self.process.wait(timeout=60), 0)
                    shutil.rmtree(self.env["XDG_CONFIG_HOME"])


def main():
    global SERVICE
    SERVICE, rest = service_from_arguments()
    return run_in_own_namespaces(__file__, rest)


if __name__ == "__main__":
    sys.exit(main())
