#!/usr/bin/python3
"""Two update programs VeskUpdate, an upper and a lower one, each in a network namespace of its own
joined by a link (tests/fakes/netns.py), each in a PID namespace and machine root of its own, each
with its own fake cloud. The upper fetches an application's package from its cloud and serves it on
its endpoint for lower services and its package web server; the lower takes it from there."""

import argparse
import hashlib
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import test_veskupdate as base  # noqa: E402
import netns  # noqa: E402

LOWER_APP = "a1b2c3d4e5f60718293a4b5c6d7e8f9a0b1c2d3e"
UPPER_APP = "f0e1d2c3b4a5968778695a4b3c2d1e0f9a8b7c6d"
STRANGER_APP = "9999999999999999999999999999999999999999"
PACKAGE = b"#!/bin/sh\n# \xe4\xb8\x8b\xe7\xba\xa7\xe5\xba\x94\xe7\x94\xa8 1.1\n"
SOCKET_PORT = 39172
PACKAGE_PORT = 9090
# Connects from the namespace it runs in, sends an application's request and prints whether the
# service closed the connection.
APP_REQUEST_SCRIPT = """
import socket, sys
import socket_frames as frames
sock = socket.create_connection((sys.argv[1], int(sys.argv[2])), timeout=30)
sock.sendall(frames.build(bytes.fromhex(sys.argv[3]), bytes.fromhex(sys.argv[4])))
try:
    print("closed" if sock.recv(100) == b"" else "answered")
except ConnectionResetError:
    print("closed")
"""


def in_namespace(namespace):
    """The command prefix of a program: the namespace's network and a PID namespace of its own."""
    return ["ip", "netns", "exec", namespace, "unshare", "--pid", "--fork", "--mount-proc", "--kill-child"]


def reachable(namespace, address, port):
    probe = "import socket, sys; socket.create_connection((sys.argv[1], int(sys.argv[2])), timeout=2)"
    return subprocess.run(["ip", "netns", "exec", namespace, sys.executable, "-c", probe, address, str(port)],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


class Side:
    """One machine with its program's settings and one application folder."""

    def __init__(self, namespace, settings):
        self.machine = base.Machine(prefix=in_namespace(namespace))
        self.app_dir = os.path.join(self.machine.folder, "应用")
        os.makedirs(self.app_dir)
        values = {"CloudURL": self.machine.url, "CloudCAFile": os.path.join(self.machine.folder, "ca.pem"),
                  "RetryPauseSeconds": "1"}
        values.update(settings)
        base.write_ini(os.path.join(self.machine.base, "VeskUpdate.ini"), {"VeskUpdate": values})


class UpperServiceTest(unittest.TestCase):
    def test_the_lower_service_takes_its_package_from_the_upper_one(self):
        with netns.NamespacePair("vu") as pair:
            upper = Side(pair.pc_ns, {"LowerListen": "%s:%d" % (pair.pc_ip, SOCKET_PORT)})
            lower = Side(pair.phone_ns, {})
            try:
                self.run_both(pair, upper, lower)
            finally:
                lower.machine.close()
                upper.machine.close()

    def run_both(self, pair, upper, lower):
        # The upper serves the lower application LOWER_APP for its own application UPPER_APP.
        um = upper.machine
        um.answer(UPPER_APP, 200, base.flat({"hasUpdate": False}))
        um.offer(LOWER_APP, "1.1", PACKAGE)
        base.write_ini(um.config_file(UPPER_APP), {
            "Owner": {"AppKey": UPPER_APP, "AppName": "上级", "VersionBak": "1.0", "InstallDir": upper.app_dir},
            "Lower": {"AppKeys": LOWER_APP},
            LOWER_APP: {"VersionBak": "1.0", "Platform": "Windows"}})
        os.makedirs(um.nginx)
        # The package web server lives in the upper's PID namespace and ends with it.
        with open(os.path.join(um.nginx, "run.bat"), "w") as f:
            f.write("/usr/bin/setsid %s -m http.server %d --bind %s --directory '%s' >/dev/null 2>&1 &\n"
                    % (sys.executable, PACKAGE_PORT, pair.pc_ip, os.path.join(um.base, "NginxDownload")))
        um.start()
        kept = os.path.join(um.download_folder(LOWER_APP), "1.1.exe")
        self.assertTrue(base.wait_until(lambda: os.path.exists(kept), 90), um.log())
        self.assertTrue(base.wait_until(lambda: base.ini_value(um.config_file(UPPER_APP), LOWER_APP, "Version")
                                        == "1.1", 30), um.log())
        self.assertTrue(base.wait_until(lambda: reachable(pair.phone_ns, pair.pc_ip, PACKAGE_PORT), 30), um.log())
        self.assertTrue(base.wait_until(lambda: reachable(pair.phone_ns, pair.pc_ip, SOCKET_PORT), 30), um.log())

        # The lower's file names the upper; its own cloud offers nothing.
        lm = lower.machine
        base.write_ini(lm.config_file(LOWER_APP), {
            "Owner": {"AppKey": LOWER_APP, "AppName": "下级", "VersionBak": "1.0", "InstallDir": lower.app_dir,
                      "Platform": "Windows"},
            "Upper": {"ServerIp": pair.pc_ip, "ServerPort": str(SOCKET_PORT), "UpdateServerAppKey": UPPER_APP}})
        lm.start()
        config = lm.config_file(LOWER_APP)
        self.assertTrue(base.wait_until(lambda: base.ini_value(config, "Owner", "Version") == "1.1", 90),
                        lm.log() + um.log())
        # The version and the digest are two writes of the file: the digest may follow a moment later.
        digest = hashlib.md5(PACKAGE).hexdigest()
        self.assertTrue(base.wait_until(lambda: base.ini_value(config, "Owner", "MD5") == digest, 30),
                        f"MD5 {base.ini_value(config, 'Owner', 'MD5')!r}\n" + lm.log())
        with open(os.path.join(lm.download_folder(LOWER_APP), "1.1.exe"), "rb") as f:
            self.assertEqual(f.read(), PACKAGE)
        self.assertNotIn("/api/v1/update", lm.requests, "the lower's cloud was asked for an update")

        # An application's request on the endpoint for lower services is not served.
        request = base.request(STRANGER_APP, lower.app_dir + "/")
        env = dict(os.environ, PYTHONPATH=os.path.join(base.ROOT, "tests", "fakes"))
        outcome = subprocess.run(["ip", "netns", "exec", pair.phone_ns, sys.executable, "-c", APP_REQUEST_SCRIPT,
                                  pair.pc_ip, str(SOCKET_PORT), base.APP_REQ.hex(), request.hex()],
                                 capture_output=True, text=True, timeout=60, env=env)
        self.assertEqual(outcome.stdout.strip(), "closed", outcome.stderr)
        self.assertFalse(os.path.exists(um.config_file(STRANGER_APP)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--protoc", required=True)
    parser.add_argument("--proto", required=True)
    args, rest = parser.parse_known_args()
    netns.require_root()
    base.ARGS = args
    base.pb = base.message_module(args.protoc, args.proto)
    program = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
