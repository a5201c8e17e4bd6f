#!/usr/bin/env python3
"""End-to-end: slide shows driven from the phone (act 4) against PresenterHost with the fake
presentation application and a 10-slide deck on a real file, the phone simulator in its own
network namespace. Answers, notices of what the teacher does on the PC, a busy or hung
application, and which program holds the open presentation. Needs root; skipped (exit 77)
otherwise."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import e2e_host  # noqa: E402
import netns  # noqa: E402
from phone_simulator import PhoneSimulator  # noqa: E402
from presenter_host import PresenterHost  # noqa: E402

NET = None
HOST = None
HOME = None
DECK = None
SLIDES = 10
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

    def test_a_busy_application_gives_minus_three_after_its_retries(self):
        self.start_show()
        HOST.command("busy on")
        began = time.monotonic()
        self.phone.send_json({"act": 4, "cmd": 5, "state": 1, "seq": 5})
        answer = self.phone.wait_for(is_act4(20), 30)
        print(f"busy answer after {time.monotonic() - began:.1f} s")
        self.assertIsNotNone(answer, "no answer while busy")
        # -3 while the application stays busy; -4 once a failed call has cost the library the
        # show's state.
        self.assertIn(answer.json["errorcode1"], (-3, -4))
        self.assertEqual((answer.json["errorCode"], answer.json["status"]), (answer.json["errorcode1"], 0))
        HOST.command("busy off")
        self.phone.send_json({"act": 4, "cmd": 5, "state": 0, "seq": 6})
        again = self.phone.wait_for(is_act4(20), 30)
        self.assertIsNotNone(again)
        self.assertEqual((again.json["errorcode1"], again.json["seq"]), (0, 6))

    def test_a_hung_application_gives_minus_three_and_the_next_command_is_answered(self):
        self.start_show()
        for command in ({"act": 4, "cmd": 5, "state": 1, "seq": 1}, {"act": 4, "cmd": 8, "seq": 2}):
            HOST.command("hang 15000")
            began = time.monotonic()
            self.phone.send_json(command)
            expected = 20 if command["cmd"] == 5 else 21
            answer = self.phone.wait_for(is_act4(expected), 40)
            print(f"cmd {command['cmd']} answered after {time.monotonic() - began:.1f} s")
            self.assertIsNotNone(answer, f"no answer to cmd {command['cmd']} while hung")
            if expected == 20:
                self.assertEqual(answer.json["errorcode1"], -3)
            self.phone.drain(6.0)  # the hung call ends and its late result is dropped
        self.phone.send_json({"act": 4, "cmd": 8, "seq": 3})
        info = self.phone.wait_for(is_act4(21), 30)
        self.assertIsNotNone(info, "no answer after the hang")
        self.assertEqual((info.json["totalPage"], info.json["name"], info.json["seq"]), (SLIDES, "lesson.pptx", 3))

    def test_bad_members_read_as_defaults_and_the_next_command_works(self):
        self.start_show()
        for command in ({"act": 4, "cmd": 4, "slide": 11}, {"act": 4, "cmd": 4, "slide": 1}):
            self.phone.send_json(command)
        self.assertEqual(act4(self.phone.drain(1.5), 20), [], "a refused jump was answered")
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
        self.assertEqual((answer.json["status"], answer.json["file_name"]), (1, "\u8bfe\u4ef6 lesson.pptx"))
        self.phone.send_json({"act": 4, "cmd": 13})
        stopped = self.phone.wait_for(is_act4(25), 20)
        self.assertEqual(stopped.json["status"], 1)
        self.assertTrue(HOST.command("wps closed"))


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
    global NET, HOST, HOME, DECK
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--wps", required=True)
    args, rest = parser.parse_known_args()
    netns.require_root()
    HOME = tempfile.mkdtemp(prefix="presenterhost-")
    DECK = os.path.join(HOME, "lesson.pptx")
    with open(DECK, "wb") as deck:
        deck.write(b"ten slides")
    try:
        with netns.NamespacePair(tag="ps") as net:
            NET = net
            net.enter_phone_side()
            if not check_without_wps(net, args.host):
                return 1
            HOST = PresenterHost(net, args.host, HOME, ("--wps", args.wps))
            try:
                if not HOST.ready():
                    print(HOST.log_tail())
                    print("PresenterHost did not start")
                    return 1
                return e2e_host.run_tests_from_phone_side(net, rest, HOST.log_path)
            finally:
                HOST.stop()
    finally:
        shutil.rmtree(HOME, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
