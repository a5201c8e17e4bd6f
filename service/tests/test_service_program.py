#!/usr/bin/env python3
"""The CorvaneService program itself on its fixed port 127.0.0.1:7989: commands and replies, who may
command it, a second copy, a taken port, and the shut-down. The whole run happens in a network and
PID namespace of its own, so the port and the process list are this test's alone. Needs root;
skipped (exit 77) otherwise."""

import argparse
import glob
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from service_test_support import run_in_own_namespaces, styled, wait_until  # noqa: E402

SERVICE = None
PORT = 7989
NOBODY = 65534
SHUTDOWN_LINES = [">> EndCommandProcessThread finished.", ">> UnInitWiFi finished.", ">> UpdateCheckEnd finished.",
                  ">> UnInit UserAnalytics finished.", ">> CommandProcessThread joined."]


class Client:
    """The main program's side: one socket on 127.0.0.1 that sends and takes the replies."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))
        self.port = self.sock.getsockname()[1]

    def send(self, datagram):
        self.sock.sendto(datagram, ("127.0.0.1", PORT))

    def send_json(self, command, size=0):
        text = json.dumps(command).encode()
        self.send((b"\x01" + text).ljust(size, b" "))

    def receive(self, timeout=5.0):
        """(text, source port) of the next reply, or (None, None) when none came in time."""
        self.sock.settimeout(timeout)
        try:
            data, source = self.sock.recvfrom(2048)
        except socket.timeout:
            return None, None
        return data.decode(), source[1]

    def close(self):
        self.sock.close()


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

    def wait_answering(self, client):
        """True once a command is answered (the loop runs)."""
        def answered():
            client.send_json({"act": -6, "hwid": "", "rport": client.port})
            return client.receive(timeout=0.2)[0] == styled(1)
        return wait_until(lambda: answered() or self.process.poll() is not None) and self.process.poll() is None

    def log(self):
        text = ""
        for path in sorted(glob.glob(os.path.join(self.env["XDG_CONFIG_HOME"], "Tavix", "CorvaneService", "logs",
                                                  "*.info.log"))):
            with open(path, encoding="utf-8", errors="replace") as f:
                text += f.read()
        return text

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class ServiceProgramTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="corvane-service-")
        os.chmod(self.root, 0o755)
        self.service = Service(self.root)
        self.client = Client()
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

    def test_commands_are_answered_at_their_reply_port(self):
        self.start_answering()
        cases = (
            ("show desktop", {"act": 2, "cmd": 6}, 0, styled(0)),
            ("unknown act", {"act": 7}, 0, None),
            ("no devices", {"act": -6, "hwid": ""}, 0, styled(1)),
            ("1024 bytes", {"act": 2, "cmd": 6}, 1024, styled(0)),
            ("1025 bytes", {"act": 2, "cmd": 6}, 1025, None),
        )
        for name, command, size, expected in cases:
            with self.subTest(name):
                self.client.send_json(dict(command, rport=self.client.port), size)
                text, source = self.client.receive(timeout=1.0 if expected is None else 5.0)
                self.assertEqual(text, expected)
                if expected is not None:
                    self.assertEqual(source, PORT, "the reply must come from the command port")

    def test_a_socket_of_another_user_has_no_effect_and_gets_no_reply(self):
        self.start_answering()
        stranger = (
            "import socket, json\n"
            "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
            "s.bind(('127.0.0.1', 0))\n"
            "s.sendto(b'\\x01' + json.dumps({'act': -6, 'hwid': '', 'rport': s.getsockname()[1]}).encode(),"
            " ('127.0.0.1', %d))\n"
            "s.sendto(b'\\x00\\xff', ('127.0.0.1', %d))\n"
            "s.settimeout(1.0)\n"
            "try:\n    print(s.recv(2048))\nexcept socket.timeout:\n    print('silence')\n") % (PORT, PORT)

        def as_nobody():
            os.setgid(NOBODY)
            os.setuid(NOBODY)

        # The system interpreter: the test's own may lie in a folder the other user cannot enter.
        result = subprocess.run(["/usr/bin/python3", "-c", stranger], preexec_fn=as_nobody, capture_output=True,
                                text=True, timeout=30)
        self.assertEqual(result.stdout.strip(), "silence", result.stderr)
        self.client.send_json({"act": 2, "cmd": 6, "rport": self.client.port})
        self.assertEqual(self.client.receive()[0], styled(0))
        self.assertIsNone(self.service.process.poll(), "a stranger's stop command was obeyed")
        self.assertIn("not a socket of root or the desktop user, dropped", self.service.log())

    def test_a_second_copy_ends_with_255_and_the_first_still_answers(self):
        self.start_answering()
        second = self.service.start()
        self.assertEqual(second.wait(timeout=60), 255)
        self.client.send_json({"act": 2, "cmd": 6, "rport": self.client.port})
        self.assertEqual(self.client.receive()[0], styled(0))

    def test_a_taken_port_ends_the_service_through_its_shut_down(self):
        blocker = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        blocker.bind(("127.0.0.1", PORT))
        self.addCleanup(blocker.close)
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
                self.client.send_json({"act": 2, "cmd": 6, "rport": self.client.port})
                self.assertEqual(self.client.receive(timeout=0.5), (None, None))


def main():
    global SERVICE
    parser = argparse.ArgumentParser()
    parser.add_argument("--service", required=True)
    args, rest = parser.parse_known_args()
    SERVICE = os.path.abspath(args.service)
    return run_in_own_namespaces(__file__, rest)


if __name__ == "__main__":
    sys.exit(main())
