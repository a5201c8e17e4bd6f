#!/usr/bin/python3
"""End-to-end: login, heartbeat and session end (act 1), and the input routes to the elevated
service (act 2, byte commands), with the product's handlers in PhoneLinkHost. The phone simulator
plays the phone (.2) and a second phone (.3); a fake elevated service, or the real one in a PID
namespace of its own, listens at its socket in the host's runtime folder. Needs root; skipped (exit 77)
otherwise."""

import argparse
import glob
import json
import os
import resource
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
FAKES = os.path.join(HERE, "..", "fakes")
sys.path.insert(0, FAKES)

import netns  # noqa: E402
from e2e_host import private_environment, temporary_home  # noqa: E402
from phone_link_host import Host, Xvfb  # noqa: E402
from phone_simulator import PhoneSimulator, json_packet  # noqa: E402

NET = None
HOST = None
SERVICE = None
SCREEN = (1280, 800)
# The session's end after silence is checked every 3 s against a 30 s limit, and the worker waits
# 30 s for the elevated service's answer; the tests that wait them out shorten them in the host.
BEAT_TIMEOUT = 4
BEAT_CHECK = 0.5
SERVICE_WAIT = 4
# The time a login's answer may take, quiet link or not.
LOGIN_LIMIT = 5
# The command server's idle limit (60 s), shortened for the test that waits it out.
COMMAND_IDLE = 1.5
SHORT_BEATS = ["--beat-timeout-ms", str(BEAT_TIMEOUT * 1000), "--beat-check-ms", str(int(BEAT_CHECK * 1000))]


def closed_by_pc(sock, timeout):
    """Whether the PC closes (or resets) `sock` within `timeout` seconds."""
    sock.settimeout(timeout)
    try:
        return sock.recv(1) == b""
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


def is_act(act, cmd=None):
    return lambda m: m.json is not None and m.json.get("act") == act and (cmd is None or m.json.get("cmd") == cmd)


def is_heartbeat(m):
    return m.transport == "udp" and m.type == 0 and m.payload == b"\x00"


def forge(obj):
    """A JSON datagram with the phone's address on it, from a stranger on the classroom network: a
    socket of its own at that address."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
        sock.bind((NET.phone_ip, 0))
        sock.sendto(json_packet(obj), (NET.pc_ip, 7990))


def wait_for_log(text, since=0, timeout=20, every=None):
    """Whether `text` shows in the host's log after its first `since` characters within `timeout`;
    `every` (if given) is called every 0.3 s meanwhile."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if text in HOST.log()[since:]:
            return True
        if every is not None:
            every()
        time.sleep(0.3)
    return text in HOST.log()[since:]


def idle_host(phone):
    """Waits (bounded) until the host has handled all that `phone` sent: its one packet worker
    answers a question for the PC's information after it, logged in or not. A host ended in the
    middle of a login hangs at its exit until it is killed."""
    phone.send_json({"act": 1, "cmd": 4})
    phone.wait_for(is_act(1, 24), timeout=30)


def use_host(test, args):
    """Restarts the host with `args` for `test`; the usual one comes back after it."""
    HOST.stop()
    test.assertTrue(HOST.start(args))

    def usual_host():
        idle_host(test.phone)
        HOST.stop()
        test.assertTrue(HOST.start())
    test.addCleanup(usual_host)


class FakeService:
    """elevated_service.py in the PC's namespace; what it received is read from its record."""

    def __init__(self, silent=False):
        self.record = tempfile.NamedTemporaryFile(prefix="service-", suffix=".jsonl", delete=False).name
        argv = [sys.executable, os.path.join(FAKES, "elevated_service.py"), "--record", self.record, "--code", "7",
                "--socket", os.path.join(HOST.environment()["XDG_RUNTIME_DIR"], "CorvaneService.sock")]
        if silent:
            argv.append("--silent")
        self.process = subprocess.Popen(NET.pc_command(argv), stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "READY":
            raise RuntimeError("fake elevated service did not start")

    def received(self, count, timeout=10):
        deadline = time.monotonic() + timeout
        lines = []
        while time.monotonic() < deadline:
            with open(self.record, encoding="utf-8") as f:
                lines = [bytes.fromhex(json.loads(line)["hex"]) for line in f if line.strip()]
            if len(lines) >= count:
                break
            time.sleep(0.1)
        return lines

    def stop(self):
        self.process.stdin.close()
        self.process.wait(timeout=20)
        self.process.stdout.close()
        os.unlink(self.record)


class RealService:
    """CorvaneService in the PC's namespace, alone in a PID namespace, with a private home."""

    def __init__(self):
        self.home = temporary_home("corvane-service-home-")
        argv = ["unshare", "--pid", "--fork", "--mount-proc", "--kill-child", SERVICE]
        # The host's runtime folder: the service's socket lies where the host looks for it.
        env = dict(private_environment(self.home), XDG_RUNTIME_DIR=HOST.environment()["XDG_RUNTIME_DIR"])
        self.process = subprocess.Popen(NET.pc_command(argv), env=env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def log(self):
        text = ""
        for path in sorted(glob.glob(os.path.join(self.home, ".config", "Tavix", "CorvaneService", "logs",
                                                  "*.info.log"))):
            with open(path, encoding="utf-8", errors="replace") as f:
                text += f.read()
        return text

    def wait_listening(self, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and self.process.poll() is None:
            if ">> listening on " in self.log():
                return True
            time.sleep(0.1)
        return False

    def stop(self):
        # The service dies with unshare (--kill-child).
        self.process.kill()
        self.process.wait(timeout=20)
        shutil.rmtree(self.home, ignore_errors=True)


class SessionTest(unittest.TestCase):
    def setUp(self):
        self.phone = PhoneSimulator(NET.pc_ip, NET.phone_ip).start()
        self.addCleanup(self.phone.stop)

    def log_in(self, phone=None, uid="sim-phone", password=""):
        phone = phone or self.phone
        phone.logout(uid)  # a second login of a logged-in phone is refused
        answer = phone.login(uid=uid, password=password)
        self.assertIsNotNone(answer, "no login answer")
        return answer.json

    def assert_refused(self, phone):
        # An address is told at most once a second: one told just before hears again after that.
        notice = None
        for wait in (1.5, 10):
            phone.send_json({"act": 4, "cmd": 3})
            notice = phone.wait_for(is_act(1, 23), timeout=wait)
            if notice is not None:
                break
        self.assertIsNotNone(notice, "a command after the session's end was not refused")
        self.assertEqual(notice.json["code"], 3)

    def test_login_without_password_gets_a_session_the_screen_and_heartbeats(self):
        answer = self.log_in(password="anything")
        self.assertEqual(answer["result"], "1")
        self.assertEqual(len(answer["session"]), 36)
        self.assertEqual((answer["width"], answer["height"]), SCREEN)
        first = self.phone.wait_for(is_heartbeat, timeout=5)
        self.assertIsNotNone(first, "no heartbeat at login")
        self.assertEqual(first.raw, b"\x00\x00")
        start = time.monotonic()
        second = self.phone.wait_for(is_heartbeat, timeout=10)
        self.assertIsNotNone(second, "no heartbeat after login")
        self.assertGreater(time.monotonic() - start, 1.5)

    def test_information_without_password_has_no_password_member(self):
        self.phone.send_json({"act": 1, "cmd": 4})
        info = self.phone.wait_for(is_act(1, 24))
        self.assertIsNotNone(info)
        self.assertEqual(info.json["need_password"], 0)
        self.assertNotIn("password", info.json)

    def test_discovery_over_udp_is_answered_by_a_json_datagram(self):
        self.phone.send_json({"act": 1, "cmd": 0}, transport="udp")
        answer = self.phone.wait_for(lambda m: m.transport == "udp" and is_act(1, 20)(m))
        self.assertIsNotNone(answer)
        self.assertEqual(answer.raw[0], 0x01)
        self.assertEqual(answer.json["need_password"], 0)

    def test_silence_ends_the_session(self):
        use_host(self, SHORT_BEATS)
        self.assertEqual(self.log_in()["result"], "1")
        start = time.monotonic()
        seen = len(HOST.log())  # earlier sessions may have timed out already
        deadline = start + BEAT_TIMEOUT + 20
        # The time-out's line comes first, the notices of the ended session just after it.
        while "kAllClientsDisconnectedNotification" not in HOST.log()[seen:] and time.monotonic() < deadline:
            time.sleep(0.1)
        elapsed = time.monotonic() - start
        log = HOST.log()[seen:]
        self.assertIn("beat timeout", log)
        self.assertGreaterEqual(elapsed, BEAT_TIMEOUT - 1)
        self.assertIn("kClientDisconnectedNotification", log)
        self.assertIn("kAllClientsDisconnectedNotification", log)
        self.phone.drain(0.5)
        self.assert_refused(self.phone)

    def test_extended_heartbeat_time_keeps_a_silent_phone(self):
        use_host(self, SHORT_BEATS)
        self.assertEqual(self.log_in()["result"], "1")
        self.phone.send_json({"act": 1, "cmd": 6, "enable": False})
        silent_since = time.monotonic()
        # The PC's heartbeats go on only while the session lasts: one sent after the usual limit
        # and a check more shows the silent phone was kept.
        kept = None
        while kept is None and time.monotonic() < silent_since + BEAT_TIMEOUT + 30:
            beat = self.phone.wait_for(is_heartbeat, timeout=5)
            if beat is not None and time.monotonic() - silent_since > BEAT_TIMEOUT + 2 * BEAT_CHECK:
                kept = beat
        self.assertIsNotNone(kept, "no heartbeat after the usual limit: the session ended")
        self.phone.drain(0.2)
        self.phone.send_json({"act": 15, "cmd": 1, "seq": 40})
        reply = self.phone.wait_for(lambda m: is_act(15)(m) or is_act(1, 23)(m))
        self.assertIsNotNone(reply)
        self.assertEqual(reply.json.get("seq"), 40, f"the phone was dropped: {reply.json}")
        self.phone.send_json({"act": 1, "cmd": 6, "enable": True})

    def test_the_phones_own_connection_outlives_the_idle_limit_and_a_strangers_does_not(self):
        # The command server cuts a connection silent for 60 s; shortened here, the phone stays
        # silent on the connection it logged in on for more than twice the limit, then presses.
        use_host(self, ["--command-idle-ms", str(int(COMMAND_IDLE * 1000))])
        self.phone.logout()
        with self.phone.open_connection() as own:
            login = self.phone.login(connection=own, name="王老师的手机")
            self.assertIsNotNone(login, "no login answer")
            self.assertEqual(login.json["result"], "1")
            self.phone.beat()
            # Opened after the phone's last frame: each one's end means the phone has been silent
            # for at least a limit more.
            for round_ in range(2):
                others = {"stranger": socket.create_connection((NET.pc_ip, 7991), timeout=5,
                                                              source_address=(NET.stranger_ip, 0)),
                          "the phone's other connection": self.phone.connect()}
                for name, sock in others.items():
                    with sock:
                        self.assertTrue(closed_by_pc(sock, timeout=COMMAND_IDLE + 30),
                                        f"round {round_}: {name}'s silent connection is not cut")
            self.phone.drain(0.2)
            own.send_json({"act": 15, "cmd": 1, "seq": 90})
            reply = self.phone.wait_for(lambda m: is_act(15)(m) or is_act(1, 23)(m))
            self.assertIsNotNone(reply, "the press after the silence was not answered\n" + HOST.log()[-2000:])
            self.assertEqual(reply.json.get("seq"), 90, f"the phone was dropped: {reply.json}")

    def test_the_same_phone_is_refused_while_logged_in_and_another_replaces_it(self):
        self.assertEqual(self.log_in()["result"], "1")
        with PhoneSimulator(NET.pc_ip, NET.stranger_ip) as second:
            # The reject flag is on by default: the same uid is refused while it is logged in.
            refused = second.login(uid="sim-phone")
            self.assertEqual(refused.json["result"], "2")
            # Another phone is always let in, and replaces the first without a notice to it.
            other = second.login(uid="other-phone")
            self.assertEqual(other.json["result"], "1")
            self.assert_refused(self.phone)
            second.logout("other-phone")

    def test_with_duplicates_accepted_the_same_phone_from_another_address_replaces_the_first(self):
        HOST.stop()
        self.assertTrue(HOST.start(["--accept-duplicate-login"]))
        try:
            self.assertEqual(self.log_in()["result"], "1")
            self.phone.drain(0.3)
            with PhoneSimulator(NET.pc_ip, NET.stranger_ip) as second:
                answer = second.login(uid="sim-phone")
                self.assertEqual(answer.json["result"], "1")
                notice = self.phone.wait_for(is_act(1, 23))
                self.assertIsNotNone(notice, "the first address was not told")
                self.assertEqual(notice.json["code"], 1)
                self.assertIsNotNone(second.wait_for(is_heartbeat, timeout=5))
                self.assert_refused(self.phone)
                second.logout("sim-phone")
        finally:
            idle_host(self.phone)
            HOST.stop()
            self.assertTrue(HOST.start())

    def test_wrong_password_is_refused(self):
        HOST.stop()
        self.assertTrue(HOST.start(["--password", "Secret"]))
        try:
            for given in ("secret", "Secret ", "", "Secre"):
                with self.subTest(password=given):
                    self.assertEqual(self.log_in(password=given)["result"], "0")
                    self.assertNotIn("session", self.log_in(password=given))
            self.assertEqual(self.log_in(password="Secret")["result"], "1")
            self.assertNotIn("Secret", HOST.log(),
                             "the password reached the log")
        finally:
            idle_host(self.phone)
            HOST.stop()
            self.assertTrue(HOST.start())

    def test_only_the_logged_in_phone_learns_the_password(self):
        HOST.stop()
        self.assertTrue(HOST.start(["--password", "Secret"]))
        try:
            with PhoneSimulator(NET.pc_ip, NET.stranger_ip) as stranger:
                stranger.send_json({"act": 1, "cmd": 4})
                info = stranger.wait_for(is_act(1, 24))
                self.assertIsNotNone(info, "no answer before any login")
                self.assertEqual(info.json["need_password"], 1)
                self.assertNotIn("password", info.json, "the password went to a stranger")
                self.assertEqual(self.log_in(password="Secret")["result"], "1")
                stranger.send_json({"act": 1, "cmd": 4})
                info = stranger.wait_for(is_act(1, 24))
                self.assertIsNotNone(info, "no answer to a stranger beside a logged-in phone")
                self.assertNotIn("password", info.json, "the password went to a stranger")
            # The phone asks on the connection it logged in on.
            self.phone.drain(0.3)
            with self.phone.open_connection() as own:
                self.phone.logout()
                self.assertEqual(self.phone.login(password="Secret", connection=own).json["result"], "1")
                own.send_json({"act": 1, "cmd": 4})
                info = self.phone.wait_for(is_act(1, 24))
            self.assertIsNotNone(info)
            self.assertEqual((info.json["need_password"], info.json["password"]), (1, "Secret"))
        finally:
            idle_host(self.phone)
            HOST.stop()
            self.assertTrue(HOST.start())

    def test_forged_datagrams_change_no_session_and_the_password_stays_with_the_login(self):
        """A stranger writes the logged-in phone's address on datagrams that log it out and ask for a
        day's heartbeat time; then the phone leaves without logging out. The session ends after the
        usual silence, and a device that connects from the address afterwards is not told the
        password, nor was another connection from the phone's address before."""
        use_host(self, SHORT_BEATS + ["--password", "Abc123"])
        self.phone.logout()
        with self.phone.open_connection() as own:
            answer = self.phone.login(password="Abc123", connection=own)
            self.assertIsNotNone(answer, "no login answer")
            self.assertEqual(answer.json["result"], "1")
            own.send_json({"act": 1, "cmd": 4})
            info = self.phone.wait_for(is_act(1, 24))
            self.assertIsNotNone(info)
            self.assertEqual(info.json.get("password"), "Abc123", "the connection that logged in was not told")
            self.phone.send_json({"act": 1, "cmd": 4})
            info = self.phone.wait_for(is_act(1, 24))
            self.assertIsNotNone(info)
            self.assertNotIn("password", info.json, "another connection from the phone's address was told")

            seen = len(HOST.log())
            forge({"act": 1, "cmd": 3, "uid": "sim-phone"})
            self.assertTrue(wait_for_log("session command 3 in a datagram", seen), "the forged logout was not seen")
            self.assertTrue(wait_for_log("session command 6 in a datagram", seen,
                                         every=lambda: forge({"act": 1, "cmd": 6, "enable": False})),
                            "the forged heartbeat time was not seen")
            self.phone.drain(0.2)
            self.phone.send_json({"act": 15, "cmd": 1, "seq": 61})
            reply = self.phone.wait_for(lambda m: is_act(15)(m) or is_act(1, 23)(m))
            self.assertIsNotNone(reply)
            self.assertEqual(reply.json.get("seq"), 61, f"a datagram ended the session: {reply.json}")
        # The phone leaves: its connection is closed and it says nothing more.
        silent_since = time.monotonic()
        self.assertTrue(wait_for_log("beat timeout", seen, timeout=BEAT_TIMEOUT + 30),
                        "the session outlived the usual silence")
        self.assertLess(time.monotonic() - silent_since, BEAT_TIMEOUT + 10)
        # A device that holds the address now connects without logging in.
        self.phone.drain(0.5)
        self.phone.send_json({"act": 1, "cmd": 4})
        info = self.phone.wait_for(is_act(1, 24))
        self.assertIsNotNone(info)
        self.assertEqual(info.json["need_password"], 1)
        self.assertNotIn("password", info.json, "the password went to the address's next holder")
        self.assert_refused(self.phone)

    def test_the_phone_is_answered_within_a_second_while_forged_datagrams_flood_the_magnifier(self):
        """Datagrams with the phone's address on them start and stop the magnifier as fast as a
        stranger can send them; each start opens the zoom window and each stop closes it, which takes
        the packet worker a while. The phone's own requests over TCP are answered within a second."""
        use_host(self, ["--magnifier"])
        self.assertEqual(self.log_in()["result"], "1")
        starts = json_packet({"act": 10, "cmd": 20, "ratio": 2.0})
        stops = json_packet({"act": 10, "cmd": 22})
        stop = threading.Event()
        forged = [0]

        def flood():
            with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
                sock.bind((NET.phone_ip, 0))
                while not stop.is_set():
                    sock.sendto(starts if forged[0] % 2 == 0 else stops, (NET.pc_ip, 7990))
                    forged[0] += 1
                    if forged[0] % 100 == 0:
                        time.sleep(0.01)

        seen = len(HOST.log())
        flooder = threading.Thread(target=flood, daemon=True)
        flooder.start()
        delays = []
        try:
            self.assertTrue(wait_for_log("magnification on", seen, timeout=30), "the magnifier never started")
            self.phone.drain(0.5)
            for _ in range(8):
                sent = time.monotonic()
                self.phone.send_json({"act": 1, "cmd": 4})
                info = self.phone.wait_for(is_act(1, 24), timeout=60)
                delays.append(None if info is None else round(time.monotonic() - sent, 3))
                time.sleep(0.25)
        finally:
            stop.set()
            flooder.join(timeout=20)
            self.phone.send_json({"act": 10, "cmd": 22})
        started = HOST.log()[seen:].count("magnification on")
        self.assertGreater(started, 3, "the flood did not keep the magnifier busy")
        self.assertTrue(all(delay is not None and delay < 1.0 for delay in delays),
                        f"answers took {delays} s ({forged[0]} datagrams, {started} starts)")

    def test_wrong_password_burst_is_slowed_and_the_right_password_then_works(self):
        HOST.stop()
        # One long first pause: the burst ends inside it however slow the machine, and a guess after
        # it would start a longer one.
        self.assertTrue(HOST.start(["--password", "Secret", "--login-pause-ms", "20000"]))
        try:
            burst = [self.log_in(password="guess%d" % i) for i in range(30)]
            self.assertEqual({(a["result"], "session" in a) for a in burst}, {("0", False)},
                             "a paused guess must look like any wrong password")
            self.assertEqual(self.log_in(password="Secret")["result"], "0", "the right password passed the pause")
            checked = HOST.log().count("refused: wrong password")
            self.assertLess(checked, 16, "the guesses were all checked")
            self.assertIn("refused unchecked", HOST.log())
            deadline = time.monotonic() + 90
            result = "0"
            while result != "1" and time.monotonic() < deadline:
                time.sleep(0.5)
                result = self.log_in(password="Secret")["result"]
            self.assertEqual(result, "1", "the right password did not work after the pause")
        finally:
            idle_host(self.phone)
            HOST.stop()
            self.assertTrue(HOST.start())

    def test_the_teacher_logs_in_while_a_stranger_floods_refused_commands_from_a_jammed_port(self):
        # The stranger's 7991 takes no connection: its queue is full, so a connect there hangs.
        jammed = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        jammed.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        jammed.bind((NET.stranger_ip, 7991))
        jammed.listen(0)
        fillers = []
        try:
            for _ in range(4):
                filler = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                filler.setblocking(False)
                filler.connect_ex((NET.stranger_ip, 7991))
                fillers.append(filler)
            stranger = PhoneSimulator(NET.pc_ip, NET.stranger_ip)
            for _ in range(30):
                stranger.send_json({"act": 4, "cmd": 3})
            start = time.monotonic()
            answer = self.log_in()
            elapsed = time.monotonic() - start
            self.assertEqual(answer["result"], "1")
            # Each notice waited for its connect on the worker, ahead of the login: 30 x 3 s.
            self.assertLess(elapsed, 15, "the login waited behind the stranger's notices")
            self.assertTrue(HOST.alive())
        finally:
            for sock in fillers:
                sock.close()
            jammed.close()

    def test_the_teacher_logs_in_within_the_login_limit_while_a_stranger_floods_large_texts(self):
        # 43 KB texts whose every number costs the parser, one after the other on one connection.
        text = json.dumps({"act": 4, "cmd": 3, "pad": [0] * 21000}, separators=(",", ":")).encode()
        frame = struct.pack(">H", len(text) + 3) + b"\x01" + text
        sent = [0]
        stop = threading.Event()

        def flood():
            try:
                with socket.create_connection((NET.pc_ip, 7991), timeout=10,
                                              source_address=(NET.stranger_ip, 0)) as sock:
                    while not stop.is_set():
                        sock.sendall(frame)
                        sent[0] += 1
            except OSError:
                pass  # the PC stopped reading for 10 s, or closed: either shows in the login below

        flooder = threading.Thread(target=flood, daemon=True)
        flooder.start()
        try:
            deadline = time.monotonic() + 30
            while sent[0] < 300 and flooder.is_alive() and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertGreaterEqual(sent[0], 300, "the flood did not get under way")
            self.phone.logout()
            start = time.monotonic()
            self.phone.send_json({"act": 1, "cmd": 1, "uid": "sim-phone", "ver": "1.0.0", "name": "王老师的手机",
                                  "password": "", "platform": 0})
            answer = self.phone.wait_for(is_act(1, 22), timeout=60)
            elapsed = time.monotonic() - start
            self.assertIsNotNone(answer, "no login answer")
            self.assertEqual(answer.json["result"], "1")
            self.assertLess(elapsed, LOGIN_LIMIT, "the login waited behind the stranger's texts")
            self.assertTrue(flooder.is_alive(), "the flood ended before the login was answered")
        finally:
            stop.set()
            flooder.join(timeout=20)
        self.assertIn("bytes from %s unparsed" % NET.stranger_ip, HOST.log())
        # The session starts just after its answer has left.
        deadline = time.monotonic() + 10
        while "王老师的手机 connected" not in HOST.log() and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertIn("王老师的手机 connected", HOST.log())
        self.assertTrue(HOST.alive())

    def test_the_teacher_logs_in_while_a_stranger_holds_many_idle_connections(self):
        HOST.stop()
        self.assertTrue(HOST.start(descriptor_limit=256))
        held = []
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
        try:
            for _ in range(1100):
                try:
                    held.append(socket.create_connection((NET.pc_ip, 7991), timeout=5,
                                                         source_address=(NET.stranger_ip, 0)))
                except OSError:
                    pass  # a full queue may refuse some: what counts is what the PC holds
            self.assertGreater(len(held), 1000)
            start = time.monotonic()
            answer = self.log_in()
            self.assertEqual(answer["result"], "1")
            self.assertLess(time.monotonic() - start, 5)
            self.assertIn("too many open", HOST.log())
            self.assertTrue(HOST.alive())
        finally:
            for sock in held:
                sock.close()
            resource.setrlimit(resource.RLIMIT_NOFILE, (soft, hard))
            idle_host(self.phone)
            HOST.stop()
            self.assertTrue(HOST.start())


class ServiceRouteTest(unittest.TestCase):
    def setUp(self):
        self.phone = PhoneSimulator(NET.pc_ip, NET.phone_ip).start()
        self.addCleanup(self.phone.stop)
        self.phone.logout()
        answer = self.phone.login()
        self.assertEqual(answer.json["result"], "1")

    def echo_delay(self, seq):
        """Seconds until the worker answers a command sent now: the echo, or the request to log in
        when the session ended meanwhile."""
        start = time.monotonic()
        self.phone.send_json({"act": 15, "cmd": 1, "seq": seq})
        reply = self.phone.wait_for(lambda m: (is_act(15)(m) and m.json.get("seq") == seq) or is_act(1, 23)(m),
                                    timeout=90)
        self.assertIsNotNone(reply)
        return time.monotonic() - start

    def test_key_bytes_and_window_commands_reach_the_service(self):
        service = FakeService()
        try:
            self.phone.send_bytes(b"\xB1\x41")
            self.phone.send_bytes(b"\xA0\xFF\xF6\x00\x0A")  # moves the magnifier, not forwarded
            self.phone.send_json({"act": 2, "cmd": 6})
            self.assertLess(self.echo_delay(1), 10, "the worker waited although the service answered")
            # The key bytes come over UDP and the command over TCP: two servers, so either may be first.
            received = sorted(service.received(2))
            self.assertEqual(received[0], b"\x00\xB1\x41")
            self.assertEqual(received[1][0], 0x01)
            command = json.loads(received[1][1:])
            self.assertEqual((command["act"], command["cmd"]), (2, 6))
            self.assertIsInstance(command["rport"], int)
            self.assertEqual(len(service.received(3, timeout=1)), 2)
        finally:
            service.stop()

    def test_the_real_service_answers_a_window_command_at_once(self):
        service = RealService()
        try:
            self.assertTrue(service.wait_listening(), "the service does not listen:\n" + service.log()[-4000:])
            self.phone.send_json({"act": 2, "cmd": 6})
            # Far below the 30 s the worker would wait for a service that does not answer.
            self.assertLess(self.echo_delay(3), 10, "the worker waited although the service answered")
            self.assertIn("act 2 reply to", service.log())
        finally:
            service.stop()

    def test_a_silent_service_holds_the_worker_for_the_full_wait(self):
        use_host(self, ["--service-reply-timeout-ms", str(SERVICE_WAIT * 1000)])
        self.phone.logout()
        self.assertEqual(self.phone.login().json["result"], "1")
        service = FakeService(silent=True)
        try:
            self.phone.send_json({"act": 2, "cmd": 2, "key": "switch_window"})
            # The phone's heartbeats wait behind the command too, so the session may end meanwhile.
            delay = self.echo_delay(2)
            self.assertGreaterEqual(delay, SERVICE_WAIT - 1)
            self.assertLess(delay, 60)
            self.assertIn("no answer from the service", HOST.log())
        finally:
            service.stop()


def main():
    global NET, HOST, SERVICE
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--service", required=True)
    args, rest = parser.parse_known_args()
    SERVICE = os.path.abspath(args.service)
    netns.require_root()
    xvfb = Xvfb("%dx%d" % SCREEN).start()
    try:
        with netns.NamespacePair(tag="cs") as net:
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
                if not ok and HOST.process is not None:
                    print("---- host log (tail) ----")
                    print(HOST.log()[-12000:])
                return 0 if ok else 1
            finally:
                HOST.cleanup()
    finally:
        xvfb.stop()


if __name__ == "__main__":
    sys.exit(main())
