#!/usr/bin/python3
"""End-to-end: the board camera in use. BoardCameraHost runs the board-camera controller with its
device watch on its own Xvfb, on the real camera library with a simulated board camera and the
board-eye libraries; the picture viewer is a recorder. The photo button, the cable and the device
reports are the host's commands. Needs Xvfb and ImageMagick's identify; skipped (exit 77) otherwise."""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)

import e2e_host  # noqa: E402
import waiting  # noqa: E402
import xvfb_server  # noqa: E402

HOST_PROGRAM = None
PICTURE_NAME = re.compile(r"^\d{4}_\d\d_\d\d_\d\d_\d\d_\d\d_\d{3}\.jpg$")


def board_camera(name="黑板相机"):
    prop = lambda value, top: {"min": 0, "max": top, "step": 1, "default": 0, "value": value, "flags": 2}  # noqa: E731
    return {"name": name, "vid": 0x1BCF, "pid": 1, "chip": "PH", "family": 0xA2, "fps": 20,
            "formats": [{"width": 2592, "height": 1944, "format": "MJPG"},
                        {"width": 1920, "height": 1080, "format": "MJPG"}],
            "properties": {"video": {"2": prop(0, 1), "4": prop(50, 100), "8": prop(0, 2)}}}


class BoardCameraHost:
    """One host on its own X server, with a home of its own."""

    def __init__(self):
        self.home = e2e_host.temporary_home("board-camera-")
        env = e2e_host.private_environment(self.home)
        self.xvfb, display = xvfb_server.start_xvfb("1280x800")
        scenario = os.path.join(self.home, "tmp", "板书相机.json")
        with open(scenario, "w", encoding="utf-8") as f:
            json.dump({"devices": [board_camera()]}, f, ensure_ascii=False)
        env.update(DISPLAY=display, CORVANE_CAMERA_SIM=scenario, QT_QPA_PLATFORM="xcb")
        env.pop("XAUTHORITY", None)
        self.log_path = os.path.join(self.home, "host.log")
        with open(self.log_path, "w") as log:
            self.process = subprocess.Popen([HOST_PROGRAM], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                            stderr=log, text=True, encoding="utf-8", env=env)
        self.lines = e2e_host.HostLines()
        self.lines.follow(self.process.stdout)
        line = self.lines.wait("PICTURES ", 60)
        self.pictures = line.split(" ", 1)[1] if line else None
        if self.lines.wait("READY", 60) is None:
            with open(self.log_path, errors="replace") as log:
                tail = log.read()[-3000:]
            self.close()
            raise RuntimeError("the host did not start:\n" + tail)

    def command(self, text, timeout=60):
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()
        return self.lines.wait("OK " + text, timeout) is not None

    def ask(self, text, prefix):
        # The answer comes before the command's "OK" line.
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()
        line = self.lines.wait(prefix, 30)
        return line[len(prefix):].strip() if line else None

    def log_count(self, text):
        with open(self.log_path, errors="replace") as log:
            return log.read().count(text)

    def close(self):
        e2e_host.stop_host(self.process)
        xvfb_server.stop(self.xvfb)
        shutil.rmtree(self.home, ignore_errors=True)


class BoardCameraTest(unittest.TestCase):
    def setUp(self):
        self.host = BoardCameraHost()
        # The corrector needs a calibration in the camera's memory.
        self.assertTrue(self.host.command("calibrated"))

    def tearDown(self):
        self.host.close()

    def wait_for_flag_cleared(self):
        return waiting.wait_until(lambda: "0:8=0" in (self.host.ask("writes", "WRITES") or ""), 30, 0.2)

    def press_for_picture(self):
        self.host.command("clear")
        self.assertTrue(self.host.command("press"))
        line = self.host.lines.wait("PICTURE ", 60)
        self.assertIsNotNone(line, "no picture was handed to the viewer")
        return line.split(" ", 1)[1]

    def test_presses_become_board_pictures_and_only_the_first_shows_the_loading_page(self):
        self.host.command("clear")
        self.assertTrue(self.host.command("press"))
        self.assertIsNotNone(self.host.lines.wait("LOADING", 60))
        self.assertIsNotNone(self.host.lines.wait("PROGRESS 50", 60))
        self.assertIsNotNone(self.host.lines.wait("PROGRESS 100", 60))
        line = self.host.lines.wait("PICTURE ", 60)
        self.assertIsNotNone(line)
        path = line.split(" ", 1)[1]
        self.assertEqual(os.path.dirname(path), self.host.pictures)
        self.assertTrue(self.host.pictures.endswith("Boardora"))
        self.assertRegex(os.path.basename(path), PICTURE_NAME)
        size = subprocess.run(["identify", "-format", "%wx%h", path], capture_output=True, text=True).stdout
        self.assertEqual(size, "1600x920")
        self.assertTrue(self.wait_for_flag_cleared())
        second = self.press_for_picture()
        self.assertNotEqual(second, path)
        self.assertEqual(self.host.log_count("ImageEnhancement: "), 2)

    def test_a_press_while_a_modal_dialog_is_open_takes_no_photo(self):
        self.assertTrue(self.host.command("modal"))
        self.host.command("clear")
        self.assertTrue(self.host.command("press"))
        self.assertTrue(self.wait_for_flag_cleared())
        self.assertEqual(self.host.log_count("Exist modal window"), 1)
        self.assertIsNone(self.host.lines.wait("PICTURE ", 1))
        self.assertTrue(self.host.command("unmodal"))
        self.press_for_picture()

    def test_the_cable_and_the_device_reports(self):
        self.assertTrue(self.host.command("unplug"))
        self.assertTrue(waiting.wait_until(lambda: self.host.log_count("stop checking take photo flag") >= 1, 30))
        self.host.command("clear")
        time.sleep(1.2)  # two polls' time: none may come
        self.assertEqual(self.host.ask("reads", "READS"), "0")
        self.assertTrue(self.host.command("plug"))
        self.assertTrue(waiting.wait_until(lambda: int(self.host.ask("reads", "READS") or 0) > 0, 30, 0.2))
        # Let the plug's check and its wait pass, then five reports within one wait: two checks.
        begun = self.host.log_count("begin checking take photo flag")
        time.sleep(2.5)
        begun = self.host.log_count("begin checking take photo flag")
        self.assertTrue(self.host.command("reports 5"))
        self.assertTrue(waiting.wait_until(
            lambda: self.host.log_count("begin checking take photo flag") >= begun + 2, 30))
        time.sleep(2.5)  # the second check's wait: a third check would need another report
        self.assertEqual(self.host.log_count("begin checking take photo flag"), begun + 2)


def main():
    global HOST_PROGRAM
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    args, rest = parser.parse_known_args()
    HOST_PROGRAM = args.host
    missing = [tool for tool in ("identify",) if shutil.which(tool) is None]
    if missing or not os.path.exists(xvfb_server.XVFB):
        print("skipped: needs Xvfb and " + ", ".join(missing or ["identify"]))
        return 77
    program = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
