#!/usr/bin/python3
"""The update program VeskUpdate as it runs: its endpoints on 127.0.0.1 (framed packages on 39172,
ZeroMQ at ListenPort), the applications' queries and confirms against a fake cloud, whom it serves,
its command line, the package web server check and its stop. Fixed ports and process names: the
cases run in a network and PID namespace of their own."""

import argparse
import atexit
import glob
import hashlib
import importlib
import json
import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import unittest
import zipfile
import io
import stat

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
sys.path.insert(0, os.path.join(ROOT, "tests", "fakes"))

import socket_frames as frames  # noqa: E402
import waiting  # noqa: E402
from own_namespaces import run_in_own_namespaces  # noqa: E402

import zmq  # noqa: E402

APP_REQ = b"69ABCA45-A222-4179-BF79-B24FE175E8D9"
REP = b"4D22ED11-41A4-41E5-9D11-8858F3D8F319"
CONFIRM = b"1E8FA1BA-CFEC-46A3-BAB8-88262F45E51F"
CONFIRM_REP = b"A6831E79124748178DD7D2D8645CDF9B"
SOCKET_PORT = 39172
ZMQ_PORT = 40000
KEY = "5a1b2c3d4e5f60718293a4b5c6d7e8f901234567"
OTHER_KEY = "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c"
# An installer that records the arguments it was given beside itself.
INSTALLER = b"#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/argv\"\n# \xe5\xae\x89\xe8\xa3\x85\n"
NOBODY = "nobody"
NOGROUP = "nogroup"

ARGS = None
pb = None


def wait_until(predicate, timeout=30.0):
    return waiting.wait_until(predicate, timeout)


def ini_value(path, section, key):
    """A value of an INI file, as the service writes them (names without regard to case)."""
    current = None
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if line.startswith("["):
                    current = line[1:-1].strip().lower()
                elif "=" in line and current == section.lower():
                    name, value = line.split("=", 1)
                    if name.strip().lower() == key.lower():
                        return value.strip()
    except OSError:
        pass
    return None


def write_ini(path, sections):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        for section, values in sections.items():
            f.write("[%s]\n" % section)
            for key, value in values.items():
                f.write("%s=%s\n" % (key, value))


def request(key, install_dir, version="1.0", update_type=1, ip=None, name="课件", platform="Windows"):
    message = pb.RequestMessage(appKey=key.encode(), appName=name.encode(), version=version.encode(),
                                platform=platform.encode(), installDir=install_dir.encode(), updateType=update_type)
    if ip is not None:
        message.ip = ip.encode()
        message.upperAppKey = OTHER_KEY.encode()
    return message.SerializeToString()


def confirm(key):
    return pb.ConfirmMessage(updateConfirm=True, appKey=key.encode()).SerializeToString()


def read_text(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return None


def flat(answer):
    """The cloud's answer as it writes it: compact JSON."""
    return json.dumps(answer, separators=(",", ":"), ensure_ascii=False)


def update_answer(payload):
    answer = pb.UpdateMessage()
    answer.ParseFromString(payload)
    return answer


class Machine:
    """A private machine root with the update service's folders, a fake cloud and its scenario."""

    def __init__(self, owner=None, prefix=()):
        """`prefix`: the command that the cloud and the program run under (a network namespace)."""
        self.prefix = list(prefix)
        self.folder = tempfile.mkdtemp(prefix="veskupdate-")
        os.chmod(self.folder, 0o755)
        self.root = os.path.join(self.folder, "system")
        self.base = os.path.join(self.root, "Tavix", "Veskupdate", "veskupdate")
        self.nginx = os.path.join(self.root, "Tavix", "Veskupdate", "veskupdate-nginx")
        os.makedirs(self.base)
        if owner is not None:
            for path in (self.root, os.path.join(self.root, "Tavix"), os.path.dirname(self.base), self.base):
                os.chown(path, owner, owner)
        self.processes = []
        self.scenario_path = os.path.join(self.folder, "scenario.json")
        self.scenario = {"update": {}, "files": {}}
        self.save()
        self.cloud = subprocess.Popen([*self.prefix, sys.executable,
                                       os.path.join(ROOT, "tests", "fakes", "update_cloud.py"),
                                       "--folder", os.path.join(self.folder, "cloud"), "--scenario",
                                       self.scenario_path], stdout=subprocess.PIPE, text=True)
        lines = {}
        while "PORT" not in lines:
            word, _, value = self.cloud.stdout.readline().strip().partition(" ")
            lines[word] = value
        self.requests = []
        threading.Thread(target=self.drain_cloud, daemon=True).start()
        self.url = "https://127.0.0.1:%s" % lines["PORT"]
        ca = os.path.join(self.folder, "ca.pem")
        shutil.copy(lines["CA"], ca)
        os.chmod(ca, 0o644)
        write_ini(os.path.join(self.base, "VeskUpdate.ini"),
                  {"VeskUpdate": {"CloudURL": self.url, "CloudCAFile": ca, "RetryPauseSeconds": "1",
                                  "ListenPort": str(ZMQ_PORT)}})
        if owner is not None:
            os.chown(os.path.join(self.base, "VeskUpdate.ini"), owner, owner)
        self.env = dict(os.environ, CORVANE_SYSTEM_ROOT=self.root, HOME=self.folder,
                        XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                        XDG_RUNTIME_DIR=os.path.join(self.folder, "run"))

    def drain_cloud(self):
        for line in self.cloud.stdout:
            if line.startswith("REQUEST "):
                self.requests.append(json.loads(line[len("REQUEST "):])["path"])

    def save(self):
        with open(self.scenario_path + ".tmp", "w") as f:
            json.dump(self.scenario, f)
        os.replace(self.scenario_path + ".tmp", self.scenario_path)

    def offer(self, key, version, content, stall=False):
        name = "%s-%s.exe" % (key, version)
        self.scenario["update"][key] = {"status": 200, "body": flat({
            "hasUpdate": True, "delta": False, "isForceInstall": False, "name": "课件", "originVersionCode": "1.0",
            "targetVersionCode": version, "downloadUrl": self.url + "/files/" + name,
            "fileMd5": hashlib.md5(content).hexdigest()})}
        self.scenario["files"][name] = {"status": 200, "body_hex": content.hex(), "stall": stall}
        self.save()

    def answer(self, key, status, body):
        self.scenario["update"][key] = {"status": status, "body": body}
        self.save()

    def config_file(self, key):
        return os.path.join(self.base, "ConfigDirectory", key + ".ini")

    def download_folder(self, key):
        return os.path.join(self.base, "NginxDownload", key)

    def log(self):
        text = ""
        for path in sorted(glob.glob(os.path.join(self.base, "logs", "VeskUpdate-Server*.log"))):
            with open(path, errors="replace") as f:
                text += f.read()
        return text

    def start(self, args=(), user=None, stderr=subprocess.DEVNULL):
        command = [*self.prefix, ARGS.program, *args]
        if user is not None:
            command = ["setpriv", "--reuid=" + user, "--regid=" + NOGROUP, "--clear-groups", *command]
        process = subprocess.Popen(command, env=self.env, stdout=subprocess.DEVNULL, stderr=stderr)
        self.processes.append(process)
        return process

    def wait_listening(self):
        return wait_until(lambda: all(line in self.log() for line in ("UpdateSocketServer server listen=",
                                                                      "init router addr=")))

    def close(self):
        """Ends what a case left running: our programs and a service the service table started."""
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait()
        pid = ini_value(os.path.join(self.root, "services", "services.ini"), "VeskUpdate", "Pid")
        if pid and int(pid) > 0:
            try:
                os.kill(int(pid), signal.SIGKILL)
                os.waitpid(int(pid), 0)
            except (ProcessLookupError, ChildProcessError):
                pass
        self.cloud.kill()
        self.cloud.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


def debian_package(folder, name, version, path):
    """A package file as dpkg-deb builds it, `name` at `version`, at `path`; its bytes."""
    tree = os.path.join(folder, "包-%s-%s" % (name, version))
    os.makedirs(os.path.join(tree, "DEBIAN"))
    with open(os.path.join(tree, "DEBIAN", "control"), "w") as f:
        f.write("Package: %s\nVersion: %s\nArchitecture: all\nMaintainer: T <t@t.invalid>\nDescription: x\n"
                % (name, version))
    subprocess.run(["dpkg-deb", "--build", "--root-owner-group", tree, path], check=True, stdout=subprocess.DEVNULL)
    with open(path, "rb") as f:
        return f.read()


def package_manager_stand_ins(machine):
    """The package manager as the machine's program would run it as root: apt-get records its calls
    in "apt-get.calls" and succeeds, no package is installed, dpkg orders versions. The folder."""
    tools = os.path.join(machine.folder, "工具")
    os.makedirs(tools)
    for name, body in (("apt-get", "exit 0"), ("dpkg-query", "exit 1"), ("dpkg", 'exec /usr/bin/dpkg "$@"')):
        with open(os.path.join(tools, name), "w") as f:
            f.write('#!/bin/sh\necho "$*" >> "%s/%s.calls"\n%s\n' % (tools, name, body))
        os.chmod(os.path.join(tools, name), 0o755)
    machine.env["CORVANE_SYSTEM_TOOLS"] = tools
    return tools


def stop(process, signal_number=signal.SIGTERM):
    process.send_signal(signal_number)
    return process.wait(timeout=20)


class SocketPeer:
    def __init__(self):
        self.sock = socket.create_connection(("127.0.0.1", SOCKET_PORT), timeout=60)

    def ask(self, command, payload):
        self.sock.sendall(frames.build(command, payload))
        return frames.read_package(self.sock)

    def close(self):
        self.sock.close()


class ZmqPeer:
    def __init__(self, context):
        self.sock = context.socket(zmq.DEALER)
        self.sock.setsockopt(zmq.LINGER, 0)
        self.sock.connect("tcp://127.0.0.1:%d" % ZMQ_PORT)

    def send(self, *parts):
        self.sock.send_multipart(list(parts))

    def receive(self, timeout_ms=60000):
        if not self.sock.poll(timeout_ms):
            return None
        return self.sock.recv_multipart()

    def close(self):
        self.sock.close()


def closed_by_peer(sock):
    """True when the peer closes the connection (with unread bytes the kernel resets it) before sending."""
    try:
        return sock.recv(100) == b""
    except ConnectionResetError:
        return True


def listening(port):
    """Local addresses listening on `port` (from /proc/net/tcp)."""
    found = []
    with open("/proc/net/tcp") as f:
        for line in f.readlines()[1:]:
            fields = line.split()
            address, port_hex = fields[1].split(":")
            if fields[3] == "0A" and int(port_hex, 16) == port:
                found.append(socket.inet_ntoa(bytes.fromhex(address)[::-1]))
    return found


def run_as(user, script, *arguments, timeout=60):
    env = dict(os.environ, PYTHONPATH=os.path.join(ROOT, "tests", "fakes"))
    return subprocess.run(["setpriv", "--reuid=" + user, "--regid=" + NOGROUP, "--clear-groups", "/usr/bin/python3",
                           "-c", script, *arguments], capture_output=True, text=True, timeout=timeout, env=env)


class ServingApplicationsTest(unittest.TestCase):
    """One service for every case of the class: queries, confirms, both endpoints, bad input."""

    @classmethod
    def setUpClass(cls):
        cls.machine = Machine()
        cls.app_dir = os.path.join(cls.machine.folder, "应用")
        os.makedirs(cls.app_dir)
        cls.service = cls.machine.start()
        assert cls.machine.wait_listening(), cls.machine.log()
        cls.context = zmq.Context()

    @classmethod
    def tearDownClass(cls):
        cls.context.term()
        assert stop(cls.service) == 0
        cls.machine.close()

    def ask(self, key, **kwargs):
        peer = SocketPeer()
        try:
            command, payload = peer.ask(APP_REQ, request(key, self.app_dir + "/", **kwargs))
        finally:
            peer.close()
        self.assertEqual(command, REP)
        return update_answer(payload)

    def ready(self, key):
        """The answer to a query of `key` when it offers an update, else None."""
        answer = self.ask(key)
        return answer if answer.updateCode == pb.UpdateMessage.UPDATE else None

    def test_a_query_is_answered_then_the_package_comes_and_installs(self):
        machine = self.machine
        machine.offer(KEY, "1.1", INSTALLER)
        first = self.ask(KEY)
        self.assertEqual(first.updateCode, pb.UpdateMessage.UPDATE_NOT_EXIST)
        installer = os.path.join(machine.download_folder(KEY), "1.1.exe")
        answer = wait_until(lambda: self.ready(KEY), 60)
        self.assertTrue(answer, machine.log())
        self.assertEqual(answer.updateFileName.decode(), installer)
        self.assertEqual(answer.updateFileType, pb.UpdateMessage.INSTALLER)
        self.assertEqual(answer.updateVersion, b"1.1")
        config = machine.config_file(KEY)
        self.assertEqual(ini_value(config, "Owner", "UpdateType"), "ManualUpdate")
        self.assertEqual(ini_value(config, "Owner", "InstallDir"), self.app_dir)
        self.assertEqual(ini_value(config, "Owner", "AppName"), "课件")

        # Two connections at once: each gets the answer to its own query.
        ready, none = SocketPeer(), SocketPeer()
        machine.answer(OTHER_KEY, 200, flat({"hasUpdate": False}))
        none.sock.sendall(frames.build(APP_REQ, request(OTHER_KEY, self.app_dir)))
        ready.sock.sendall(frames.build(APP_REQ, request(KEY, self.app_dir)))
        self.assertEqual(update_answer(frames.read_package(ready.sock)[1]).updateCode, pb.UpdateMessage.UPDATE)
        self.assertEqual(update_answer(frames.read_package(none.sock)[1]).updateCode,
                         pb.UpdateMessage.UPDATE_NOT_EXIST)
        ready.close()
        none.close()

        peer = SocketPeer()
        command, payload = peer.ask(CONFIRM, confirm(KEY))
        peer.close()
        self.assertEqual(command, CONFIRM_REP)
        reply = pb.ConfirmMessage()
        reply.ParseFromString(payload)
        self.assertEqual((reply.updateConfirm, reply.appKey), (True, KEY.encode()))
        argv = os.path.join(machine.download_folder(KEY), "argv")
        self.assertTrue(wait_until(lambda: read_text(argv) == "/S\n"))

        # A cloud that cannot be asked: the ready package is still offered, and a query without one
        # gets no answer, never "no update". The answer to a later query on the same connection
        # comes first.
        machine.answer(KEY, 500, "down")
        unasked = "8" * 40
        machine.answer(unasked, 200, "<html>维护中</html>")
        peer = SocketPeer()
        peer.sock.sendall(frames.build(APP_REQ, request(unasked, self.app_dir)))
        command, payload = peer.ask(APP_REQ, request(KEY, self.app_dir))
        peer.close()
        answer = update_answer(payload)
        self.assertEqual((command, answer.updateCode, answer.updateFileName.decode()),
                         (REP, pb.UpdateMessage.UPDATE, installer), machine.log()[-4000:])
        self.assertTrue(os.path.exists(installer), "a failed query keeps the package")
        self.assertIn("the cloud could not be asked and no update is ready: no answer", machine.log())
        machine.answer(KEY, 200, flat({"hasUpdate": False}))
        self.assertEqual(self.ask(KEY).updateCode, pb.UpdateMessage.UPDATE_NOT_EXIST)
        self.assertFalse(os.path.exists(machine.download_folder(KEY)))

    def test_a_delta_confirm_without_its_scripts_is_false(self):
        key = "d" * 40
        write_ini(self.machine.config_file(key), {"Owner": {
            "AppKey": key, "VersionBak": "1.0", "Version": "2.0", "InstallDir": self.app_dir, "IsDeltaUpdate": "true"}})
        peer = SocketPeer()
        command, payload = peer.ask(CONFIRM, confirm(key))
        peer.close()
        reply = pb.ConfirmMessage()
        reply.ParseFromString(payload)
        self.assertEqual((command, reply.updateConfirm, reply.appKey), (CONFIRM_REP, False, key.encode()))
        self.assertEqual(ini_value(self.machine.config_file(key), "Owner", "VersionBak"), "1.0")

    def test_the_zeromq_endpoint_answers_dealers_and_drops_the_rest(self):
        self.assertEqual(listening(ZMQ_PORT), ["127.0.0.1"])
        self.assertEqual(listening(SOCKET_PORT), ["127.0.0.1"])
        key = "e" * 40
        self.machine.answer(key, 200, flat({"hasUpdate": False}))
        peer = ZmqPeer(self.context)
        peer.send(b"Ping")
        peer.send(b"Ping", b"")
        peer.send(b"", APP_REQ, request(key, self.app_dir))
        peer.send(APP_REQ.lower(), request(key, self.app_dir))
        peer.send(APP_REQ, request(key, self.app_dir))
        reply = peer.receive()
        self.assertIsNotNone(reply, self.machine.log())
        self.assertEqual(reply[0], REP, "the first answer is that of the only well-formed query")
        self.assertEqual(update_answer(reply[1]).updateCode, pb.UpdateMessage.UPDATE_NOT_EXIST)
        peer.send(CONFIRM, confirm("f" * 40))
        reply = peer.receive()
        self.assertEqual(reply[0], CONFIRM_REP)
        self.assertIn("Router receive:Ping", self.machine.log())

        # A whole update over the DEALER: the query that starts the download, the ready update, the install.
        key = "9" * 40
        self.machine.offer(key, "2.0", INSTALLER)

        def zmq_ready():
            peer.send(APP_REQ, request(key, self.app_dir))
            answer = update_answer(peer.receive()[1])
            return answer if answer.updateCode == pb.UpdateMessage.UPDATE else None

        answer = wait_until(zmq_ready, 60)
        self.assertTrue(answer, self.machine.log())
        installer = os.path.join(self.machine.download_folder(key), "2.0.exe")
        self.assertEqual((answer.updateFileName.decode(), answer.updateVersion), (installer, b"2.0"))
        peer.send(CONFIRM, confirm(key))
        command, payload = peer.receive()
        reply = pb.ConfirmMessage()
        reply.ParseFromString(payload)
        self.assertEqual((command, reply.updateConfirm, reply.appKey), (CONFIRM_REP, True, key.encode()))
        argv = os.path.join(self.machine.download_folder(key), "argv")
        self.assertTrue(wait_until(lambda: read_text(argv) == "/S\n"))
        peer.close()

    def test_bad_input_is_answered_or_dropped_and_others_are_still_served(self):
        machine = self.machine
        machine.answer("c" * 40, 200, flat({"hasUpdate": False}))
        for key, install_dir in (("../../x", self.app_dir), ("a/b", self.app_dir), ("c" * 41, self.app_dir),
                                 ("", self.app_dir), ("c" * 40, "relative/x")):
            peer = SocketPeer()
            command, payload = peer.ask(APP_REQ, request(key, install_dir))
            peer.close()
            self.assertEqual((command, update_answer(payload).updateCode), (REP, pb.UpdateMessage.UPDATE_NOT_EXIST),
                             key)
        self.assertFalse(os.path.exists(machine.config_file("c" * 40)), "relative installDir records nothing")
        config_dir = os.path.join(machine.base, "ConfigDirectory")
        for name in os.listdir(config_dir):
            self.assertRegex(name, "^[0-9a-f]{40}[.]ini$")
        self.assertFalse(os.path.exists(os.path.normpath(os.path.join(config_dir, "../../x.ini"))))
        self.assertFalse(os.path.exists(os.path.join(config_dir, "a")))

        peer = SocketPeer()
        command, payload = peer.ask(APP_REQ, b"\xff\x01 not a message")
        self.assertEqual(update_answer(payload).updateCode, pb.UpdateMessage.UPDATE_NOT_EXIST)
        peer.close()

        idle = [socket.create_connection(("127.0.0.1", SOCKET_PORT)) for _ in range(500)]
        big = socket.create_connection(("127.0.0.1", SOCKET_PORT), timeout=30)
        big.sendall(frames.head_only(2 * 1024 * 1024 + 36, 36) + APP_REQ)
        self.assertTrue(closed_by_peer(big), "a 2 MiB package closes its connection")
        big.close()
        gone = socket.create_connection(("127.0.0.1", SOCKET_PORT))
        gone.sendall(frames.build(b"Ping", b"") + frames.build(APP_REQ, request("c" * 40, self.app_dir)))
        gone.close()
        self.assertEqual(self.ask("c" * 40).updateCode, pb.UpdateMessage.UPDATE_NOT_EXIST)
        for s in idle:
            s.close()
        self.assertEqual(self.service.poll(), None)

    def test_a_user_without_a_session_gets_nothing_on_either_endpoint(self):
        script = """
import socket, sys, zmq, socket_frames as frames
s = socket.create_connection(("127.0.0.1", %d), timeout=30)
try:
    s.sendall(frames.build(bytes.fromhex(sys.argv[1]), bytes.fromhex(sys.argv[2])))
    print("socket", s.recv(100))
except ConnectionError:
    print("socket", b"")
c = zmq.Context()
d = c.socket(zmq.DEALER)
d.setsockopt(zmq.LINGER, 0)
d.connect("tcp://127.0.0.1:%d")
d.send_multipart([bytes.fromhex(sys.argv[1]), bytes.fromhex(sys.argv[2])])
print("sent", flush=True)
sys.stdin.readline()
print("zmq", d.poll(0))
""" % (SOCKET_PORT, ZMQ_PORT)
        key = "b" * 40
        before = self.machine.log().count("its connection belongs to no served user")
        child = subprocess.Popen(["setpriv", "--reuid=" + NOBODY, "--regid=" + NOGROUP, "--clear-groups",
                                  "/usr/bin/python3", "-c", script, APP_REQ.hex(), request(key, self.app_dir).hex()],
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                 env=dict(os.environ, PYTHONPATH=os.path.join(ROOT, "tests", "fakes")))
        self.assertEqual(child.stdout.readline().strip(), "socket b''")
        self.assertEqual(child.stdout.readline().strip(), "sent")
        self.assertTrue(wait_until(
            lambda: self.machine.log().count("its connection belongs to no served user") > before), self.machine.log())
        child.stdin.write("\n")
        child.stdin.flush()
        self.assertEqual(child.stdout.readline().strip(), "zmq 0")
        child.wait(timeout=30)
        self.assertFalse(os.path.exists(self.machine.config_file(key)))

    def test_only_root_records_an_upper_service(self):
        key = "a" * 40
        self.machine.offer(key, "1.1", INSTALLER)
        self.assertEqual(self.ask(key, ip="10.0.0.9").updateCode, pb.UpdateMessage.UPDATE_NOT_EXIST)
        self.assertEqual(ini_value(self.machine.config_file(key), "Upper", "ServerIp"), "10.0.0.9")


def delta_archive(files):
    """A delta archive with the files {name: text}."""
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w") as archive:
        for name, text in files.items():
            archive.writestr(name, text)
    return data.getvalue()


STUDENT_SCRIPT = """
import socket, sys, socket_frames as frames
s = socket.create_connection(("127.0.0.1", %d), timeout=60)
s.sendall(frames.build(bytes.fromhex(sys.argv[1]), bytes.fromhex(sys.stdin.read())))
command, payload = frames.read_package(s)
print(command.hex(), payload.hex())
""" % SOCKET_PORT


class StudentWithASessionTest(unittest.TestCase):
    """Another local user with a login session ("nobody" with its runtime folder, on a file system
    of this namespace's own) against the service as root: what it may change and what runs."""

    def setUp(self):
        if not os.path.isdir("/run/user"):
            self.skipTest("no /run/user to hold a session's runtime folder")
        subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=755", "corvane-test-runtime", "/run/user"], check=True)
        self.addCleanup(subprocess.run, ["umount", "-l", "/run/user"], check=True)
        self.student = pwd.getpwnam(NOBODY).pw_uid
        os.mkdir("/run/user/%d" % self.student, 0o700)
        os.chown("/run/user/%d" % self.student, self.student, self.student)
        self.machine = Machine()
        self.addCleanup(self.machine.close)
        self.app_dir = os.path.join(self.machine.folder, "应用")
        os.makedirs(self.app_dir)
        self.service = self.machine.start()
        self.assertTrue(self.machine.wait_listening(), self.machine.log())

    def as_root(self, command, payload):
        peer = SocketPeer()
        try:
            return peer.ask(command, payload)
        finally:
            peer.close()

    def as_student(self, command, payload):
        result = subprocess.run(["setpriv", "--reuid=" + NOBODY, "--regid=" + NOGROUP, "--clear-groups",
                                 "/usr/bin/python3", "-c", STUDENT_SCRIPT, command.hex()], input=payload.hex(),
                                capture_output=True, text=True, timeout=60,
                                env=dict(os.environ, PYTHONPATH=os.path.join(ROOT, "tests", "fakes")))
        self.assertEqual(result.returncode, 0, result.stderr)
        command, payload = result.stdout.split()
        return bytes.fromhex(command), bytes.fromhex(payload)

    def confirmed(self, answer):
        command, payload = answer
        self.assertEqual(command, CONFIRM_REP)
        reply = pb.ConfirmMessage()
        reply.ParseFromString(payload)
        return reply.updateConfirm

    def cycles_ended(self, key):
        """The update cycles for `key` that ended: the service's own cycle at its start, or another
        application's, may end in between."""
        threads = set()
        ended = 0
        for line in self.machine.log().splitlines():
            fields = line.split()
            thread = fields[2] if len(fields) > 2 else None
            if "Begin DownloadProgram" in line and key + ".ini" in line:
                threads.add(thread)
            elif "----End DownloadProgram----" in line and thread in threads:
                ended += 1
        return ended

    def offer_delta(self, key, files):
        content = delta_archive(files)
        name = "%s-1.0-1.1.zip" % key
        self.machine.scenario["update"][key] = {"status": 200, "body": flat({
            "hasUpdate": True, "delta": True, "isForceInstall": False, "name": "课件", "originVersionCode": "1.0",
            "targetVersionCode": "1.1", "downloadUrl": self.machine.url + "/files/" + name,
            "fileMd5": hashlib.md5(content).hexdigest()})}
        self.machine.scenario["files"][name] = {"status": 200, "body_hex": content.hex()}
        self.machine.save()

    def setuid_files_of_root(self):
        found = []
        for folder, folders, files in os.walk(self.machine.folder):
            for name in folders + files:
                info = os.lstat(os.path.join(folder, name))
                if info.st_uid == 0 and info.st_mode & (stat.S_ISUID | stat.S_ISGID) and not stat.S_ISDIR(info.st_mode):
                    found.append(os.path.join(folder, name))
        return found

    def test_another_applications_record_package_and_install_stay_its_own(self):
        machine = self.machine
        machine.offer(KEY, "1.1", INSTALLER)
        self.as_root(APP_REQ, request(KEY, self.app_dir))
        self.assertTrue(wait_until(lambda: update_answer(self.as_root(APP_REQ, request(KEY, self.app_dir))[1])
                                   .updateCode == pb.UpdateMessage.UPDATE, 60), machine.log())
        config = machine.config_file(KEY)
        with open(config, "a") as f:
            f.write("\n[Upper]\nUpdateType=CIRROVA\n")
        installer = os.path.join(machine.download_folder(KEY), "1.1.exe")

        command, payload = self.as_student(APP_REQ, request(KEY, "/nonexistent/app", version="99.0", ip="10.0.0.9",
                                                            name="别人"))
        self.assertEqual(command, REP)
        self.assertFalse(self.confirmed(self.as_student(CONFIRM, confirm(KEY))))

        self.assertTrue(os.path.exists(installer), "the package stays")
        self.assertIsNone(read_text(os.path.join(machine.download_folder(KEY), "argv")), "nothing was installed")
        for section, key, value in (("Owner", "VersionBak", "1.0"), ("Owner", "InstallDir", self.app_dir),
                                    ("Owner", "AppName", "课件"), ("Owner", "RegisteredBy", "0"),
                                    ("Upper", "UpdateType", "CIRROVA"), ("Upper", "ServerIp", None)):
            self.assertEqual(ini_value(config, section, key), value, (section, key))
        self.assertEqual(update_answer(self.as_root(APP_REQ, request(KEY, self.app_dir))[1]).updateCode,
                         pb.UpdateMessage.UPDATE)

        # The daily pass (its first run is at the start) keeps a record whose folder is missing now.
        with open(config, encoding="utf-8") as f:
            text = f.read()
        with open(config, "w", encoding="utf-8") as f:
            f.write(text.replace("InstallDir=" + self.app_dir, "InstallDir=/nonexistent/app"))
        self.assertEqual(stop(self.service), 0)
        logged = machine.log().count("CheckNginxState End")
        self.service = machine.start()
        self.assertTrue(wait_until(lambda: machine.log().count("CheckNginxState End") > logged), machine.log())
        self.assertEqual(ini_value(config, "Upper", "UpdateType"), "CIRROVA")
        self.assertEqual(ini_value(config, "Owner", "AppKey"), KEY)

    def test_a_delta_update_never_copies_or_runs_what_a_student_chose_or_wrote_as_root(self):
        machine = self.machine
        homes = os.path.join(machine.folder, "家")
        student_home = os.path.join(homes, "学生")
        teacher_home = os.path.join(homes, "教师")
        os.makedirs(student_home)
        os.makedirs(teacher_home, mode=0o700)
        program = os.path.join(student_home, "程序")
        shutil.copy("/bin/true", program)
        ran = os.path.join(machine.folder, "ran")
        script = os.path.join(student_home, "DelatUpdateUninstall.bat")
        with open(script, "w") as f:
            f.write("id -u >> %s\n" % ran)
        for path in (student_home, program, script):
            os.chown(path, self.student, self.student)
        os.chmod(program, 0o4755)
        secret = os.path.join(teacher_home, "私密.txt")
        with open(secret, "w") as f:
            f.write("答案")
        os.chmod(secret, 0o600)
        os.chown(teacher_home, 1000, 1000)
        os.chown(secret, 1000, 1000)
        self.offer_delta(OTHER_KEY, {"After.bat": "id -u >> %s\n" % ran})
        self.offer_delta(KEY, {"After.bat": "id -u >> %s\n" % ran})

        # The student's own applications, their folder "/" or the shared one of the homes. The
        # cloud offers the first nothing: were "/" taken, no copy of the whole system would start.
        root_key = "e" * 40
        machine.answer(root_key, 200, flat({"hasUpdate": False}))
        for install_dir in ("/", "//"):
            command, payload = self.as_student(APP_REQ, request(root_key, install_dir, name="学生"))
            self.assertEqual((command, update_answer(payload).updateCode), (REP, pb.UpdateMessage.UPDATE_NOT_EXIST))
        self.assertFalse(os.path.exists(machine.config_file(root_key)), "a request naming / records nothing")
        ended = self.cycles_ended(OTHER_KEY)
        command, _ = self.as_student(APP_REQ, request(OTHER_KEY, homes, name="学生"))
        self.assertEqual(command, REP)
        self.assertTrue(wait_until(lambda: self.cycles_ended(OTHER_KEY) > ended), machine.log())
        config = machine.config_file(OTHER_KEY)
        self.assertEqual(ini_value(config, "Owner", "RegisteredBy"), str(self.student))
        self.assertIsNone(ini_value(config, "Owner", "InstallDir"))
        self.assertIsNone(ini_value(config, "Owner", "AppName"))
        self.assertFalse(self.confirmed(self.as_student(CONFIRM, confirm(OTHER_KEY))))

        # Root names the homes' folder itself: the copy refuses the student's folder in it.
        ended = self.cycles_ended(KEY)
        self.as_root(APP_REQ, request(KEY, homes, name="学生"))
        self.assertTrue(wait_until(lambda: self.cycles_ended(KEY) > ended), machine.log())
        self.assertIn("refused to copy into or out of " + homes + "/", machine.log())
        self.assertNotEqual(ini_value(machine.config_file(KEY), "Owner", "DeltaReady"), "true")

        self.assertIsNone(read_text(ran), "nothing the student wrote ran")
        self.assertEqual(self.setuid_files_of_root(), [])
        copied = os.path.join(machine.folder, "学生_1.1")
        for name in ("学生/程序", "教师/私密.txt"):
            self.assertFalse(os.path.exists(os.path.join(copied, name)), name)

    def test_a_request_and_an_applications_record_are_bounded(self):
        machine = self.machine
        machine.answer(KEY, 200, flat({"hasUpdate": False}))
        lower = lambda count, first=0: [pb.AppInfo(appKey=("%040x" % (first + i)).encode(), version=b"1.0",
                                                   platform=b"Windows", upperAppKey=KEY.encode())
                                     for i in range(count)]

        def ask(apps):
            message = pb.RequestMessage()
            message.ParseFromString(request(KEY, self.app_dir))
            message.app.extend(apps)
            return self.as_student(APP_REQ, message.SerializeToString())

        huge = lower(10000)
        command, payload = ask(huge)
        self.assertEqual(command, REP)
        self.assertEqual(update_answer(payload).updateCode, pb.UpdateMessage.UPDATE_NOT_EXIST)
        self.assertFalse(os.path.exists(machine.config_file(KEY)), "a request over the bound records nothing")

        config = machine.config_file(KEY)
        for apps in (lower(64), lower(3, first=100)):
            ask(apps)
            sections = [s for s in read_text(config).split("\n") if s.startswith("[") and len(s) == 42]
            self.assertEqual(sorted(sections), sorted("[%s]" % a.appKey.decode() for a in apps))
            self.assertEqual(ini_value(config, "Lower", "AppKeys"), ",".join(a.appKey.decode() for a in apps))
        machine.answer(OTHER_KEY, 200, flat({"hasUpdate": False}))
        self.assertEqual(update_answer(self.as_root(APP_REQ, request(OTHER_KEY, self.app_dir))[1]).updateCode,
                         pb.UpdateMessage.UPDATE_NOT_EXIST)


class ServiceAsAnotherUserTest(unittest.TestCase):
    def test_a_peer_that_is_not_root_records_no_upper_service(self):
        uid = pwd.getpwnam(NOBODY).pw_uid
        machine = Machine(owner=uid)
        try:
            service = machine.start(user=NOBODY)
            self.assertTrue(machine.wait_listening(), machine.log())
            app_dir = os.path.join(machine.folder, "应用")
            os.makedirs(app_dir)
            machine.offer("a" * 40, "1.1", INSTALLER)
            script = """
import socket, sys, socket_frames as frames
s = socket.create_connection(("127.0.0.1", %d), timeout=60)
s.sendall(frames.build(bytes.fromhex(sys.argv[1]), bytes.fromhex(sys.argv[2])))
print(frames.read_package(s)[0].decode())
""" % SOCKET_PORT
            key = "a" * 40
            result = run_as(NOBODY, script, APP_REQ.hex(), request(key, app_dir, ip="10.0.0.9").hex())
            self.assertEqual(result.stdout.strip(), REP.decode(), result.stderr)
            config = machine.config_file(key)
            self.assertEqual(ini_value(config, "Owner", "AppKey"), key)
            self.assertIsNone(ini_value(config, "Upper", "ServerIp"))
            self.assertEqual(stop(service), 0)
        finally:
            machine.close()

    def test_a_base_folder_others_may_write_stops_the_start(self):
        machine = Machine()
        try:
            os.chmod(machine.base, 0o777)
            service = machine.start(stderr=subprocess.PIPE)
            self.assertEqual(service.wait(timeout=30), 255)
            self.assertIn("config directory failed:", service.stderr.read().decode())
            self.assertFalse(os.path.exists(os.path.join(machine.base, "ConfigDirectory")))
        finally:
            machine.close()


class CommandLineTest(unittest.TestCase):
    def test_run_registers_and_starts_the_service_once(self):
        machine = Machine()
        try:
            for args in (["run"], ["-RUN"]):
                self.assertEqual(machine.start(args).wait(timeout=30), 0)
            self.assertEqual(machine.log().count("Error argument!"), 2)
            self.assertFalse(os.path.exists(os.path.join(machine.root, "services", "services.ini")))
            for _ in range(2):
                self.assertEqual(machine.start(["-run"]).wait(timeout=30), 0)
            table = os.path.join(machine.root, "services", "services.ini")
            with open(table) as f:
                self.assertEqual(f.read().count("[VeskUpdate]"), 1)
            self.assertEqual(ini_value(table, "VeskUpdate", "StartType"), "auto")
            self.assertEqual(ini_value(table, "VeskUpdate", "State"), "running")
            self.assertIn("CreateService fail!!", machine.log())
            self.assertIn("Installing Service Success", machine.log())
            self.assertIn("Installing Service failed", machine.log())
            self.assertTrue(machine.wait_listening(), machine.log())
            pid = int(ini_value(table, "VeskUpdate", "Pid"))
            # The started service is no child of ours: this script is the namespace's init, which
            # inherits it when its starter ends.
            os.kill(pid, signal.SIGTERM)
            _, status = os.waitpid(pid, 0)
            self.assertEqual(os.waitstatus_to_exitcode(status), 0)
            self.assertEqual(ini_value(table, "VeskUpdate", "State"), "stopped")
        finally:
            machine.close()

    def test_run_under_systemd_installs_a_unit_that_starts_at_boot(self):
        # A recording systemctl that knows the units written into the unit folder.
        machine = Machine()
        try:
            tools = os.path.join(machine.folder, "工具")
            units = os.path.join(machine.folder, "单元")
            os.makedirs(tools)
            with open(os.path.join(tools, "systemctl"), "w") as f:
                f.write('#!/bin/sh\necho "$*" >> "%s/calls"\n'
                        'if [ "$1" = show ]; then\n'
                        '  if [ -f "%s/$4" ]; then echo LoadState=loaded; else echo LoadState=not-found; fi\n'
                        'fi\n' % (tools, units))
            os.chmod(os.path.join(tools, "systemctl"), 0o755)
            machine.env.update(CORVANE_INIT_SYSTEM="systemd", CORVANE_SYSTEM_TOOLS=tools,
                               CORVANE_SYSTEMD_UNIT_FOLDER=units)
            for _ in range(2):
                self.assertEqual(machine.start(["-run"]).wait(timeout=30), 0)
            self.assertIn("Installing Service Success", machine.log())
            self.assertIn("Installing Service failed", machine.log())
            self.assertFalse(os.path.exists(os.path.join(machine.root, "services", "services.ini")))
            with open(os.path.join(units, "VeskUpdate.service")) as f:
                unit = f.read()
            self.assertIn('\nExecStart="%s"\n' % os.path.realpath(ARGS.program), unit)
            self.assertIn("Description=VeskUpdate QZM Controller Service\n", unit)
            self.assertIn("\n[Install]\nWantedBy=multi-user.target\n", unit)
            with open(os.path.join(tools, "calls")) as f:
                changes = [line.strip() for line in f if not line.startswith("show ")]
            self.assertEqual(changes, ["daemon-reload", "enable -- VeskUpdate.service", "daemon-reload",
                                       "start -- VeskUpdate.service"])
        finally:
            machine.close()

    def test_a_stop_during_a_stalled_download_ends_the_service(self):
        machine = Machine()
        try:
            app_dir = os.path.join(machine.folder, "应用")
            os.makedirs(app_dir)
            machine.offer(KEY, "1.1", INSTALLER * 1000, stall=True)
            service = machine.start()
            self.assertTrue(machine.wait_listening(), machine.log())
            # A request that comes while the service's own start-up cycle of the application still
            # runs starts no second download: the application asks again, as it does at its next check.
            downloading = False
            for _ in range(5):
                peer = SocketPeer()
                command, payload = peer.ask(APP_REQ, request(KEY, app_dir))
                peer.close()
                self.assertEqual(update_answer(payload).updateCode, pb.UpdateMessage.UPDATE_NOT_EXIST)
                downloading = wait_until(lambda: any(p.startswith("/files/") for p in machine.requests), 6)
                if downloading:
                    break
            self.assertTrue(downloading, machine.log())
            service.send_signal(signal.SIGTERM)
            self.assertEqual(service.wait(timeout=12), 0)
            self.assertIn("service stopped", machine.log())
        finally:
            machine.close()


class PackageWebServerTest(unittest.TestCase):
    def check(self, lower_keys, nginx_installed, ran, not_ran, stop_signal):
        machine = Machine()
        try:
            os.makedirs(machine.nginx)
            for script in ("run.bat", "stop.bat"):
                with open(os.path.join(machine.nginx, script), "w") as f:
                    f.write("touch '%s'\n" % os.path.join(machine.folder, script + ".ran"))
            app_dir = os.path.join(machine.folder, "应用")
            os.makedirs(app_dir)
            owner = {"AppKey": KEY, "InstallDir": app_dir, "VersionBak": "1.0"}
            sections = {"Owner": owner}
            if lower_keys:
                sections["Lower"] = {"AppKeys": OTHER_KEY}
            write_ini(machine.config_file(KEY), sections)
            if nginx_installed:
                write_ini(os.path.join(machine.root, "services", "services.ini"),
                          {"veskupdate-nginx": {"StartType": "auto", "State": "running"}})
            service = machine.start()
            marker = os.path.join(machine.folder, ran + ".ran")
            self.assertTrue(wait_until(lambda: os.path.exists(marker)), machine.log())
            self.assertTrue(wait_until(lambda: "CheckNginxState End" in machine.log()))
            self.assertFalse(os.path.exists(os.path.join(machine.folder, not_ran + ".ran")))
            self.assertEqual(stop(service, stop_signal), 0)
        finally:
            machine.close()

    def test_lower_applications_start_a_missing_package_web_server(self):
        self.check(lower_keys=True, nginx_installed=False, ran="run.bat", not_ran="stop.bat",
                   stop_signal=signal.SIGTERM)

    def test_without_lower_applications_an_installed_one_is_stopped(self):
        self.check(lower_keys=False, nginx_installed=True, ran="stop.bat", not_ran="run.bat", stop_signal=signal.SIGINT)


def message_module(protoc, proto):
    """The python module of the update protocol's messages, generated for this run."""
    out = tempfile.mkdtemp(prefix="veskupdate-proto-")
    atexit.register(shutil.rmtree, out, True)
    folder, name = os.path.split(os.path.abspath(proto))
    subprocess.run([protoc, "-I", folder, "--python_out", out, os.path.join(folder, name)], check=True)
    sys.path.insert(0, out)
    return importlib.import_module(name.replace(".proto", "_pb2"))


def main():
    global ARGS, pb
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--protoc", required=True)
    parser.add_argument("--proto", required=True)
    ARGS, rest = parser.parse_known_args()
    if os.environ.get("CORVANE_TEST_OWN_NAMESPACES") == "1":
        pb = message_module(ARGS.protoc, ARGS.proto)
    return run_in_own_namespaces(__file__, rest)


if __name__ == "__main__":
    sys.exit(main())
