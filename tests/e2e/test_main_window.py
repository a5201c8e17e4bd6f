#!/usr/bin/env python3
"""End-to-end: the main window of the program Corvane started for real on its own Xvfb, with the
installations, the fake elevated service and the screen helpers of test_main_program.py: the
first-run guide, and a start-up without a reachable X display. As root the whole run happens in a
PID namespace of its own."""

import argparse
import glob
import os
import shutil
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes"))

import netns  # noqa: E402
import test_main_program as base  # noqa: E402
from test_main_program import (Installation, PhoneSide, save_screenshot, scan_screen, viewable_top_levels,  # noqa: E402
                               wait_until)

GUIDE_SHOWN = "first-run guide shown at the first start"


class FirstRunGuideTest(unittest.TestCase):
    """The guide comes up over a hidden window on the first start only, after the servers opened."""

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("namespaces need root")
        for tool in ("import", "zbarimg", "xwininfo"):
            if shutil.which(tool) is None:
                self.skipTest(f"{tool} is not installed")

    def test_the_guide_comes_on_the_first_start_only(self):
        inst = Installation()
        self.addCleanup(inst.close)
        with netns.NamespacePair(tag="cg") as net, PhoneSide(net) as side:
            # No "first" marker: the first start.
            process = inst.start(prefix=net.pc_command([]))
            self.assertTrue(inst.wait_ready(process), f"not ready (exit code {process.poll()})")
            self.assertTrue(wait_until(lambda: GUIDE_SHOWN in inst.log(), timeout=60), "no guide on the first start")
            self.assertTrue(wait_until(lambda: viewable_top_levels(inst.env), timeout=30), "the guide is not on screen")
            save_screenshot(inst.env, "first-run-guide")
            # Only the guide's first page is on screen: its app download code, not the window's code.
            self.assertTrue(wait_until(lambda: b"type=download" in scan_screen(inst.env), timeout=60),
                            f"the guide's download code is not on screen: {scan_screen(inst.env)!r}")
            self.assertFalse(scan_screen(inst.env).startswith(b"i"), "the window shows beside the guide")
            # The servers are open while the guide is up: a phone logs in.
            login = side.call(lambda phone: phone.login())
            self.assertIsNotNone(login, "no login answer while the guide is up")
            self.assertEqual(login.json.get("result"), "1")
            process.send_signal(signal.SIGTERM)
            self.assertEqual(process.wait(timeout=60), 0)

        self.assertTrue(os.path.exists(os.path.join(inst.program_folder(), "first")), "no marker after the first start")
        second = inst.start(prefix=base.dummy_links_namespaces(["192.0.2.10/24"]))
        self.assertTrue(inst.wait_ready(second), f"not ready (exit code {second.poll()})")
        shown = wait_until(lambda: scan_screen(inst.env).startswith(b"i"), timeout=60)
        save_screenshot(inst.env, "second-start")
        self.assertTrue(shown, "the window with its QR code is not shown on the second start")
        self.assertEqual(inst.log().count(GUIDE_SHOWN), 1, "the guide came again")


class MissingDisplayTest(unittest.TestCase):
    def test_an_unreachable_display_ends_start_up_with_a_log_line(self):
        cases = (("no such display", ":4711"), ("no display set", ""))
        for name, display in cases:
            with self.subTest(name):
                inst = Installation()
                self.addCleanup(inst.close)
                inst.env["DISPLAY"] = display
                process = inst.start()
                self.assertEqual(process.wait(timeout=120), 1)
                log = inst.log()
                self.assertIn("Corvane needs a desktop session", log)
                # It ended before anything started: no service, no crash report.
                self.assertNotIn("start service", log)
                self.assertEqual(inst.service_lines(), [])
                self.assertEqual(glob.glob(os.path.join(inst.program_folder(), "crash-*.txt")), [])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--service", required=True)
    parser.add_argument("--real-service", required=True)
    args, rest = parser.parse_known_args()
    base.PROGRAM, base.SERVICE = os.path.abspath(args.program), os.path.abspath(args.service)
    base.REAL_SERVICE = os.path.abspath(args.real_service)
    if shutil.which("Xvfb") is None:
        print("SKIP: Xvfb is not installed")
        return 77
    if os.environ.get("CORVANE_MAIN_WINDOW_TEST_DISPLAY"):
        base.DISPLAY = os.environ["CORVANE_MAIN_WINDOW_TEST_DISPLAY"]
        return base.run_tests(rest)
    code = base.rerun_with_private_x11_sockets(__file__)
    if code is not None:
        return code
    # The X server stays outside the PID namespace (see test_main_program.py).
    xvfb, base.DISPLAY = base.start_xvfb()
    try:
        if os.geteuid() != 0:
            return base.run_tests(rest)
        env = dict(os.environ, CORVANE_MAIN_WINDOW_TEST_DISPLAY=base.DISPLAY)
        return subprocess.run(["unshare", "--pid", "--fork", "--mount-proc", "--kill-child", "bash", "-c",
                               '"$@" & wait $!', "bash", sys.executable, os.path.abspath(__file__), *sys.argv[1:]],
                              env=env).returncode
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
