#!/usr/bin/python3
"""End-to-end: slide shows driven from the phone (act 4) against PresenterHost with the fake
presentation application and a 10-slide deck on a real file, the phone simulator in its own
network namespace. Answers, notices of what the teacher does on the PC, a busy or hung
application, and which program holds the open presentation. Needs root; skipped (exit 77)
otherwise."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import e2e_host  # noqa: E402
import netns  # noqa: E402
from phone_simulator import PhoneSimulator  # noqa: E402
from presenter_host import PresenterHost  # noqa: E402
from slide_images import FolderWatch, jpeg_size, mean_colour  # noqa: E402
import waiting  # noqa: E402

NET = None
HOST = None
HOME = None
DECK = None
TEMP = None  # the host's per-user temporary folder
FAKES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes")
IMAGE_NAME = re.compile(r"^\d{4}_\d+w_\d+h\.jpg$")
SLIDES = 10
# The program's wait for a call into the presentation library, and its pause before a call that
# found the application busy is tried again.
LIBRARY_WAIT_MS = 10000
RETRY_PAUSE_MS = 500
NO_PRESENTATION = -2147188160


def is_act4(cmd, status=None):
    def match(m):
        return (m.json is not None and m.json.get("act") == 4 and m.json.get("cmd") == cmd
                and (status is None or m.json.get("status") == status))
    return match


def act4(messages, cmd, status=None):
    return [m.json for m in messages if is_act4(cmd, status)(m)]


class SlideShowTest(unittest.TestCase):
    def setUp(self):
        self.assertTrue(HOST.command("reset"))
        self.assertTrue(HOST.command(f"deck {DECK} {SLIDES}"))
        self.phone = PhoneSimulator(NET.pc_ip, NET.phone_ip).start()
        self.addCleanup(self.phone.stop)
        self.assertIsNotNone(self.phone.login(), "no login answer")
        self.phone.drain(0.1)

    def tearDown(self):
        HOST.command("busy off")
        self.phone.send_json({"act": 4, "cmd": 1})
        self.phone.wait_for(is_act4(20), 30)

    def start_show(self, seq=7):
        self.phone.send_json({"act": 4, "cmd": 0, "startpage": 1, "seq": seq})
        reply = self.phone.wait_for(is_act4(20), 20)
        self.assertIsNotNone(reply, "no answer to the start")
        size = self.phone.wait_for(is_act4(22), 20)
        self.assertIsNotNone(size, "no size message after the start")
        self.phone.drain(1.5)  # the application's own start events settle
        return reply.json, size.json

    def test_start_answers_the_show_state_then_the_area_size(self):
        HOST.command("window 0 0 1600 1200")
        reply, size = self.start_show(seq=7)
        self.assertEqual((reply["status"], reply["currentPage"], reply["totalPage"], reply["playAction"],
                          reply["seq"], reply["errorcode1"]), (1, 1, SLIDES, 0, 7, 0))
        self.assertEqual(reply["name"], "lesson.pptx")
        self.assertRegex(reply["fuid"], "^[0-9a-f]{32}$")
        self.assertEqual((size["width"], size["height"]), (1600, 1200))

    def test_next_slide_is_answered_once_and_not_reported_again(self):
        self.start_show()
        self.phone.send_json({"act": 4, "cmd": 3, "seq": 2})
        got = self.phone.drain(2.0)
        answers = act4(got, 20)
        self.assertEqual(len(answers), 1, got)
        self.assertEqual((answers[0]["errorcode1"], answers[0]["playAction"], answers[0]["currentPage"]), (0, 2, 2))

    def test_slide_changes_on_the_pc_are_reported_at_most_once_a_second(self):
        self.start_show()
        HOST.command("next")
        notice = self.phone.wait_for(is_act4(20, 5), 10)
        self.assertIsNotNone(notice, "no notice of the teacher's step")
        self.assertEqual((notice.json["seq"], notice.json["currentPage"], notice.json["totalPage"],
                          notice.json["playAction"], notice.json["errorCode"]), (65535, 2, SLIDES, 1, 0))
        self.assertEqual(notice.json["filename"], "lesson.pptx")
        self.phone.drain(1.5)
        for step in range(3):  # all three within one second
            if step:
                time.sleep(0.3)
            HOST.command("next")
        notices = act4(self.phone.drain(3.0), 20, 5)
        self.assertEqual([n["currentPage"] for n in notices], [3, 5])

    def test_black_screen_on_the_pc_is_reported_but_not_the_phones_own(self):
        self.start_show()
        HOST.command("black on")
        on = self.phone.wait_for(is_act4(30), 5)
        self.assertIsNotNone(on, "black screen not reported")
        self.assertEqual(on.json["status"], 0)
        HOST.command("black off")
        off = self.phone.wait_for(is_act4(30), 5)
        self.assertIsNotNone(off, "end of the black screen not reported")
        self.assertEqual(off.json["status"], 1)
        self.phone.send_json({"act": 4, "cmd": 5, "state": 1})
        got = self.phone.drain(2.5)
        self.assertEqual(act4(got, 30), [])
        answer = act4(got, 20)
        self.assertEqual([(a["status"], a["errorcode1"]) for a in answer], [(2, 0)])

    def test_a_show_ended_on_the_pc_is_reported(self):
        self.start_show()
        HOST.command("end")
        notice = self.phone.wait_for(is_act4(20, 7), 5)
        self.assertIsNotNone(notice, "end of the show not reported")
        self.assertEqual((notice.json["currentPage"], notice.json["totalPage"], notice.json["errorCode"],
                          notice.json["seq"]), (1, 0, 0, 65535))

    def library_timing(self, wait_ms, pause_ms):
        """The library calls' wait and retry pause for this test: the tries and the wait's end are
        under test, not their length."""
        self.assertTrue(HOST.command(f"timing {wait_ms} {pause_ms}"))
        self.addCleanup(HOST.command, f"timing {LIBRARY_WAIT_MS} {RETRY_PAUSE_MS}")

    def test_a_busy_application_gives_minus_three_after_its_retries(self):
        self.start_show()
        self.library_timing(LIBRARY_WAIT_MS, 50)
        HOST.command("busy on")
        began = time.monotonic()
        self.phone.send_json({"act": 4, "cmd": 5, "state": 1, "seq": 5})
        answer = self.phone.wait_for(is_act4(20), 30)
        print(f"busy answer after {time.monotonic() - began:.1f} s")
        self.assertIsNotNone(answer, "no answer while busy")
        # -3, the busy application's code, after the retries: never -4 (no show), which the show
        # still running is not.
        self.assertEqual(answer.json["errorcode1"], -3)
        self.assertEqual((answer.json["errorCode"], answer.json["status"]), (answer.json["errorcode1"], 0))
        HOST.command("busy off")
        self.phone.send_json({"act": 4, "cmd": 5, "state": 0, "seq": 6})
        again = self.phone.wait_for(is_act4(20), 30)
        self.assertIsNotNone(again)
        self.assertEqual((again.json["errorcode1"], again.json["seq"]), (0, 6))

    def test_a_hung_application_gives_minus_three_and_the_next_command_is_answered(self):
        self.start_show()
        # A hang twice the wait, as the program's 10 s wait against a hang of 15 s and more.
        self.library_timing(3000, RETRY_PAUSE_MS)
        for command in ({"act": 4, "cmd": 5, "state": 1, "seq": 1}, {"act": 4, "cmd": 8, "seq": 2}):
            HOST.command("hang 6000")
            began = time.monotonic()
            self.phone.send_json(command)
            expected = 20 if command["cmd"] == 5 else 21
            answer = self.phone.wait_for(is_act4(expected), 40)
            print(f"cmd {command['cmd']} answered after {time.monotonic() - began:.1f} s")
            self.assertIsNotNone(answer, f"no answer to cmd {command['cmd']} while hung")
            if expected == 20:
                self.assertEqual(answer.json["errorcode1"], -3)
            # The hung call ends and its late result is dropped. Not a drain: the heartbeats every
            # 3 s would keep that from ever finding 4 s of quiet.
            self.phone.wait_for(lambda m: False, timeout=4.0)
        self.assertTrue(HOST.command(f"timing {LIBRARY_WAIT_MS} {RETRY_PAUSE_MS}"))
        self.phone.send_json({"act": 4, "cmd": 8, "seq": 3})
        info = self.phone.wait_for(is_act4(21), 30)
        self.assertIsNotNone(info, "no answer after the hang")
        self.assertEqual((info.json["totalPage"], info.json["name"], info.json["seq"]), (SLIDES, "lesson.pptx", 3))

    def test_bad_members_read_as_defaults_and_the_next_command_works(self):
        self.start_show()
        # A slide beyond the deck is refused, the one on the screen already shown: each answered.
        for slide, code in ((11, -1), (1, 0)):
            self.phone.send_json({"act": 4, "cmd": 4, "slide": slide, "seq": 5})
            answer = self.phone.wait_for(is_act4(20), 20)
            self.assertIsNotNone(answer, f"no answer to a jump to slide {slide}")
            self.assertEqual((answer.json["errorcode1"], answer.json["playAction"], answer.json["seq"],
                              answer.json["currentPage"]), (code, 1, 5, 1), f"slide {slide}")
        self.phone.send_json({"act": 4, "cmd": 5, "state": {}, "seq": []})
        answer = self.phone.wait_for(is_act4(20), 20)
        self.assertEqual((answer.json["errorcode1"], answer.json["seq"], answer.json["status"]), (0, 0, 1))
        self.phone.send_json({"act": 4, "cmd": 4, "slide": 1e40})
        refused = self.phone.wait_for(is_act4(20), 20)
        self.assertEqual(refused.json["playAction"], 1)
        self.assertLess(refused.json["errorcode1"], 0)
        self.phone.send_json({"act": 4, "cmd": 4, "slide": 6, "seq": 8})
        jumped = self.phone.wait_for(is_act4(20), 20)
        self.assertEqual((jumped.json["currentPage"], jumped.json["errorcode1"], jumped.json["seq"]), (6, 0, 8))


class PresentationOwnerTest(unittest.TestCase):
    def setUp(self):
        self.assertTrue(HOST.command("reset"))
        self.phone = PhoneSimulator(NET.pc_ip, NET.phone_ip).start()
        self.addCleanup(self.phone.stop)
        self.assertIsNotNone(self.phone.login(), "no login answer")
        self.phone.drain(0.1)

    def status(self):
        self.phone.send_json({"act": 4, "cmd": 18})
        answer = self.phone.wait_for(is_act4(100), 20)
        self.assertIsNotNone(answer, "no answer to cmd 18")
        return answer.json["status"]

    def test_the_program_holding_the_open_presentation(self):
        powerpnt = os.path.join(HOME, "POWERPNT")
        shutil.copy("/bin/sleep", powerpnt)
        cases = [
            ("nothing open", [], False, 0),
            ("WPS Office has one open", ["wps open"], False, 2),
            ("a deck open without PowerPoint's process", ["wps closed", f"deck {DECK} {SLIDES}"], False, 2),
            ("PowerPoint's process with a deck open", [], True, 1),
        ]
        for name, commands, with_process, expected in cases:
            for command in commands:
                self.assertTrue(HOST.command(command), command)
            process = subprocess.Popen([powerpnt, "60"]) if with_process else None
            try:
                self.assertEqual(self.status(), expected, name)
            finally:
                if process:
                    process.kill()
                    process.wait()

    def test_wps_start_answers_its_status_and_the_file_name_in_utf8(self):
        self.assertTrue(HOST.command("wps open"))
        self.phone.send_json({"act": 4, "cmd": 12})
        answer = self.phone.wait_for(is_act4(24), 20)
        self.assertIsNotNone(answer)
        self.assertEqual((answer.json["status"], answer.json["file_name"]), (1, "课件 lesson.pptx"))
        self.assertIn("课件 lesson.pptx".encode("utf-8"), answer.payload, "the name is escaped, not UTF-8")
        self.phone.send_json({"act": 4, "cmd": 13})
        stopped = self.phone.wait_for(is_act4(25), 20)
        self.assertEqual(stopped.json["status"], 1)
        self.assertTrue(HOST.command("wps closed"))


def is_red(colour):
    r, g, b = colour
    return r > 200 and g < 60 and b < 60


class SlideImageTest(unittest.TestCase):
    """Slide images for the phone; Deckforge (the fake) serves red exports, the fake application's
    own exports have other colours."""

    def setUp(self):
        self.assertTrue(HOST.command("reset"))
        self.phone = PhoneSimulator(NET.pc_ip, NET.phone_ip).start()
        self.addCleanup(self.phone.stop)
        self.assertIsNotNone(self.phone.login(), "no login answer")
        self.phone.drain(0.1)

    def tearDown(self):
        self.phone.send_json({"act": 4, "cmd": 1})
        self.phone.wait_for(is_act4(20), 30)

    def open_deck(self, name, slides, watched=True):
        """Opens a deck; returns its id and the folder of its images, made beforehand when it is to be
        `watched`, else left for the program to make."""
        path = os.path.join(HOME, name)
        with open(path, "w") as deck:
            deck.write(name)
        self.assertTrue(HOST.command(f"deck {path} {slides}"))
        self.phone.send_json({"act": 4, "cmd": 8, "seq": 1})
        info = self.phone.wait_for(is_act4(21), 20)
        self.assertIsNotNone(info, "no presentation information")
        folder = os.path.join(TEMP, "Corvane", info.json["fuid"])
        if watched:
            os.makedirs(folder, mode=0o700, exist_ok=True)
        return info.json["fuid"], folder

    def images(self, request, watch, count, timeout=60):
        self.phone.send_json(dict({"act": 4, "cmd": 17, "startpage": 1}, **request))
        self.assertIsNotNone(self.phone.wait_for(is_act4(20), 20), "no answer to cmd 17")
        return watch.names(count, timeout, lambda name: IMAGE_NAME.match(name) is not None)

    def test_images_spread_from_the_start_slide_and_are_made_once(self):
        _, folder = self.open_deck("five.pptx", 5)
        watch = FolderWatch(folder)
        self.addCleanup(watch.close)
        request = {"rectcount": 2, "rect": {"width1": 320, "height1": 180, "width2": 160, "height2": 90},
                   "startslide": 3}
        names = self.images(request, watch, 10)
        expected = [f"{slide:04d}_{w}w_{h}h.jpg" for slide in (3, 4, 2, 5, 1) for w, h in ((320, 180), (160, 90))]
        self.assertEqual(names, expected)
        for name in names:
            path = os.path.join(folder, name)
            width, height = (int(x) for x in re.findall(r"_(\d+)[wh]", name))
            self.assertEqual(jpeg_size(path), ("mjpeg", width, height), name)
            self.assertTrue(is_red(mean_colour(path)), name)
        before = {name: (os.stat(os.path.join(folder, name)).st_ino, os.stat(os.path.join(folder, name)).st_mtime_ns)
                  for name in names}
        with open(HOST.log_path, errors="replace") as log:
            seen = log.read().count("file exist then return")
        self.images(request, watch, 1, timeout=8)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            with open(HOST.log_path, errors="replace") as log:
                if log.read().count("file exist then return") >= seen + 10:
                    break
            time.sleep(0.2)
        else:
            self.fail("the second request did not find the images")
        after = {name: (os.stat(os.path.join(folder, name)).st_ino, os.stat(os.path.join(folder, name)).st_mtime_ns)
                 for name in names}
        self.assertEqual(before, after)

    def test_a_size_with_one_side_zero_comes_from_the_application(self):
        _, folder = self.open_deck("zero-side.pptx", 2)
        watch = FolderWatch(folder)
        self.addCleanup(watch.close)
        names = self.images({"rectcount": 1, "rect": {"width1": 200, "height1": 0}, "startslide": 1}, watch, 2)
        self.assertEqual(names, ["0001_200w_0h.jpg", "0002_200w_0h.jpg"])
        path = os.path.join(folder, names[0])
        self.assertEqual(jpeg_size(path), ("mjpeg", 200, 150))
        self.assertFalse(is_red(mean_colour(path)))

    def test_phone_limits_bound_the_request_and_the_next_one_works(self):
        _, folder = self.open_deck("limits.pptx", 5)
        watch = FolderWatch(folder)
        self.addCleanup(watch.close)
        request = {"rectcount": 1000, "startslide": 2 ** 31 - 1,
                   "rect": {"width1": "320", "height1": "180", "width2": 100000, "height2": 10,
                            "width3": 64, "height3": 36}}
        names = self.images(request, watch, 5)
        self.assertEqual(names, [f"{slide:04d}_64w_36h.jpg" for slide in (5, 4, 3, 2, 1)])
        self.assertEqual(watch.names(1, 2.0), [], "a refused size was made")
        self.phone.send_json({"act": 4, "cmd": 8, "seq": 9})
        self.assertIsNotNone(self.phone.wait_for(is_act4(21), 20))

    def test_a_stop_during_the_run_ends_it_after_the_current_slide(self):
        _, folder = self.open_deck("thirty.pptx", 30)
        watch = FolderWatch(folder)
        self.addCleanup(watch.close)
        request = {"rectcount": 1, "rect": {"width1": 64, "height1": 36}, "startslide": 1, "thumbnailscount": 0}
        self.assertEqual(len(self.images(request, watch, 1)), 1)
        self.phone.send_json({"act": 4, "cmd": 1})
        self.assertIsNotNone(self.phone.wait_for(is_act4(20), 20))
        made = len(watch.names(30, 2.0))
        self.assertEqual(watch.names(30, 3.0), [], "images were still made after the stop")
        self.assertLessEqual(made, 2)

    def test_the_file_processor_gets_a_slide_image_and_the_phone_downloads_it(self):
        # A deck with a Chinese name, its images in a folder the program makes below the home.
        fuid, folder = self.open_deck("课件.pptx", 6, watched=False)
        self.phone.send_json({"act": 4, "cmd": 0, "startpage": 1})
        self.phone.wait_for(is_act4(22), 20)
        header = {"cmd": 5, "filename": f"{fuid}/0004.jpg", "startposition": 0, "deviceUUID": "zorevoviva",
                  "transmitID": "s4", "userinfo": "width=320;height=180"}
        self.phone.send_json(dict(header, act=5))
        reply = self.phone.wait_for(lambda m: m.json is not None and m.json.get("act") == 5
                                    and m.json.get("cmd") == 6, 30)
        self.assertIsNotNone(reply, "no file information")
        self.assertEqual(reply.json["resulttype"], 1)
        data = self.phone.download_file_data(header)
        self.assertEqual(len(data), reply.json["filesize"])
        path = os.path.join(HOME, "downloaded.jpg")
        with open(path, "wb") as f:
            f.write(data)
        self.assertEqual(jpeg_size(path), ("mjpeg", 320, 180))
        self.assertTrue(folder.startswith(HOME), folder)
        self.assertEqual(os.stat(folder).st_mode & 0o777, 0o700)
        self.assertEqual(jpeg_size(os.path.join(folder, "0004_320w_180h.jpg")), ("mjpeg", 320, 180))


def check_without_wps(net, program):
    """A host without a WPS library: cmd 12 and 13 answer status 0 and no name, cmd 18 none."""
    home = os.path.join(HOME, "bare")
    os.makedirs(home)
    host = PresenterHost(net, program, home)
    try:
        if not host.ready():
            print(host.log_tail())
            return False
        with PhoneSimulator(net.pc_ip, net.phone_ip) as phone:
            if phone.login() is None:
                print("no login answer")
                return False
            answers = []
            for cmd, reply in ((12, 24), (13, 25), (18, 100)):
                phone.send_json({"act": 4, "cmd": cmd})
                answer = phone.wait_for(is_act4(reply), 20)
                answers.append(answer.json if answer else None)
        expected = [{"act": 4, "cmd": 24, "status": 0, "file_name": ""}, {"act": 4, "cmd": 25, "status": 0},
                    {"act": 4, "cmd": 100, "status": 0}]
        if answers != expected:
            print(f"without the WPS library: {answers}")
            print(host.log_tail())
            return False
        print("without the WPS library: ok")
        return True
    finally:
        host.stop()


def main():
    global NET, HOST, HOME, DECK, TEMP
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--wps", required=True)
    args, rest = parser.parse_known_args()
    netns.require_root()
    HOME = e2e_host.temporary_home("presenterhost-")
    DECK = os.path.join(HOME, "lesson.pptx")
    with open(DECK, "wb") as deck:
        deck.write(b"ten slides")
    try:
        with netns.NamespacePair(tag="ps") as net:
            NET = net
            net.enter_phone_side()
            if not check_without_wps(net, args.host):
                return 1
            exports = os.path.join(HOME, "exports")
            os.makedirs(exports)
            port_file = os.path.join(HOME, "deckforge.port")
            deckforge = subprocess.Popen(net.pc_command([sys.executable, os.path.join(FAKES, "deckforge.py"),
                                                         "--export-dir", exports, "--port-file", port_file]))
            try:
                # The program looks for the export program once, at its first slide image, and keeps
                # to the library when none listens then: the fake listens before the program starts.
                waiting.wait_until(lambda: os.path.exists(port_file) or deckforge.poll() is not None, 60)
                if not os.path.exists(port_file):
                    print("the slide-export fake did not start")
                    return 1
                HOST = PresenterHost(net, args.host, HOME, ("--wps", args.wps))
                try:
                    temp = HOST.line("TEMP ", 60)
                    if temp is None or not HOST.ready():
                        print(HOST.log_tail())
                        print("PresenterHost did not start")
                        return 1
                    TEMP = temp[len("TEMP "):]
                    return e2e_host.run_tests_from_phone_side(net, rest, HOST.log_path)
                finally:
                    HOST.stop()
            finally:
                deckforge.kill()
                deckforge.wait()
    finally:
        shutil.rmtree(HOME, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
