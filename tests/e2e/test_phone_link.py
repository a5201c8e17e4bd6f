#!/usr/bin/python3
"""End-to-end: the phone link's servers and dispatcher (PhoneLinkHost) in one network namespace,
the phone simulator in another, joined by a veth pair. Needs root; skipped (exit 77) otherwise."""

import argparse
import os
import random
import struct
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes"))

import netns  # noqa: E402
from phone_link_host import Host, Xvfb  # noqa: E402
from phone_simulator import PhoneSimulator, byte_packet, json_packet, tcp_frame  # noqa: E402

NET = None
HOST = None


def is_act(act, cmd=None):
    return lambda m: m.json is not None and m.json.get("act") == act and (cmd is None or m.json.get("cmd") == cmd)


def host_log():
    return HOST.log()


class PhoneLinkTest(unittest.TestCase):
    def setUp(self):
        self.phone = PhoneSimulator(NET.pc_ip, NET.phone_ip).start()
        self.addCleanup(self.phone.stop)

    def log_in(self):
        # A second login of the same phone is refused while it is logged in.
        self.phone.logout()
        answer = self.phone.login()
        self.assertIsNotNone(answer, "no login answer")
        self.assertEqual(answer.json.get("result"), "1")

    def echo(self, seq):
        return {"act": 15, "cmd": 1, "seq": seq}

    def test_frames_split_or_joined_are_each_delivered_once_in_order(self):
        self.log_in()
        joined = tcp_frame(json_packet(self.echo(1))) + tcp_frame(json_packet(self.echo(2)))
        self.phone.send_tcp_raw(joined)
        self.phone.send_tcp_raw(tcp_frame(json_packet(self.echo(3))), chunk=1)
        seqs = []
        for _ in range(3):
            reply = self.phone.wait_for(is_act(15))
            self.assertIsNotNone(reply, f"echo missing after {seqs}")
            seqs.append(reply.json["seq"])
        self.assertEqual(seqs, [1, 2, 3])
        self.assertEqual([m for m in self.phone.drain(1.0) if is_act(15)(m)], [], "a frame was delivered twice")

    def test_a_strangers_command_is_refused_with_a_request_to_log_in(self):
        self.log_in()
        with PhoneSimulator(NET.pc_ip, NET.stranger_ip) as stranger:
            stranger.send_json({"act": 4, "cmd": 3})
            reply = stranger.wait_for(is_act(1, 23))
            self.assertIsNotNone(reply)
            self.assertEqual(reply.json["code"], 3)
            self.assertEqual(reply.transport, "tcp")
            self.assertEqual(stranger.drain(0.5), [])
        self.assertIn("disconnect, so return!!", host_log())

    def test_a_strangers_heartbeat_is_dropped_silently(self):
        with PhoneSimulator(NET.pc_ip, NET.stranger_ip) as stranger:
            stranger.send_bytes(b"\x00", transport="udp")
            stranger.send_bytes(b"\x00", transport="tcp")
            self.assertEqual(stranger.drain(1.5), [])
            stranger.send_bytes(b"\xC1", transport="udp")
            reply = stranger.wait_for(is_act(1, 23))
            self.assertIsNotNone(reply, "other byte commands must be answered")
            self.assertEqual(reply.json["code"], 3)

    def test_a_second_instance_cannot_open_the_ports_and_says_so(self):
        process, log_path = HOST.spawn()
        try:
            process.stdin.close()
            self.assertEqual(process.wait(timeout=60), 1)
            with open(log_path, encoding="utf-8", errors="replace") as f:
                log = f.read()
        finally:
            os.unlink(log_path)
        self.assertIn("Tcp Command Server Start Error", log)
        self.assertIn("listen network fail,port is used", log)

    def test_a_twenty_byte_json_reply_is_a_twenty_three_byte_frame(self):
        self.log_in()
        text = '{"k":"0123456789ab"}'
        self.assertEqual(len(text), 20)
        self.phone.send_json({"act": 15, "cmd": 2, "echo": text})
        reply = self.phone.wait_for(lambda m: m.json == {"k": "0123456789ab"})
        self.assertIsNotNone(reply)
        self.assertEqual(len(reply.raw), 23)
        self.assertEqual(reply.raw[:3], b"\x00\x17\x01")

    def test_bad_input_is_dropped_and_the_next_command_still_works(self):
        self.log_in()
        rng = random.Random(7)
        junk = [
            bytes(rng.getrandbits(8) for _ in range(300)),            # random bytes
            struct.pack(">H", 100) + b"\x01{\"act\":15",               # truncated frame
            struct.pack(">H", 0xFFFF) + b"\x01" * 50,                  # oversize length, cut short
            b"\x00\x00", b"\x00\x01", b"\x00\x02\x01",                 # lengths below 3
            tcp_frame(json_packet("{not json")),
            tcp_frame(json_packet({"act": "15", "cmd": 1, "seq": 0})),
            tcp_frame(json_packet({"act": 15, "cmd": "x", "seq": 0})),
            tcp_frame(json_packet({"act": [15], "cmd": {}, "seq": 0})),
            tcp_frame(b"\x07garbage"),
            tcp_frame(byte_packet(b"")),
        ]
        for data in junk:
            try:
                self.phone.send_tcp_raw(data)
            except OSError:
                pass  # the PC may close first
        for _ in range(1500):
            kind = rng.randrange(4)
            if kind == 0:
                datagram = b""
            elif kind == 1:
                datagram = bytes(rng.getrandbits(8) for _ in range(rng.randrange(1, 40)))
            elif kind == 2:
                datagram = json_packet("{\"act\":" + "[" * rng.randrange(1, 50))
            else:
                datagram = b"\x01" + b"x" * 1600  # longer than a command datagram may be
            self.phone.send_udp_raw(datagram)
        self.phone.send_json(self.echo(99))
        reply = self.phone.wait_for(lambda m: is_act(15)(m) and m.json.get("seq") == 99, timeout=120)
        self.assertIsNotNone(reply, "the command after the bad input was lost")
        self.assertTrue(HOST.alive(), "the host ended")
        log = host_log()
        self.assertIn("too short, closing", log)
        self.assertIn("dropped datagram", log)


def main():
    global NET, HOST
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    args, rest = parser.parse_known_args()
    netns.require_root()
    xvfb = Xvfb().start()
    try:
        with netns.NamespacePair() as net:
            NET = net
            HOST = Host(net, args.host, xvfb.display)
            try:
                if not HOST.start():
                    print(HOST.log())
                    print("PhoneLinkHost did not start")
                    return 1
                net.enter_phone_side()
                program = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2)
                ok = program.result.wasSuccessful()
                if not ok:
                    print("---- host log (tail) ----")
                    print(host_log()[-8000:])
                return 0 if ok else 1
            finally:
                HOST.cleanup()
    finally:
        xvfb.stop()


if __name__ == "__main__":
    sys.exit(main())
