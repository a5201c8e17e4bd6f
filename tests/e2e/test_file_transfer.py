#!/usr/bin/python3
"""End-to-end: the phone's file transfers (act 12 over TCP 7995, act 5 over TCP 7992) against the
real file classes in FileLinkHost, the phone simulator in its own network namespace. Needs root;
skipped (exit 77) otherwise."""

import argparse
import hashlib
import os
import select
import shutil
import struct
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import e2e_host  # noqa: E402
from e2e_host import resident_mb  # noqa: E402
import netns  # noqa: E402
from phone_simulator import FILE_DATA_PORT, FILE_PORT, PhoneSimulator, file_data_header, file_frame  # noqa: E402

FAKES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes")
# The attack on the upload port: its connections, held by a few processes; what the host's memory
# may grow by while they are held and once they are gone (the freed memory the sanitizer holds back
# and its records of it: 35 MB, against 1.3 GB when each connection held a buffer), and by as many
# connections again (nothing: the memory serves again); the time the command port may take to
# answer meanwhile.
ATTACK_CONNECTIONS = 20000
ATTACKERS = 4
ATTACK_GROWTH_MB = 64
RETURNED_GROWTH_MB = 64
AGAIN_GROWTH_MB = 8
ANSWER_LIMIT = 5
# The memory the address sanitizer holds back after it is freed: small, so that the host's resident
# memory tells what it keeps.
FREED_MEMORY_KEPT_MB = 16

NET = None
HOST = None
HOST_PROGRAM = None
HOST_LOG = None
HOME = None
RECEIVE = None
GUID = "sim-phone"


def is_act(act, cmd):
    return lambda m: m.json is not None and m.json.get("act") == act and m.json.get("cmd") == cmd


def tree(root):
    """Every file below root with its content digest, to show that nothing changed."""
    result = {}
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            if name.endswith(".log"):
                continue
            with open(path, "rb") as f:
                result[path] = hashlib.sha256(f.read()).hexdigest()
    return result


class IdleConnections:
    """`count` connections to the upload port from the phone's address, held by a few attacker
    processes (each within its own descriptor limit), each sending a frame head that names no
    transfer and announces a megabyte, then waiting; `made` is how many were made. Closed at the
    end of the with block."""

    HEAD = (struct.pack(">I", 36 + 1000000) + b"x" * 32).hex()

    def __init__(self, count):
        self.attackers = [subprocess.Popen([sys.executable, os.path.join(FAKES, "idle_connections.py"),
                                            "--host", NET.pc_ip, "--port", str(FILE_PORT), "--source", NET.phone_ip,
                                            "--count", str(count // ATTACKERS), "--send", self.HEAD],
                                           stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
                          for _ in range(ATTACKERS)]
        self.made = 0

    def __enter__(self):
        for attacker in self.attackers:
            ready, _, _ = select.select([attacker.stdout], [], [], 120)
            line = attacker.stdout.readline() if ready else ""
            if not line.startswith("HELD "):
                self.__exit__()
                raise AssertionError(f"an attacker did not report: {line!r}")
            self.made += int(line.split()[1])
        return self

    def __exit__(self, *exc):
        for attacker in self.attackers:
            attacker.stdin.close()
            try:
                attacker.wait(timeout=60)
            except subprocess.TimeoutExpired:
                attacker.kill()  # still connecting: the PC took none for a long while
                attacker.wait()
            attacker.stdout.close()
        return False


def md5sum(path):
    out = subprocess.run(["md5sum", path], check=True, capture_output=True, text=True).stdout
    return out.split()[0]


class FileTransferTest(unittest.TestCase):
    def setUp(self):
        self.phone = PhoneSimulator(NET.pc_ip, NET.phone_ip).start()
        self.addCleanup(self.phone.stop)
        answer = self.phone.login(uid=GUID)
        self.assertIsNotNone(answer, "no login answer")
        self.folder = os.path.join(RECEIVE, GUID)

    def request(self, name, data, md5, key, transmit="t1"):
        self.phone.drain(0.1)
        self.phone.send_json({"act": 12, "cmd": 1, "filename": name, "filesize": len(data), "deviceUUID": "d",
                              "transmitID": transmit, "md5": md5, "uuid": key})
        reply = self.phone.wait_for(is_act(12, 2), 20)
        self.assertIsNotNone(reply, "no act 12 answer")
        return reply.json

    def act5(self, command, reply_cmd):
        self.phone.drain(0.1)
        self.phone.send_json(dict(command, act=5))
        reply = self.phone.wait_for(is_act(5, reply_cmd), 20)
        self.assertIsNotNone(reply, f"no act 5 cmd {reply_cmd}")
        return reply.json

    def test_a_file_in_two_parts_resumes_at_the_stored_count_and_is_kept_under_its_digest(self):
        data = os.urandom(5000)
        md5 = hashlib.md5(data).hexdigest()
        key = "k" * 32
        reply = self.request("a/b:c?.jpg", data, md5, key)
        self.assertEqual((reply["result"], reply["startposition"], reply["listeningport"]), (1, 0, FILE_PORT))
        self.phone.send_file_frames(key, [data[:400], data[400:1000]])
        progress = self.phone.wait_for(is_act(12, 3), 20)
        self.assertIsNotNone(progress)
        self.assertEqual(progress.json["position"], 1000)
        # The half-sent file and its progress are named after the file the phone announced.
        progress = os.path.join(self.folder, f"a_b_c__{md5}.jpg.{len(data)}.config")
        with open(progress, "rb") as f:
            self.assertEqual(f.read(), struct.pack("<Q", 1000))

        reply = self.request("a/b:c?.jpg", data, md5, key)
        self.assertEqual((reply["result"], reply["startposition"]), (1, 1000))
        self.phone.send_file_frames(key, [data[1000:3000], data[3000:]])
        result = self.phone.wait_for(is_act(12, 4), 20)
        self.assertIsNotNone(result)
        stored = f"a_b_c__{md5}.jpg"
        self.assertEqual((result.json["result"], result.json["filename"]), (1, stored))
        self.assertEqual(md5sum(os.path.join(self.folder, stored)), md5)
        self.assertFalse(os.path.exists(progress))

        reply = self.request("a/b:c?.jpg", data, md5, key)
        self.assertEqual((reply["result"], reply["failreason"]), (2, 2))

    def test_a_chinese_named_file_goes_both_ways_through_the_documents_folder_and_is_deleted(self):
        # The receive folder is the program's folder in the documents folder, both named as on a
        # Chinese desktop.
        self.assertEqual(os.path.normpath(RECEIVE),
                         os.path.join(HOME, e2e_host.DOCUMENTS_NAME, os.path.basename(HOST_PROGRAM)))
        data = os.urandom(30000)
        md5 = hashlib.md5(data).hexdigest()
        key = "z" * 32
        reply = self.request("作业.docx", data, md5, key)
        self.assertEqual(reply["result"], 1)
        self.phone.send_file_frames(key, [data])
        result = self.phone.wait_for(is_act(12, 4), 20)
        self.assertIsNotNone(result)
        stored = f"作业_{md5}.docx"
        self.assertEqual((result.json["result"], result.json["filename"]), (1, stored))
        self.assertIn(stored.encode("utf-8"), result.payload, "the name is not UTF-8 in the answer")
        self.assertEqual(md5sum(os.path.join(self.folder, stored)), md5)

        header = {"cmd": 5, "filename": stored, "startposition": 0, "deviceUUID": GUID, "transmitID": "zh",
                  "userinfo": ""}
        reply = self.act5(header, 6)
        self.assertEqual((reply["resulttype"], reply["filesize"]), (1, len(data)))
        self.assertEqual(hashlib.md5(self.phone.download_file_data(header)).hexdigest(), md5)

        header = {"cmd": 1, "filename": "作业.docx", "filesize": len(data), "deviceUUID": "dev-zh", "transmitID": "zu"}
        self.assertEqual(self.act5(header, 2)["resulttype"], 1)
        self.phone.upload_file_data(header, data)
        self.assertIsNotNone(self.phone.wait_for(is_act(5, 4), 20))
        self.assertEqual(md5sum(os.path.join(RECEIVE, "dev-zh", "作业.docx")), md5)
        reply = self.act5({"cmd": 7, "operationtype": 2, "filename": "作业.docx", "deviceUUID": "dev-zh"}, 8)
        self.assertEqual(reply["operationresult"], 0)
        self.assertEqual(os.listdir(os.path.join(RECEIVE, "dev-zh")), [])

    def test_a_wrong_digest_leaves_no_file(self):
        data = os.urandom(2000)
        key = "w" * 32
        self.assertEqual(self.request("wrong.png", data, "0" * 32, key)["result"], 1)
        self.phone.send_file_frames(key, [data])
        result = self.phone.wait_for(is_act(12, 4), 20)
        self.assertIsNotNone(result)
        self.assertEqual(result.json["result"], 2)
        self.assertEqual([n for n in os.listdir(self.folder) if n.startswith("wrong")], [])

    def test_act5_upload_over_7992_completes_once_and_resumes_at_the_stored_count(self):
        data = os.urandom(25000)
        header = {"cmd": 1, "filename": "clip.bin", "filesize": len(data), "transmitID": "x1", "deviceUUID": "dev-e2e"}
        reply = self.act5({"cmd": 1, "filename": "clip.bin", "filesize": len(data), "deviceUUID": "dev-e2e",
                           "transmitID": "x1"}, 2)
        self.assertEqual((reply["resulttype"], reply["startposition"], reply["listeningport"]), (1, 0, FILE_DATA_PORT))
        self.phone.upload_file_data(header, data)
        done = self.phone.wait_for(is_act(5, 4), 20)
        self.assertIsNotNone(done)
        self.assertEqual(done.json["transmitID"], "x1")
        self.assertEqual([m for m in self.phone.drain(1.0) if is_act(5, 4)(m)], [], "completion sent twice")
        path = os.path.join(RECEIVE, "dev-e2e", "clip.bin")
        with open(path, "rb") as f:
            self.assertEqual(f.read(), data)

        again = os.urandom(25000)
        header = dict(header, filename="again.bin", transmitID="x2")
        self.act5({"cmd": 1, "filename": "again.bin", "filesize": len(again), "deviceUUID": "dev-e2e",
                   "transmitID": "x2"}, 2)
        self.phone.upload_file_data(header, again[:10240])
        progress = os.path.join(RECEIVE, "dev-e2e", "again.bin.tmp")
        with open(progress) as f:
            self.assertEqual(f.read(), "10240")
        reply = self.act5({"cmd": 1, "filename": "again.bin", "filesize": len(again), "deviceUUID": "dev-e2e",
                           "transmitID": "x2"}, 2)
        self.assertEqual(reply["startposition"], 10240)
        self.phone.upload_file_data(header, again[10240:])
        self.assertIsNotNone(self.phone.wait_for(is_act(5, 4), 20))
        with open(os.path.join(RECEIVE, "dev-e2e", "again.bin"), "rb") as f:
            self.assertEqual(f.read(), again)

    def test_uploads_that_overrun_their_size_stop_at_it_and_complete_once(self):
        data = os.urandom(10)
        md5 = hashlib.md5(data).hexdigest()
        key = "o" * 32
        self.assertEqual(self.request("over.bin", data, md5, key)["result"], 1)
        self.phone.send_file_frames(key, [data + os.urandom(1 << 20)] + [os.urandom(65536)] * 8)
        result = self.phone.wait_for(is_act(12, 4), 20)
        self.assertIsNotNone(result)
        self.assertEqual(result.json["result"], 1)
        with open(os.path.join(self.folder, f"over_{md5}.bin"), "rb") as f:
            self.assertEqual(f.read(), data)
        self.assertEqual([m for m in self.phone.drain(1.0) if is_act(12, 4)(m) or is_act(12, 3)(m)], [])

        data = os.urandom(1000)
        header = {"cmd": 1, "filename": "over.bin", "filesize": len(data), "transmitID": "o1", "deviceUUID": "dev-o"}
        reply = self.act5({"cmd": 1, "filename": "over.bin", "filesize": len(data), "deviceUUID": "dev-o",
                           "transmitID": "o1"}, 2)
        self.assertEqual(reply["resulttype"], 1)
        with self.phone.connect_port(FILE_DATA_PORT) as sock:
            sock.sendall(file_data_header(header) + data)
            try:
                for _ in range(64):
                    sock.sendall(os.urandom(65536))
            except OSError:
                pass  # the PC stops reading at the size and closes
        self.assertIsNotNone(self.phone.wait_for(is_act(5, 4), 20))
        self.assertEqual([m for m in self.phone.drain(1.0) if is_act(5, 4)(m)], [], "completion sent twice")
        with open(os.path.join(RECEIVE, "dev-o", "over.bin"), "rb") as f:
            self.assertEqual(f.read(), data)
        for folder in (RECEIVE, self.folder, os.path.join(RECEIVE, "dev-o")):
            self.assertEqual(os.stat(folder).st_mode & 0o777, 0o700, folder)

    def test_sizes_below_zero_or_beyond_the_disk_are_refused(self):
        for size in (-1, 2 ** 63 - 1):
            self.phone.drain(0.1)
            self.phone.send_json({"act": 12, "cmd": 1, "filename": "huge.bin", "filesize": size, "deviceUUID": "d",
                                  "transmitID": "h", "md5": "a" * 32, "uuid": "h" * 32})
            reply = self.phone.wait_for(is_act(12, 2), 20)
            self.assertEqual((reply.json["result"], reply.json["failreason"]), (2, 1), size)
            reply = self.act5({"cmd": 1, "filename": "huge.bin", "filesize": size, "deviceUUID": "dev-h",
                               "transmitID": "h"}, 2)
            self.assertEqual((reply["resulttype"], reply["failreason"]), (2, 1), size)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "huge.bin.tmp")))
        self.assertFalse(os.path.exists(os.path.join(RECEIVE, "dev-h", "huge.bin")))

    def test_download_from_a_start_position_returns_the_rest_of_the_file(self):
        data = os.urandom(70000)
        os.makedirs(os.path.join(RECEIVE, "dev-dl"), exist_ok=True)
        with open(os.path.join(RECEIVE, "dev-dl", "down.bin"), "wb") as f:
            f.write(data)
        reply = self.act5({"cmd": 5, "filename": "down.bin", "startposition": 777, "deviceUUID": "dev-dl",
                           "transmitID": "y", "userinfo": ""}, 6)
        self.assertEqual((reply["resulttype"], reply["filesize"]), (1, len(data)))
        got = self.phone.download_file_data({"cmd": 5, "filename": "down.bin", "startposition": 777,
                                             "transmitID": "y", "deviceUUID": "dev-dl", "userinfo": ""})
        self.assertEqual(hashlib.sha256(got).hexdigest(), hashlib.sha256(data[777:]).hexdigest())

    def test_path_attacks_are_refused_and_leave_the_disk_unchanged(self):
        with open(os.path.join(RECEIVE, "victim.txt"), "w") as f:
            f.write("keep")
        before = tree(HOME)
        for device, name in (("../x", "victim.txt"), ("..", "victim.txt"), ("dev-e2e", "../victim.txt"),
                             ("dev-e2e", "/etc/passwd"), ("/tmp", "x")):
            reply = self.act5({"cmd": 1, "filename": name, "filesize": 10, "deviceUUID": device,
                               "transmitID": "z"}, 2)
            self.assertEqual(reply["resulttype"], 2, (device, name))
            reply = self.act5({"cmd": 5, "filename": name, "startposition": 0, "deviceUUID": device,
                               "transmitID": "z", "userinfo": ""}, 6)
            self.assertEqual(reply["resulttype"], 2, (device, name))
            reply = self.act5({"cmd": 7, "operationtype": 2, "filename": name, "deviceUUID": device}, 8)
            self.assertLess(reply["operationresult"], 0, (device, name))
            self.assertEqual(self.phone.download_file_data({"cmd": 5, "filename": name, "startposition": 0,
                                                            "deviceUUID": device, "userinfo": ""}), b"")
            self.phone.upload_file_data({"cmd": 1, "filename": name, "filesize": 4, "deviceUUID": device,
                                         "transmitID": "z"}, b"evil")
        for name in ("..", "."):
            self.assertEqual(self.request(name, b"0123456789", "a" * 32, "p" * 32)["result"], 2)
        self.assertEqual(tree(HOME), before)

    def test_a_connection_that_names_the_phones_transfer_midway_neither_ends_nor_writes_it(self):
        """The upload command carries the transfer's key in clear: half-way through the phone's
        14 MB upload, connections from its address name that key and close, or send bytes of their
        own. The phone is told of no end, and its file is stored whole."""
        data = os.urandom(14 << 20)
        md5 = hashlib.md5(data).hexdigest()
        key = "s" * 32
        self.assertEqual(self.request("课件.mp4", data, md5, key)["result"], 1)
        half = len(data) // 2
        with self.phone.connect_port(FILE_PORT) as upload:
            for i in range(0, half, 1 << 20):
                upload.sendall(file_frame(key, data[i:min(i + (1 << 20), half)]))
            for sent in (file_frame(key, b"")[:36], file_frame(key, os.urandom(65536))):
                with self.phone.connect_port(FILE_PORT) as stranger:
                    stranger.sendall(sent)
                    stranger.settimeout(10)
                    try:
                        self.assertEqual(stranger.recv(1), b"", "the other connection stays open")
                    except ConnectionResetError:
                        pass  # closed with the bytes it sent unread
            for i in range(half, len(data), 1 << 20):
                upload.sendall(file_frame(key, data[i:i + (1 << 20)]))
            ended = self.phone.wait_for(lambda m: is_act(12, 3)(m) or is_act(12, 4)(m), 60)
        self.assertIsNotNone(ended, "the upload did not end")
        self.assertEqual((ended.json["cmd"], ended.json["result"]), (4, 1), ended.json)
        self.assertEqual(md5sum(os.path.join(self.folder, f"课件_{md5}.mp4")), md5)

    def test_twenty_thousand_idle_connections_to_the_upload_port_leave_the_phone_served(self):
        """Connections from the phone's address (anyone on the network may use it) that each send a
        frame head naming no transfer of the phone's and then wait, twice over: the PC holds next to
        no memory for them, the second time none more, and the phone's commands and uploads go on
        meanwhile."""
        before = resident_mb(HOST.pid)
        with IdleConnections(ATTACK_CONNECTIONS) as attack:
            self.assertGreater(attack.made, ATTACK_CONNECTIONS * 9 // 10, "the attack did not get under way")
            held = resident_mb(HOST.pid)
            self.assertLess(held - before, ATTACK_GROWTH_MB, f"{attack.made} connections took {held - before:.0f} MB")
            # The request goes over the command port; its answer comes within the limit.
            data = os.urandom(300000)
            md5 = hashlib.md5(data).hexdigest()
            started = time.monotonic()
            self.assertEqual(self.request("照片.jpg", data, md5, "g" * 32)["result"], 1)
            self.assertLess(time.monotonic() - started, ANSWER_LIMIT, "the command port answered late")
            self.phone.send_file_frames("g" * 32, [data[i:i + 60000] for i in range(0, len(data), 60000)])
            result = self.phone.wait_for(is_act(12, 4), 30)
            self.assertIsNotNone(result, "the upload did not complete")
            self.assertEqual(result.json["result"], 1)
            self.assertEqual(md5sum(os.path.join(self.folder, f"照片_{md5}.jpg")), md5)
        after = resident_mb(HOST.pid)
        # What the first connections took serves the next: the memory is the program's to use again.
        with IdleConnections(ATTACK_CONNECTIONS) as attack:
            self.assertGreater(attack.made, ATTACK_CONNECTIONS * 9 // 10, "the second attack did not get under way")
        again = resident_mb(HOST.pid)
        print(f"resident {before:.0f} MB before, {held:.0f} MB while held, {after:.0f} MB after, "
              f"{again:.0f} MB after as many again")
        self.assertLess(after - before, RETURNED_GROWTH_MB, f"{after - before:.0f} MB stayed after the connections")
        self.assertLess(again - after, AGAIN_GROWTH_MB, f"as many again took {again - after:.0f} MB more")
        self.assertIsNone(HOST.poll(), "the host ended")

    def test_a_strangers_connections_to_the_file_ports_are_closed_at_once(self):
        for port in (FILE_PORT, FILE_DATA_PORT):
            self.assertTrue(self.phone.is_closed_at_once(port, NET.stranger_ip), port)
            self.assertFalse(self.phone.is_closed_at_once(port, timeout=1), f"the phone is served on {port}")


def main():
    global NET, HOST, HOST_PROGRAM, HOST_LOG, HOME, RECEIVE
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    args, rest = parser.parse_known_args()
    netns.require_root()
    HOST_PROGRAM = args.host
    HOME = e2e_host.temporary_home("filelinkhost-")
    try:
        with netns.NamespacePair(tag="cf") as net:
            NET = net
            os.environ["ASAN_OPTIONS"] = (os.environ.get("ASAN_OPTIONS", "") +
                                          f":quarantine_size_mb={FREED_MEMORY_KEPT_MB}").lstrip(":")
            HOST, HOST_LOG = e2e_host.start_host(net, args.host, HOME)
            try:
                ready = False
                deadline = time.monotonic() + 60
                while time.monotonic() < deadline:
                    line = HOST.stdout.readline()
                    if not line:
                        break
                    if line.startswith("RECEIVE "):
                        RECEIVE = line[len("RECEIVE "):].strip()
                    elif line.strip() == "READY":
                        ready = True
                        break
                if not ready or RECEIVE is None:
                    print(open(HOST_LOG).read())
                    print("FileLinkHost did not start")
                    return 1
                return e2e_host.run_tests_from_phone_side(net, rest, HOST_LOG)
            finally:
                e2e_host.stop_host(HOST)
    finally:
        shutil.rmtree(HOME, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
