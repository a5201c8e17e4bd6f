#!/usr/bin/python3
"""End-to-end: the program Corvane started for real, in the PC's network namespace together with a
scripted whiteboard program on its 127.0.0.1:3123, and a phone in the phone's namespace that drives
the whiteboard program's quiz (act 15) and hears its slide notices (act 4). One program start serves
every test; the installations and the private display come from test_main_program.py. As root the
whole run happens in a network and PID namespace of its own."""

import os
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import netns  # noqa: E402
import test_main_program as base  # noqa: E402
from test_main_program import wait_until  # noqa: E402
from whiteboard_program import ScriptedWhiteboard  # noqa: E402

STUDENTS = [{"Id": "7", "Name": "王小明"}, {"Id": "2", "Name": "李雷"}]


def remote(message):
    return message.json is not None and message.json.get("act") == 15


def in_pc_namespace(net, make):
    """`make()` run on a thread inside the PC's namespace, so the sockets it opens live there."""
    made = {}

    def run():
        netns.enter(net.pc_ns)
        made["value"] = make()

    thread = threading.Thread(target=run)
    thread.start()
    thread.join(30)
    return made["value"]


class WhiteboardLinkTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0:
            raise unittest.SkipTest("network namespaces need root")
        cls.board = None
        base.start_with_phone(cls, "wb")

    @classmethod
    def tearDownClass(cls):
        if cls.board is not None:
            cls.board.close()
        base.stop_with_phone(cls)

    def use_board(self, **kwargs):
        """A whiteboard program of its own for this test, on the PC's 3123."""
        if WhiteboardLinkTest.board is not None:
            WhiteboardLinkTest.board.close()
        WhiteboardLinkTest.board = in_pc_namespace(self.net, lambda: ScriptedWhiteboard(**kwargs))
        return WhiteboardLinkTest.board

    def ask(self, command, predicate=remote, timeout=30):
        """Sends act 15 `command` from the phone; its first act-15 answer, or None in time."""
        def run(phone):
            phone.drain(0.2)
            phone.send_json(dict({"act": 15}, **command))
            return phone.wait_for(predicate, timeout)
        return self.side.call(run, timeout=timeout + 30)

    def test_a_mode_four_asks_for_the_maximum(self):
        board = self.use_board(answers={391: (392, {"Max": 30}, 0)})
        answer = self.ask({"cmd": 3, "mode": 4})
        self.assertIsNotNone(answer, self.inst.log()[-3000:])
        self.assertEqual(answer.json, {"act": 15, "cmd": 201, "max": 30})
        mode = board.wait_for_frame(321, 5)
        self.assertEqual(mode["json"], {"Mode": 4})
        self.assertIsNotNone(board.wait_for_frame(391, 5), "no request 391 after 321")

    def test_lists_and_commands_without_action(self):
        board = self.use_board(answers={
            331: (332, {"Solutions": [{"Id": "3", "Answer": "甲"}]}, 0),
            311: (312, {"Students": STUDENTS}, 0),
            391: (392, {"Max": 9}, 0)})
        answer = self.ask({"cmd": 8, "mode": 1})
        self.assertIsNotNone(answer, self.inst.log()[-3000:])
        self.assertEqual(board.wait_for_frame(331, 5)["json"], {"Mode": 1, "Index": 1})
        self.assertEqual((answer.json["cmd"], answer.json["index"]), (108, 1))
        self.assertEqual(answer.json["params"], [{"id": 3, "answer": "甲"}])
        answer = self.ask({"cmd": 2})
        self.assertEqual(answer.json["params"], [{"id": 7, "name": "王小明"}, {"id": 2, "name": "李雷"}])
        # cmd 7 mode 3 does nothing: the next answer and the next requests are those of the cmd after it.
        board.take_frames()

        def nothing_then_max(phone):
            phone.drain(0.2)
            phone.send_json({"act": 15, "cmd": 7, "mode": 3})
            phone.send_json({"act": 15, "cmd": 3, "mode": 4})
            return phone.wait_for(remote, 30)

        answer = self.side.call(nothing_then_max)
        self.assertIsNotNone(answer, self.inst.log()[-3000:])
        self.assertEqual(answer.json, {"act": 15, "cmd": 201, "max": 9}, "cmd 7 mode 3 was answered")
        self.assertEqual([frame["id"] for frame in board.take_frames()], [321, 391],
                         "cmd 7 mode 3 reached the whiteboard program")

    def test_remote_state_from_the_versions(self):
        self.use_board(version="5.0.14.26245")
        answer = self.ask({"cmd": 1})
        self.assertIsNotNone(answer, self.inst.log()[-3000:])
        self.assertEqual((answer.json["cmd"], answer.json["state"]), (101, 5))

    def test_remote_state_of_the_quiz_and_without_a_program(self):
        self.use_board(answers={57: (58, {"State": 1}, 0), 301: (302, {"State": 0, "Version": 1}, 0)})
        answer = self.ask({"cmd": 1})
        self.assertIsNotNone(answer, self.inst.log()[-3000:])
        self.assertEqual((answer.json["cmd"], answer.json["state"], answer.json["version"]), (101, 2, 0))
        WhiteboardLinkTest.board.close()
        WhiteboardLinkTest.board = None
        answer = self.ask({"cmd": 1}, timeout=12)
        self.assertIsNotNone(answer, "no remote state within 12 s without a whiteboard program")
        self.assertEqual((answer.json["cmd"], answer.json["state"]), (101, 1))

    def test_the_slide_relay_goes_through_the_link(self):
        board = self.use_board(answers={55: (56, {"CurrentSlide": 3}, 0), 53: (54, {"SlideSum": 12}, 0)})

        def slide(phone, command, cmd):
            phone.drain(0.2)
            phone.send_json(dict({"act": 4}, **command))
            return phone.wait_for(lambda m: m.json is not None and m.json.get("act") == 4 and m.json.get("cmd") == cmd,
                                  30)

        status = self.side.call(lambda phone: slide(phone, {"cmd": 9}, 23))
        self.assertIsNotNone(status, self.inst.log()[-3000:])
        self.assertEqual(status.json["status"], 0, "a version-5 program is not the version-3 one")
        page = self.side.call(lambda phone: slide(phone, {"cmd": 10, "seq": 4}, 42))
        self.assertIsNotNone(page, self.inst.log()[-3000:])
        self.assertEqual((page.json["totalPage"], page.json["currentPage"], page.json["seq"]), (12, 3, 4))
        self.assertIsNotNone(board.wait_for_frame(73, 5), "the page was not turned")

    def test_unasked_answers_reach_the_phone(self):
        board = self.use_board(answers={391: (392, {"Max": 1}, 0)})
        self.assertIsNotNone(self.ask({"cmd": 3, "mode": 4}), "the link did not come up")
        self.assertTrue(wait_until(lambda: board.connected() > 0, 20))

        def hear(phone, message_id, obj, predicate):
            phone.drain(0.2)
            board.send(message_id, obj)
            return phone.wait_for(predicate, 20)

        state = self.side.call(lambda phone: hear(phone, 58, {"State": 2}, remote))
        self.assertIsNotNone(state, self.inst.log()[-3000:])
        self.assertEqual((state.json["cmd"], state.json["state"]), (101, 4))
        page = self.side.call(lambda phone: hear(
            phone, 75, {"Number": 7},
            lambda m: m.json is not None and m.json.get("act") == 4 and m.json.get("cmd") == 42))
        self.assertIsNotNone(page, self.inst.log()[-3000:])
        self.assertEqual((page.json["status"], page.json["gopage"]), (5, 7))


def main():
    return base.run_script(__file__, "CORVANE_WHITEBOARD_LINK_TEST_DISPLAY")


if __name__ == "__main__":
    sys.exit(main())
