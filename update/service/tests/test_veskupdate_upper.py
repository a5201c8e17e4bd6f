#!/usr/bin/python3
"""Two update programs VeskUpdate, an upper and a lower one, each in a network namespace of its own
joined by a link (tests/fakes/netns.py), each in a PID namespace and machine root of its own, each
with its own fake cloud. The upper fetches an application's package and its signature from its
cloud and serves them on its endpoint for lower services and its package web server; the lower
takes them from there and runs the package only when the signature is its package key's. A false
upper (tests/fakes/upper_update_service.py) gets nothing run and fills no disk."""

import argparse
import hashlib
import os
import queue
import subprocess
import sys
import tempfile
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import test_veskupdate as base  # noqa: E402
import netns  # noqa: E402

LOWER_APP = "a1b2c3d4e5f60718293a4b5c6d7e8f9a0b1c2d3e"
UPPER_APP = "f0e1d2c3b4a5968778695a4b3c2d1e0f9a8b7c6d"
STRANGER_APP = "9999999999999999999999999999999999999999"
# The installer leaves its arguments beside the machine root of the machine that ran it.
PACKAGE = (b"#!/bin/sh\n# \xe4\xb8\x8b\xe7\xba\xa7\xe5\xba\x94\xe7\x94\xa8 1.1\n"
           b"echo \"$@\" > \"$CORVANE_SYSTEM_ROOT/../installer-ran\"\n")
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


def make_key(folder):
    """A package signing key of this run: its private and its public key file (PEM)."""
    private, public = os.path.join(folder, "package-key.pem"), os.path.join(folder, "package-key.pub.pem")
    for args in (["genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", private],
                 ["pkey", "-in", private, "-pubout", "-out", public]):
        subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.chmod(public, 0o644)
    return private, public


def ran_marker(machine):
    return os.path.join(machine.folder, "installer-ran")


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
    def setUp(self):
        self.keys = tempfile.mkdtemp(prefix="veskupdate-keys-")
        self.private_key, self.public_key = make_key(self.keys)

    def tearDown(self):
        subprocess.run(["rm", "-rf", self.keys], check=False)

    def test_the_lower_service_takes_its_signed_package_from_the_upper_one_and_runs_it(self):
        with netns.NamespacePair("vu") as pair:
            upper = Side(pair.pc_ns, {"LowerListen": "%s:%d" % (pair.pc_ip, SOCKET_PORT),
                                      "PackageKeyFile": self.public_key})
            lower = Side(pair.phone_ns, {"PackageKeyFile": self.public_key})
            try:
                self.run_both(pair, upper, lower)
            finally:
                lower.machine.close()
                upper.machine.close()

    def run_both(self, pair, upper, lower):
        # The upper serves the lower application LOWER_APP for its own application UPPER_APP; its
        # cloud signs the package as the maker does.
        um = upper.machine
        um.answer(UPPER_APP, 200, base.flat({"hasUpdate": False}))
        um.offer(LOWER_APP, "1.1", PACKAGE)
        um.scenario["sign_key"] = self.private_key
        um.save()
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
        self.assertTrue(os.path.exists(kept + ".sig"), um.log())
        self.assertTrue(base.wait_until(lambda: base.ini_value(um.config_file(UPPER_APP), LOWER_APP, "Version")
                                        == "1.1", 30), um.log())
        self.assertTrue(base.wait_until(lambda: reachable(pair.phone_ns, pair.pc_ip, PACKAGE_PORT), 30), um.log())
        self.assertTrue(base.wait_until(lambda: reachable(pair.phone_ns, pair.pc_ip, SOCKET_PORT), 30), um.log())

        # The lower's file names the upper; its own cloud offers nothing.
        lm = lower.machine
        base.write_ini(lm.config_file(LOWER_APP), {
            "Owner": {"AppKey": LOWER_APP, "AppName": "下级", "VersionBak": "1.0", "InstallDir": lower.app_dir,
                      "Platform": "Windows", "UpdateType": "Immediately"},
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
        self.assertTrue(base.wait_until(lambda: base.read_text(ran_marker(lm)) == "/S\n", 30),
                        "the signed installer never ran\n" + lm.log())

        # An application's request on the endpoint for lower services is not served.
        request = base.request(STRANGER_APP, lower.app_dir + "/")
        env = dict(os.environ, PYTHONPATH=os.path.join(base.ROOT, "tests", "fakes"))
        outcome = subprocess.run(["ip", "netns", "exec", pair.phone_ns, sys.executable, "-c", APP_REQUEST_SCRIPT,
                                  pair.pc_ip, str(SOCKET_PORT), base.APP_REQ.hex(), request.hex()],
                                 capture_output=True, text=True, timeout=60, env=env)
        self.assertEqual(outcome.stdout.strip(), "closed", outcome.stderr)
        self.assertFalse(os.path.exists(um.config_file(STRANGER_APP)))


def sign(private_key, path):
    """The package's signature beside it, as the maker signs its packages."""
    subprocess.run(["openssl", "dgst", "-sha256", "-sigopt", "rsa_padding_mode:pss", "-sigopt", "rsa_pss_saltlen:32",
                    "-sign", private_key, "-out", path + ".sig", path], check=True)


class FalseUpper:
    """Whoever answers as the upper service (tests/fakes/upper_update_service.py) in the pair's PC
    namespace, with its package web server's folder `web`; ended when the block ends."""

    def __init__(self, pair, folder):
        self.web = os.path.join(folder, "false-upper")
        os.makedirs(self.web)
        env = dict(os.environ, PYTHONPATH=os.path.join(base.ROOT, "tests", "fakes"))
        self.process = subprocess.Popen(["ip", "netns", "exec", pair.pc_ns, sys.executable,
                                         os.path.join(base.ROOT, "tests", "fakes", "upper_update_service.py"),
                                         "--address", pair.pc_ip, "--folder", self.web],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env)
        self.lines = queue.Queue()
        threading.Thread(target=lambda: [self.lines.put(line.split()) for line in self.process.stdout],
                         daemon=True).start()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.process.stdin.close()
        self.process.kill()
        self.process.wait()

    def next_line(self, word):
        """The words of its next line that begins with `word`."""
        while True:
            words = self.lines.get(timeout=90)
            if words[:1] == [word]:
                return words

    def tell(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def offer(self, code, version, platform, content):
        """Answers the lower's next request for LOWER_APP with `version` of `content`."""
        request = base.pb.AppInfo()
        request.ParseFromString(bytes.fromhex(self.next_line("PACKAGE")[2]))
        assert request.appKey.decode() == LOWER_APP, request.appKey
        answer = base.pb.UpdateMessage(updateCode=code, appKey=LOWER_APP.encode(), updateVersion=version.encode(),
                                       updateFileName=version.encode(), platform=platform.encode(),
                                       fileMd5=hashlib.md5(content).hexdigest().encode())
        self.tell("ANSWER %s %s" % (base.REP.decode(), answer.SerializeToString().hex()))


class FalseUpperTest(unittest.TestCase):
    """Whoever answers as the upper service, with a digest of its own and a body that never ends."""

    def setUp(self):
        self.keys = tempfile.mkdtemp(prefix="veskupdate-keys-")
        self.private_key, self.public_key = make_key(self.keys)

    def tearDown(self):
        subprocess.run(["rm", "-rf", self.keys], check=False)

    def test_a_false_upper_gets_nothing_run_and_fills_no_disk(self):
        # The body's announced length: none, or far more than the disk holds.
        for length in ("-", str(1 << 40)):
            with self.subTest(length=length), netns.NamespacePair("vf") as pair:
                lower = Side(pair.phone_ns, {"PackageKeyFile": self.public_key})
                downloads = os.path.join(lower.machine.base, "NginxDownload")
                os.makedirs(downloads)
                # A small disk of the lower's own: a body that is not bounded would fill it.
                subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64m,mode=0755", "tmpfs", downloads], check=True)
                try:
                    with FalseUpper(pair, lower.machine.folder) as upper:
                        self.run_lower(pair, lower, upper, downloads, length)
                finally:
                    # Unmounted first: the machine's folder cannot go while the small disk is on it.
                    subprocess.run(["umount", "-l", downloads], check=False)
                    lower.machine.close()

    def test_a_signed_package_that_is_not_the_one_offered_is_never_installed(self):
        # The maker signed both: a package of another name, and the product's own of an old version.
        # A false upper offers each as the product's version 9.9; the signature holds, the digest
        # matches, yet root's package manager never runs.
        for name, version in (("othertool", "9.9"), ("corvane", "1.0")):
            with self.subTest(package=name), netns.NamespacePair("vd") as pair:
                lower = Side(pair.phone_ns, {"PackageKeyFile": self.public_key})
                try:
                    with FalseUpper(pair, lower.machine.folder) as upper:
                        self.offer_package(pair, lower, upper, name, version)
                finally:
                    lower.machine.close()

    def offer_package(self, pair, lower, upper, name, version):
        port = upper.next_line("PORT")[1]
        lm = lower.machine
        os.makedirs(os.path.join(upper.web, LOWER_APP))
        package = os.path.join(upper.web, LOWER_APP, "9.9.deb")
        content = base.debian_package(lm.folder, name, version, package)
        sign(self.private_key, package)
        tools = base.package_manager_stand_ins(lm)
        config = lm.config_file(LOWER_APP)
        base.write_ini(config, {
            "Owner": {"AppKey": LOWER_APP, "AppName": "Corvane", "VersionBak": "1.0", "InstallDir": lower.app_dir,
                      "Platform": "Linux", "UpdateType": "Immediately", "RegisteredBy": "0",
                      "DebianPackage": "corvane"},
            "Upper": {"ServerIp": pair.pc_ip, "ServerPort": port, "UpdateServerAppKey": UPPER_APP}})
        lm.start()
        upper.offer(base.pb.UpdateMessage.UPDATE, "9.9", "Linux", content)
        self.assertTrue(base.wait_until(lambda: base.ini_value(config, "Owner", "Version") == "9.9", 60), lm.log())

        def cycle_ended():
            log = lm.log()
            return "----End DownloadProgram----" in log[log.find("accept update message"):]

        self.assertTrue(base.wait_until(cycle_ended, 60), lm.log())
        self.assertFalse("installing the package" in lm.log(), lm.log()[-3000:])
        self.assertFalse(os.path.exists(os.path.join(tools, "apt-get.calls")))

    def run_lower(self, pair, lower, upper, downloads, length):
        port = upper.next_line("PORT")[1]
        path = "/%s/6.6.exe" % LOWER_APP
        upper.tell("ENDLESS %s %s" % (path, length))
        lm = lower.machine
        config = lm.config_file(LOWER_APP)
        base.write_ini(config, {
            "Owner": {"AppKey": LOWER_APP, "AppName": "下级", "VersionBak": "1.0", "InstallDir": lower.app_dir,
                      "Platform": "Windows", "UpdateType": "Immediately"},
            "Upper": {"ServerIp": pair.pc_ip, "ServerPort": port, "UpdateServerAppKey": UPPER_APP}})
        used_before = os.statvfs(downloads).f_bfree
        lm.start()

        upper.offer(base.pb.UpdateMessage.FORCE_UPDATE, "6.6", "Windows", PACKAGE)
        sent = int(upper.next_line("SENT")[2])
        self.assertLess(sent, 32 << 20, "the lower kept reading the endless body")
        # The request failed: the lower falls back to its own cloud.
        self.assertTrue(base.wait_until(lambda: "/api/v1/update" in lm.requests, 60), lm.log())
        self.assertIn("cut short", lm.log())
        self.assertNotEqual(base.ini_value(config, "Owner", "Version"), "6.6")
        folder = lm.download_folder(LOWER_APP)
        self.assertEqual(os.listdir(folder) if os.path.isdir(folder) else [], [])
        self.assertEqual(os.statvfs(downloads).f_bfree, used_before, "the lower's disk holds what it was sent")
        self.assertFalse(os.path.exists(ran_marker(lm)))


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
