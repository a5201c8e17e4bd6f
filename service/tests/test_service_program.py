#!/usr/bin/python3
"""The CorvaneService program itself on its command socket in the runtime folder: commands and
replies, who may command it, a second copy, a socket file that cannot be made, and the shut-down.
The whole run happens in a network and PID namespace of its own, so the loopback ports and the
process list are this test's alone. Needs root; skipped (exit 77) otherwise."""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from service_installation import service_from_arguments, service_log  # noqa: E402
from service_test_support import ServiceClient, TestUser, run_in_own_namespaces, styled, wait_until  # noqa: E402

SERVICE = None
# The service's UDP port before its commands moved to the socket file; nothing may listen there.
OLD_PORT = 7989
SOCKET_NAME = "CorvaneService.sock"
SHUTDOWN_LINES = [">> EndCommandProcessThread finished.", ">> UnInitWiFi finished.", ">> UpdateCheckEnd finished.",
                  ">> UnInit UserAnalytics finished.", ">> CommandProcessThread joined."]


class Service:
    """CorvaneService with a private home, configuration and machine root."""

    def __init__(self, root):
        self.root = root
        self.env = dict(os.environ, HOME=os.path.join(root, "home"), XDG_CONFIG_HOME=os.path.join(root, "config"),
                        XDG_RUNTIME_DIR=os.path.join(root, "run"), CORVANE_SYSTEM_ROOT=os.path.join(root, "system"),
                        TMPDIR=os.path.join(root, "tmp"), ASAN_OPTIONS="detect_leaks=0")
        for key in ("HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "CORVANE_SYSTEM_ROOT", "TMPDIR"):
            os.makedirs(self.env[key], mode=0o700, exist_ok=True)
        self.process = None

    def start(self):
        process = subprocess.Popen([SERVICE], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        if self.process is None:
            self.process = process
        return process

    def socket_path(self):
        return os.path.join(self.env["XDG_RUNTIME_DIR"], SOCKET_NAME)

    def wait_answering(self, client):
        """True once a command is answered (the loop runs)."""
        def answered():
            return client.try_send(b"\x01" + json.dumps({"act": -6, "hwid": ""}).encode()) and \
                client.receive(timeout=0.2)[0] == styled(1)
        return wait_until(lambda: answered() or self.process.poll() is not None) and self.process.poll() is None

    def log(self):
        return service_log(self.env)

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()


# Another local user's attempts: the old UDP port, from 127.0.0.2 with IP_PKTINFO naming
# 127.0.0.1 as the source (what once passed for a socket of root), then the socket file itself,
# plain and with root's credentials claimed. Prints what came back.
STRANGER = r"""
import json, socket, struct, sys
path, port = sys.argv[1], int(sys.argv[2])
stop = b'\x00\xff'
keys = b'\x00\xb1\x41'
act = b'\x01' + json.dumps({'act': -6, 'hwid': ''}).encode()
udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
udp.bind(('127.0.0.2', port))
IP_PKTINFO = getattr(socket, 'IP_PKTINFO', 8)  # not named by every Python
source = struct.pack('I4s4s', 0, socket.inet_aton('127.0.0.1'), socket.inet_aton('127.0.0.1'))
for datagram in (act, keys, stop):
    udp.sendmsg([datagram], [(socket.IPPROTO_IP, IP_PKTINFO, source)], 0, ('127.0.0.1', port))
local = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
local.setsockopt(socket.SOL_SOCKET, socket.SO_PASSCRED, 1)
local.bind('')
for datagram in (act, keys, stop):
    local.sendto(datagram, path)
try:
    local.sendmsg([stop], [(socket.SOL_SOCKET, socket.SCM_CREDENTIALS, struct.pack('iII', 1, 0, 0))], 0, path)
    print('claimed root')
except PermissionError:
    print('root refused')
for sock in (udp, local):
    sock.settimeout(1.0)
    try:
        print(sock.recv(2048))
    except socket.timeout:
        print('silence')
"""


class ServiceProgramTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="corvane-service-")
        os.chmod(self.root, 0o755)
        self.service = Service(self.root)
        self.client = ServiceClient(self.service.socket_path())
        self.addCleanup(shutil.rmtree, self.root, True)
        self.addCleanup(self.service.stop)
        self.addCleanup(self.client.close)

    def start_answering(self):
        self.service.start()
        self.assertTrue(self.service.wait_answering(self.client),
                        "the service does not answer:\n" + self.service.log()[-4000:])

    def assert_shut_down_in_order(self):
        self.assertEqual(self.service.process.wait(timeout=60), 0)
        log = self.service.log()
        positions = [log.find(line) for line in SHUTDOWN_LINES]
        self.assertNotIn(-1, positions, log[-4000:])
        self.assertEqual(positions, sorted(positions), log[-4000:])

    def test_commands_are_answered_to_their_sender(self):
        self.start_answering()
        cases = (
            ("show desktop", {"act": 2, "cmd": 6}, 0, styled(0)),
            ("unknown act", {"act": 7}, 0, None),
            ("no devices", {"act": -6, "hwid": ""}, 0, styled(1)),
            ("a reply port is not needed", {"act": 2, "cmd": 6, "rport": 1}, 0, styled(0)),
            ("1024 bytes", {"act": 2, "cmd": 6}, 1024, styled(0)),
            ("1025 bytes", {"act": 2, "cmd": 6}, 1025, None),
        )
        for name, command, size, expected in cases:
            with self.subTest(name):
                self.client.send_json(command, size)
                text, sender = self.client.receive(timeout=1.0 if expected is None else 5.0)
                self.assertEqual(text, expected)
                if expected is not None:
                    self.assertEqual(sender, os.geteuid(), "the reply must come from the service's user")

    def test_the_socket_file_lies_in_the_runtime_folder_and_goes_with_the_service(self):
        self.start_answering()
        self.assertTrue(os.path.exists(self.service.socket_path()))
        self.client.send(b"\x00\xff")
        self.assert_shut_down_in_order()
        self.assertFalse(os.path.exists(self.service.socket_path()))

    def test_another_local_user_commands_nothing_however_it_names_itself(self):
        self.start_answering()
        # The other user may reach the socket file: only the kernel's word on the sender decides.
        os.chmod(self.service.env["XDG_RUNTIME_DIR"], 0o711)
        os.chmod(self.service.socket_path(), 0o666)
        runs_before = self.service.log().count("act -6 reply to")
        with TestUser() as stranger:
            result = stranger.run_python(STRANGER, [self.service.socket_path(), str(OLD_PORT)])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines(), ["root refused", "silence", "silence"], result.stderr)
        self.client.send_json({"act": 2, "cmd": 6})
        self.assertEqual(self.client.receive()[0], styled(0))
        self.assertIsNone(self.service.process.poll(), "a stranger's stop command was obeyed")
        log = self.service.log()
        self.assertIn("datagram from uid %d, not root or the desktop user, dropped" % stranger.uid, log)
        self.assertEqual(log.count("act -6 reply to"), runs_before, "a stranger's command was run")

    def test_a_second_copy_ends_with_255_and_the_first_still_answers(self):
        self.start_answering()
        second = self.service.start()
        self.assertEqual(second.wait(timeout=60), 255)
        self.client.send_json({"act": 2, "cmd": 6})
        self.assertEqual(self.client.receive()[0], styled(0))

    def test_a_students_lock_or_a_fifo_in_the_lock_folder_keeps_it_from_nothing(self):
        # The machine's lock folder as an earlier run as root left it (0755, its lock file 0644), or
        # with a FIFO in place of the lock file: the service neither waits nor ends.
        system = self.service.env["CORVANE_SYSTEM_ROOT"]
        os.chmod(system, 0o755)
        folder = os.path.join(system, "mutexes")
        lock = os.path.join(folder, "ZLService.lock")
        with TestUser() as student:
            for name in ("a student's lock", "a FIFO"):
                with self.subTest(name):
                    shutil.rmtree(folder, ignore_errors=True)
                    os.makedirs(folder, mode=0o755)
                    holder = None
                    if name == "a FIFO":
                        os.mkfifo(lock, 0o666)
                    else:
                        open(lock, "w").close()
                        os.chmod(lock, 0o644)
                        holder = subprocess.Popen(
                            ["setpriv", "--reuid=" + student.name, "--regid=" + student.name, "--clear-groups",
                             "/usr/bin/python3", "-c", "import fcntl, os, sys, time\n"
                             "fd = os.open(sys.argv[1], os.O_RDONLY)\nfcntl.flock(fd, fcntl.LOCK_SH)\n"
                             "print('held', flush=True)\ntime.sleep(120)", lock], stdout=subprocess.PIPE, text=True)
                        self.assertEqual(holder.stdout.readline().strip(), "held")
                    try:
                        self.service.process = None
                        self.start_answering()
                        self.client.send(b"\x00\xff")
                        self.assert_shut_down_in_order()
                    finally:
                        if holder is not None:
                            holder.kill()
                            holder.wait()

    def test_a_socket_file_that_cannot_be_made_ends_the_service_through_its_shut_down(self):
        # A folder where the socket file should be: the bind fails.
        os.makedirs(self.service.socket_path())
        self.service.start()
        self.assert_shut_down_in_order()
        self.assertIn("ERROR: bind failed with error", self.service.log())

    def test_the_stop_command_and_termination_signals_shut_down_in_order(self):
        for name in ("stop command", "SIGTERM", "SIGINT", "SIGHUP"):
            with self.subTest(name):
                shutil.rmtree(os.path.join(self.root, "config"), ignore_errors=True)
                self.service.process = None
                self.start_answering()
                if name == "stop command":
                    self.client.send(b"\x00\xff")
                else:
                    self.service.process.send_signal(getattr(signal, name))
                self.assert_shut_down_in_order()
                # A command after the stop is not taken: nobody listens any more.
                self.assertFalse(self.client.try_send(b"\x01" + json.dumps({"act": 2, "cmd": 6}).encode()))
                self.assertEqual(self.client.receive(timeout=0.5), (None, None))


def main():
    global SERVICE
    SERVICE, rest = service_from_arguments()
    return run_in_own_namespaces(__file__, rest)


if __name__ == "__main__":
    sys.exit(main())
