#!/usr/bin/python3
"""The update program VeskUpdate among a PC's local users: root, a teacher and a student, each user
with a login session of their own (a runtime folder on a /run/user of this case's own). Whose a
request is, what a student can hold of the endpoints, whose an application's record is. Fixed
ports and process names: the cases run in a network, PID and mount namespace of their own."""

import argparse
import os
import pwd
import socket
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import test_veskupdate as base  # noqa: E402
from test_veskupdate import APP_REQ, REP, SOCKET_PORT, ZMQ_PORT, flat, ini_value, update_answer  # noqa: E402
import socket_frames as frames  # noqa: E402
import waiting  # noqa: E402
import zmtp_frames as zmtp  # noqa: E402
from own_namespaces import run_in_own_namespaces  # noqa: E402

import zmq  # noqa: E402

TEACHER = 1000
STUDENT = pwd.getpwnam("nobody").pw_uid
# Other users with sessions of their own, each in the background.
CLASSMATES = range(3001, 3009)
TEACHER_KEY = "7eac4e7000000000000000000000000000000001"
ROOT_KEY = "7007000000000000000000000000000000000002"
SLOW_KEY = "5100000000000000000000000000000000000003"
STOLEN_KEY = "5700000000000000000000000000000000000004"

# Sends one request as the user it runs as, on either endpoint, and prints the answer's code.
ASK_SCRIPT = """
import socket, sys, time, zmq
import socket_frames as frames
endpoint, port, command, payload = sys.argv[1], int(sys.argv[2]), bytes.fromhex(sys.argv[3]), bytes.fromhex(sys.argv[4])
started = time.monotonic()
if endpoint == "zmq":
    context = zmq.Context()
    dealer = context.socket(zmq.DEALER)
    dealer.setsockopt(zmq.LINGER, 0)
    dealer.connect("tcp://127.0.0.1:%d" % port)
    dealer.send_multipart([command, payload])
    print("sent", flush=True)
    reply = dealer.recv_multipart() if dealer.poll(60000) else [b"", b""]
else:
    sock = socket.create_connection(("127.0.0.1", port), timeout=60)
    print("sent", flush=True)
    sock.sendall(frames.build(command, payload))
    reply = frames.read_package(sock)
print(reply[0].hex(), reply[1].hex(), "%.3f" % (time.monotonic() - started), flush=True)
"""

# Sends one request and closes the connection at once, before any answer; prints its local port.
SEND_AND_CLOSE_SCRIPT = """
import socket, sys
import socket_frames as frames, zmtp_frames as zmtp
endpoint, port, command, payload = sys.argv[1], int(sys.argv[2]), bytes.fromhex(sys.argv[3]), bytes.fromhex(sys.argv[4])
sock = socket.create_connection(("127.0.0.1", port), timeout=30)
if endpoint == "zmq":
    sock.sendall(zmtp.opening() + zmtp.message(command, payload))
else:
    sock.sendall(frames.build(command, payload))
print(sock.getsockname()[1], flush=True)
sock.close()
"""

# Holds what one user can of both endpoints: connections left idle, connections with a frame or a
# package of nearly 1 MiB left unfinished, and ZeroMQ connections that send heartbeats and never
# read the answers. Prints "held" and keeps them until its input ends.
HOLD_SCRIPT = """
import resource, socket, sys
import socket_frames as frames, zmtp_frames as zmtp
zmq_port, socket_port, count = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
held = []
def connect(port):
    try:
        sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        held.append(sock)
        return sock
    except OSError:
        return None
def send(sock, data):
    try:
        sock.sendall(data)
    except OSError:
        pass
almost = 1024 * 1024 - 4096
for _ in range(count):
    connect(zmq_port)
    connect(socket_port)
    sock = connect(zmq_port)
    if sock:
        send(sock, zmtp.opening() + zmtp.frame_head(almost + 100) + b"z" * almost)
    sock = connect(socket_port)
    if sock:
        send(sock, frames.head_only(almost + 100, 36) + b"s" * almost)
pings = zmtp.ping() * 4096
for _ in range(count // 5):
    sock = connect(zmq_port)
    if sock:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        sock.setblocking(False)
        try:
            sock.send(zmtp.opening())
            for _ in range(4096):
                sock.send(pings)
        except OSError:
            pass
print("held", len(held), flush=True)
sys.stdin.read()
"""


# Asks, in turn and as fast as the answers come, what the service refuses: a request naming no key,
# a query of another user's application, a confirm of it, a command it does not know. Prints the
# number of answers.
REFUSED_SCRIPT = """
import socket, sys
import socket_frames as frames
port, rounds = int(sys.argv[1]), int(sys.argv[2])
asks = [(bytes.fromhex(sys.argv[i]), bytes.fromhex(sys.argv[i + 1])) for i in range(3, len(sys.argv), 2)]
sock = socket.create_connection(("127.0.0.1", port), timeout=60)
sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
answers = 0
for _ in range(rounds):
    for command, payload in asks:
        sock.sendall(frames.build(command, payload))
        if command != b"UNKNOWN":
            frames.read_package(sock)
            answers += 1
print(answers, flush=True)
"""


# Holds `count` idle connections on each endpoint; prints "held <n>" and keeps them until its input
# ends.
# Takes what it can of the folders given: an exclusive flock on each it can open, and on every lock
# file of the machine's lock folder it can open. Prints how many it holds and keeps them until its
# input ends.
HOLD_LOCKS_SCRIPT = """
import fcntl, glob, os, sys
held = 0
for path in sys.argv[2:] + glob.glob(os.path.join(sys.argv[1], "*")):
    try:
        fd = os.open(path, os.O_RDONLY)
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        held += 1
    except OSError:
        pass
print("held", held, flush=True)
sys.stdin.read()
"""

IDLE_SCRIPT = """
import socket, sys
zmq_port, socket_port, count = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
held = []
for port in (zmq_port, socket_port):
    for _ in range(count):
        try:
            held.append(socket.create_connection(("127.0.0.1", port), timeout=5))
        except OSError:
            pass
print("held", len(held), flush=True)
sys.stdin.read()
"""

def rss(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    return 0


def tcp_rows():
    """(local port, remote port, state, uid) of every IPv4 TCP socket."""
    rows = []
    with open("/proc/net/tcp") as f:
        for line in f.readlines()[1:]:
            fields = line.split()
            rows.append((int(fields[1].split(":")[1], 16), int(fields[2].split(":")[1], 16), fields[3],
                         int(fields[7])))
    return rows


class LocalUsersTest(unittest.TestCase):
    def setUp(self):
        if not os.path.isdir("/run/user"):
            self.skipTest("no /run/user to hold a session's runtime folder")
        subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=755", "corvane-test-runtime", "/run/user"], check=True)
        self.addCleanup(subprocess.run, ["umount", "-l", "/run/user"], check=True)
        for uid in (STUDENT, TEACHER, *CLASSMATES):
            os.mkdir("/run/user/%d" % uid, 0o700)
            os.chown("/run/user/%d" % uid, uid, uid)
        # logind's state: the teacher's session in front at the seat, the others in the background.
        os.makedirs("/run/systemd", exist_ok=True)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=755", "corvane-test-logind", "/run/systemd"], check=True)
        self.addCleanup(subprocess.run, ["umount", "-l", "/run/systemd"], check=True)
        for folder in ("seats", "sessions"):
            os.mkdir(os.path.join("/run/systemd", folder))
        with open("/run/systemd/seats/seat0", "w") as f:
            f.write("IS_SEAT0=1\nACTIVE=c1\nACTIVE_UID=%d\n" % TEACHER)
        with open("/run/systemd/sessions/c1", "w") as f:
            f.write("UID=%d\nACTIVE=1\nREMOTE=0\nCLASS=user\nTYPE=x11\nDISPLAY=:0\nSEAT=seat0\n" % TEACHER)
        self.machine = base.Machine()
        self.addCleanup(self.machine.close)
        self.app_dir = os.path.join(self.machine.folder, "应用")
        os.makedirs(self.app_dir)
        self.tools = base.package_manager_stand_ins(self.machine)
        self.service = self.machine.start()
        self.assertTrue(self.machine.wait_listening(), self.machine.log())

    def as_user(self, uid, script, *arguments):
        """A Python script running as `uid`, with pipes to talk to it."""
        process = subprocess.Popen(["setpriv", "--reuid=%d" % uid, "--regid=%d" % uid, "--clear-groups",
                                    "/usr/bin/python3", "-c", script, *arguments],
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                   env=dict(os.environ, PYTHONPATH=os.path.join(base.ROOT, "tests", "fakes")))
        self.addCleanup(self.end, process)
        return process

    @staticmethod
    def end(process):
        process.kill()
        process.wait()
        for pipe in (process.stdin, process.stdout):
            pipe.close()

    def ask(self, uid, endpoint, key, version="1.0", platform="Windows"):
        """Starts a request of `key` as `uid`; returns the asking process once its request is out."""
        return self.send(uid, endpoint, APP_REQ, base.request(key, self.app_dir, version=version, platform=platform))

    def send(self, uid, endpoint, command, payload):
        port = ZMQ_PORT if endpoint == "zmq" else SOCKET_PORT
        process = self.as_user(uid, ASK_SCRIPT, endpoint, str(port), command.hex(), payload.hex())
        self.assertEqual(process.stdout.readline().strip(), "sent")
        return process

    def answer_of(self, process):
        """The update code of the answer and the seconds it took."""
        line = process.stdout.readline().split()
        process.wait(timeout=60)
        self.assertEqual(len(line), 3, "no answer")
        self.assertEqual(bytes.fromhex(line[0]), REP)
        return update_answer(bytes.fromhex(line[1])).updateCode, float(line[2])

    def registered_by(self, key):
        return ini_value(self.machine.config_file(key), "Owner", "RegisteredBy")

    def test_a_request_is_served_as_the_user_of_the_connection_it_came_on(self):
        # While a slow query holds the endpoint, the student sends a request and closes its
        # connection; then the teacher and root connect (taking the numbers its connection had).
        # Each record names the user of the connection that sent it, never the next one's.
        machine = self.machine
        slow = {"status": 200, "body": flat({"hasUpdate": False}), "delay": 3}
        machine.scenario["update"][SLOW_KEY] = slow
        for key in (TEACHER_KEY, ROOT_KEY, STOLEN_KEY):
            machine.scenario["update"][key] = {"status": 200, "body": flat({"hasUpdate": False})}
        machine.save()
        for endpoint in ("zmq", "socket"):
            with self.subTest(endpoint=endpoint):
                for key in (SLOW_KEY, TEACHER_KEY, ROOT_KEY, STOLEN_KEY):
                    if os.path.exists(machine.config_file(key)):
                        os.remove(machine.config_file(key))
                port = ZMQ_PORT if endpoint == "zmq" else SOCKET_PORT
                queries = machine.log().count("appKey=" + SLOW_KEY)
                slow_asker = self.ask(0, endpoint, SLOW_KEY)
                self.assertTrue(waiting.wait_until(lambda: machine.log().count("appKey=" + SLOW_KEY) > queries, 30),
                                "the slow query did not start: " + machine.log()[-3000:])
                attacker = self.as_user(STUDENT, SEND_AND_CLOSE_SCRIPT, endpoint, str(port), APP_REQ.hex(),
                                        base.request(STOLEN_KEY, self.app_dir, version="9.9.9.9").hex())
                attacker_port = int(attacker.stdout.readline())
                attacker.wait(timeout=30)
                # Both sides closed: the service has let go of what it held of that connection.
                self.assertTrue(waiting.wait_until(lambda: all(
                    state == "06" for local, remote, state, _ in tcp_rows()
                    if local == attacker_port and remote == port), 30),
                    "the service kept the student's connection: %s %s" % (
                        [row for row in tcp_rows() if attacker_port in row[:2]], machine.log()[-3000:]))
                teacher = self.ask(TEACHER, endpoint, TEACHER_KEY)
                self.assertTrue(waiting.wait_until(lambda: any(
                    remote == port and state == "01" and uid == TEACHER for _, remote, state, uid in tcp_rows()), 30),
                    "the teacher's connection was not kept: %s %s" % (
                        [row for row in tcp_rows() if port in row[:2]], machine.log()[-3000:]))
                root = self.ask(0, endpoint, ROOT_KEY)
                for asker in (slow_asker, teacher, root):
                    self.assertEqual(self.answer_of(asker)[0], base.pb.UpdateMessage.UPDATE_NOT_EXIST, machine.log()[-3000:])
                self.assertEqual(self.registered_by(TEACHER_KEY), str(TEACHER))
                self.assertEqual(self.registered_by(ROOT_KEY), "0")
                self.assertIn(self.registered_by(STOLEN_KEY), (None, str(STUDENT)))

    def test_what_a_student_holds_leaves_the_teacher_and_root_served(self):
        machine = self.machine
        for key in (TEACHER_KEY, ROOT_KEY):
            machine.answer(key, 200, flat({"hasUpdate": False}))
        before = rss(self.service.pid)
        student = self.as_user(STUDENT, HOLD_SCRIPT, str(ZMQ_PORT), str(SOCKET_PORT), "100")
        held = student.stdout.readline().split()
        self.assertEqual(held[0], "held")
        for endpoint in ("zmq", "socket"):
            for uid, key in ((TEACHER, TEACHER_KEY), (0, ROOT_KEY)):
                code, seconds = self.answer_of(self.ask(uid, endpoint, key))
                self.assertEqual(code, base.pb.UpdateMessage.UPDATE_NOT_EXIST)
                self.assertLess(seconds, 1.0, (endpoint, uid))
        grown = rss(self.service.pid) - before
        self.assertLess(grown, 64 << 20, "the service holds %d MiB more for the student" % (grown >> 20))
        student.stdin.close()
        student.wait(timeout=30)
        self.assertIsNone(self.service.poll())


    def test_what_the_service_refuses_a_student_costs_the_log_a_line_a_second(self):
        machine = self.machine
        machine.answer(TEACHER_KEY, 200, flat({"hasUpdate": False}))
        code, _ = self.answer_of(self.ask(TEACHER, "socket", TEACHER_KEY))
        self.assertEqual(self.registered_by(TEACHER_KEY), str(TEACHER))
        asks = [(APP_REQ, base.request("../../课件", self.app_dir)), (APP_REQ, base.request(TEACHER_KEY, self.app_dir)),
                (base.CONFIRM, base.confirm(TEACHER_KEY)), (b"UNKNOWN", b"")]
        lines = machine.log().count("\n")
        started = time.monotonic()
        flood = self.as_user(STUDENT, REFUSED_SCRIPT, str(SOCKET_PORT), "1000",
                             *[part.hex() for ask in asks for part in ask])
        self.assertEqual(flood.stdout.readline().strip(), "3000")
        seconds = time.monotonic() - started
        added = machine.log().count("\n") - lines
        self.assertLess(added, 20 + 2 * seconds, "%d lines for 4000 refused requests in %.1f s: %s" % (
            added, seconds, machine.log()[-3000:]))
        self.assertEqual(self.registered_by(TEACHER_KEY), str(TEACHER))

    def test_an_application_registered_at_installation_is_no_students_to_take(self):
        # The key of the teacher's program is the same in every build: a student who asks first with
        # a version of 9.9.9.9 would make every later check find nothing to install.
        machine = self.machine
        machine.offer(TEACHER_KEY, "2.0", base.INSTALLER)
        machine.scenario["update"][TEACHER_KEY]["below"] = "2.0"
        machine.save()
        register = ["-register", TEACHER_KEY, "1.0", self.app_dir, "课件", "Windows"]
        self.assertNotEqual(machine.start(register, user=base.NOBODY).wait(timeout=30), 0)
        self.assertIsNone(self.registered_by(TEACHER_KEY), "only root registers")
        self.assertEqual(machine.start(register).wait(timeout=30), 0)

        code, _ = self.answer_of(self.ask(STUDENT, "socket", TEACHER_KEY, version="9.9.9.9"))
        self.assertEqual(code, base.pb.UpdateMessage.UPDATE_NOT_EXIST)
        told = waiting.wait_until(lambda: self.answer_of(self.ask(TEACHER, "zmq", TEACHER_KEY))[0] ==
                                  base.pb.UpdateMessage.UPDATE, 60)
        self.assertTrue(told, machine.log()[-3000:])
        config = machine.config_file(TEACHER_KEY)
        self.assertEqual((self.registered_by(TEACHER_KEY), ini_value(config, "Owner", "VersionBak")), ("0", "1.0"))
        self.assertEqual(ini_value(config, "Owner", "InstallDir"), self.app_dir)

    def test_a_students_key_never_has_root_install_a_package_of_the_students_choosing(self):
        # A fresh key, said to be a Linux application at 0.0.1: the cloud offers a Debian package of
        # some other name for it. Root's package manager never runs for a record a user made.
        machine = self.machine
        key = "5e1f000000000000000000000000000000000005"
        machine.offer(key, "0.1", base.debian_package(machine.folder, "redu5-notours", "0.1",
                                                      os.path.join(machine.folder, "redu5.deb")))
        ready = waiting.wait_until(lambda: self.answer_of(self.ask(STUDENT, "socket", key, version="0.0.1",
                                                                   platform="Linux"))[0]
                                   == base.pb.UpdateMessage.UPDATE, 60)
        self.assertTrue(ready, machine.log()[-3000:])
        confirm = self.send(STUDENT, "socket", base.CONFIRM, base.confirm(key))
        line = confirm.stdout.readline().split()
        self.assertEqual(bytes.fromhex(line[0]), base.CONFIRM_REP)
        reply = base.pb.ConfirmMessage()
        reply.ParseFromString(bytes.fromhex(line[1]))
        self.assertFalse(reply.updateConfirm, machine.log()[-3000:])
        self.assertFalse("installing the package" in machine.log(), machine.log()[-3000:])
        self.assertFalse(os.path.exists(os.path.join(self.tools, "apt-get.calls")))
        self.assertIsNone(base.ini_value(machine.config_file(key), "Owner", "Platform"), "the student chose it")

    def test_a_student_makes_a_handful_of_records(self):
        machine = self.machine
        keys = ["5e2%037x" % n for n in range(8)]
        for key in keys:
            machine.scenario["update"][key] = {"status": 200, "body": flat({"hasUpdate": False})}
        machine.save()
        for key in keys:
            self.assertEqual(self.answer_of(self.ask(STUDENT, "socket", key))[0],
                             base.pb.UpdateMessage.UPDATE_NOT_EXIST)
        made = [key for key in keys if os.path.exists(machine.config_file(key))]
        self.assertEqual(made, keys[:5])
        folder = os.path.join(machine.base, "ConfigDirectory")
        students = [name for name in os.listdir(folder)
                    if base.ini_value(os.path.join(folder, name), "Owner", "RegisteredBy") == str(STUDENT)]
        self.assertEqual(sorted(students), sorted(key + ".ini" for key in made))

    def test_the_teacher_and_root_are_answered_at_once_while_a_students_requests_hang(self):
        # The cloud hangs on the student's keys: each of the student's requests waits for it.
        machine = self.machine
        student_keys = ["5e3%037x" % n for n in range(8)]
        for key in student_keys:
            machine.scenario["update"][key] = {"status": 200, "body": flat({"hasUpdate": False}), "delay": 40}
        for key in (TEACHER_KEY, ROOT_KEY):
            machine.scenario["update"][key] = {"status": 200, "body": flat({"hasUpdate": False})}
        machine.save()
        for n, key in enumerate(student_keys):
            self.ask(STUDENT, ("zmq", "socket")[n % 2], key)
        self.assertTrue(waiting.wait_until(lambda: any("appKey=" + key in machine.log() for key in student_keys), 30),
                        machine.log()[-3000:])
        for endpoint in ("zmq", "socket"):
            for uid, key in ((TEACHER, TEACHER_KEY), (0, ROOT_KEY)):
                code, seconds = self.answer_of(self.ask(uid, endpoint, key))
                self.assertEqual(code, base.pb.UpdateMessage.UPDATE_NOT_EXIST)
                self.assertLess(seconds, 1.0, (endpoint, uid, machine.log()[-3000:]))

    def test_locks_a_student_takes_keep_no_record_write_waiting(self):
        # The records folder is root's and open to read, as the service makes it: a student can open
        # it and hold an flock on it, and on every folder above. No write of a record waits on that.
        machine = self.machine
        for key in (TEACHER_KEY, ROOT_KEY):
            machine.answer(key, 200, flat({"hasUpdate": False}))
        records = os.path.dirname(machine.config_file(TEACHER_KEY))
        os.makedirs(records, exist_ok=True)
        folders = [records]
        while folders[-1] != os.path.dirname(machine.root):
            folders.append(os.path.dirname(folders[-1]))
        student = self.as_user(STUDENT, HOLD_LOCKS_SCRIPT, os.path.join(machine.root, "locks"), *folders)
        held = student.stdout.readline().split()
        self.assertEqual(held[0], "held")
        self.assertGreaterEqual(int(held[1]), 1, "the student took no lock: the case shows nothing")
        for endpoint in ("zmq", "socket"):
            for uid, key in ((TEACHER, TEACHER_KEY), (0, ROOT_KEY)):
                code, seconds = self.answer_of(self.ask(uid, endpoint, key))
                self.assertEqual(code, base.pb.UpdateMessage.UPDATE_NOT_EXIST, machine.log()[-3000:])
                self.assertLess(seconds, 5.0, (endpoint, uid, machine.log()[-3000:]))
        self.assertEqual(self.registered_by(TEACHER_KEY), str(TEACHER))
        started = time.monotonic()
        register = machine.start(["-register", TEACHER_KEY, "1.0", self.app_dir, "课件", "Windows"])
        self.assertEqual(register.wait(timeout=60), 0)
        self.assertLess(time.monotonic() - started, 10.0)
        self.assertEqual(self.registered_by(TEACHER_KEY), "0")

    def test_the_teacher_at_the_screen_is_served_while_other_users_hold_every_shared_place(self):
        machine = self.machine
        machine.answer(TEACHER_KEY, 200, flat({"hasUpdate": False}))
        for uid in CLASSMATES:
            holder = self.as_user(uid, IDLE_SCRIPT, str(ZMQ_PORT), str(SOCKET_PORT), "8")
            self.assertEqual(holder.stdout.readline().split(), ["held", "16"])
        # Every place the users share is taken: a user in the background is refused.
        refused = self.as_user(STUDENT, IDLE_SCRIPT, str(ZMQ_PORT), str(SOCKET_PORT), "1")
        refused.stdout.readline()
        self.assertTrue(waiting.wait_until(lambda: "users hold 64 connections in all" in machine.log(), 30),
                        machine.log()[-3000:])
        for endpoint in ("zmq", "socket"):
            code, seconds = self.answer_of(self.ask(TEACHER, endpoint, TEACHER_KEY))
            self.assertEqual(code, base.pb.UpdateMessage.UPDATE_NOT_EXIST, endpoint)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--protoc", required=True)
    parser.add_argument("--proto", required=True)
    args, rest = parser.parse_known_args()
    base.ARGS = args
    if os.environ.get("CORVANE_TEST_OWN_NAMESPACES") == "1":
        base.pb = base.message_module(args.protoc, args.proto)
    return run_in_own_namespaces(__file__, rest)


if __name__ == "__main__":
    sys.exit(main())
