#!/usr/bin/python3
"""End-to-end: the phone's pointer on the PC's screen. The phone simulator (in its namespace) logs in
to PhoneLinkHost and sends mouse byte commands; the host forwards them to the real CorvaneService,
which runs in the PC's namespace, alone in a PID namespace, on a private Xvfb of 1024 x 768 in the
PC's namespace (reached by its abstract socket there, which no server elsewhere can take over) and
in the machine's PID namespace. The pointer must land where the bytes say, as xdotool reads it off the screen. Needs
root, Xvfb and xdotool; skipped (exit 77) otherwise."""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "fakes"))
sys.path.insert(0, os.path.join(HERE, "..", "support"))

import netns  # noqa: E402
from e2e_host import private_environment, temporary_home  # noqa: E402
from phone_link_host import Host  # noqa: E402
from phone_simulator import PhoneSimulator  # noqa: E402
import waiting  # noqa: E402
from xvfb_server import start_xvfb  # noqa: E402

XDOTOOL = "/usr/bin/xdotool"
NET = None
HOST = None
SERVICE = None
DISPLAY = None


def wait_until(predicate, timeout=15.0):
    return waiting.wait_until(predicate, timeout)


def pointer():
    """(x, y) of the pointer on the PC's screen; (-1, -1) with xdotool's complaint when it cannot say."""
    result = subprocess.run(NET.pc_command([XDOTOOL, "getmouselocation"]), capture_output=True, text=True,
                            timeout=20, env=dict(os.environ, DISPLAY=DISPLAY))
    fields = dict(item.split(":") for item in result.stdout.split() if ":" in item)
    if "x" not in fields:
        return -1, -1, result.stderr.strip()
    return int(fields["x"]), int(fields["y"])


class RealService:
    """CorvaneService in the PC's namespace on the test's screen, alone in a PID namespace."""

    def __init__(self):
        self.home = temporary_home("corvane-service-home-")
        # The host's runtime folder: the service's socket lies where the host looks for it.
        env = dict(private_environment(self.home), DISPLAY=DISPLAY, XDG_RUNTIME_DIR=HOST.environment()["XDG_RUNTIME_DIR"])
        argv = ["unshare", "--pid", "--fork", "--mount-proc", "--kill-child", SERVICE]
        self.process = subprocess.Popen(NET.pc_command(argv), env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def log(self):
        text = ""
        for path in sorted(glob.glob(os.path.join(self.home, ".config", "Tavix", "CorvaneService", "logs",
                                                  "*.info.log"))):
            with open(path, encoding="utf-8", errors="replace") as f:
                text += f.read()
        return text

    def wait_listening(self):
        return wait_until(lambda: ">> listening on " in self.log() or self.process.poll() is not None,
                          timeout=30) and self.process.poll() is None

    def stop(self):
        self.process.kill()
        self.process.wait(timeout=20)
        shutil.rmtree(self.home, ignore_errors=True)


class PhonePointerTest(unittest.TestCase):
    def setUp(self):
        self.service = RealService()
        self.addCleanup(self.service.stop)
        self.assertTrue(self.service.wait_listening(), "the service does not listen:\n" + self.service.log()[-4000:])
        self.phone = PhoneSimulator(NET.pc_ip, NET.phone_ip).start()
        self.addCleanup(self.phone.stop)
        self.phone.logout()
        answer = self.phone.login()
        self.assertIsNotNone(answer, "no login answer")
        self.assertEqual(answer.json["result"], "1")

    def test_the_phones_moves_put_the_pointer_where_the_bytes_say(self):
        for name, command, expected in (("bottom-right corner", "A2 FFFF FFFF", (1023, 767)),
                                        ("middle", "A2 8000 8000", (512, 384)),
                                        ("one unit left", "92 FFFF 0000", (511, 384)),
                                        ("a quarter in", "A2 4000 4000", (256, 192))):
            with self.subTest(name):
                self.phone.send_bytes(bytes.fromhex(command))
                self.assertTrue(wait_until(lambda: pointer() == expected), "pointer at %s" % (pointer(),))


def start_pc_xvfb(net):
    """Xvfb of 1024 x 768 in the PC's namespace; (process, display)."""
    return start_xvfb("1024x768", prefix=net.pc_command([]))


def main():
    global NET, HOST, SERVICE, DISPLAY
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--service", required=True)
    args, rest = parser.parse_known_args()
    SERVICE = os.path.abspath(args.service)
    netns.require_root()
    if not os.access(XDOTOOL, os.X_OK):
        print("SKIP: xdotool is not installed")
        return 77
    with netns.NamespacePair(tag="cp") as net:
        NET = net
        xvfb, DISPLAY = start_pc_xvfb(net)
        try:
            host = HOST = Host(net, args.host, DISPLAY)
            try:
                if not host.start():
                    print(host.log())
                    print("PhoneLinkHost did not start")
                    return 1
                net.enter_phone_side()
                program = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2)
                ok = program.result.wasSuccessful()
                if not ok:
                    print("---- host log (tail) ----")
                    print(host.log()[-12000:])
                return 0 if ok else 1
            finally:
                host.cleanup()
        finally:
            xvfb.terminate()
            xvfb.wait(timeout=20)


if __name__ == "__main__":
    sys.exit(main())
