"""A fake of the maker's whiteboard program for the PC's short exchanges on 127.0.0.1:3123.

Frames both ways: a four-byte little-endian length of what follows, a four-byte little-endian
message id, then the JSON text. Request 21 ("can the program be used?") is answered with id 20
and {"Paras": [answer]}; every frame received is kept per connection.

ScriptedWhiteboard plays a whole whiteboard program for the link tests: several connections at once,
a version-3 program (no answer to the handshake) or a version-5 one (answers 3 and 52), answers per
request id given at once, late or never, unasked answers and raw bytes on command, and a record of
every frame received.

Run alone, it serves until it has seen the given number of connections, writes the port it
listens on to --port-file once listening, and at the end writes every connection's frames as
JSON ([[{"length": n, "id": i, "json": {...}}, ...], ...]) to --record:

    python3 whiteboard_program.py --port 0 --port-file p --record r --answer 1 --connections 2

With --scripted it plays ScriptedWhiteboard for a test that talks to it line by line: it prints
"port <n>" once listening and "frame <id> <json>" for every frame received, answers as --version and
each --reply REQUEST:ANSWER:JSON say, and serves until its standard input closes:

    python3 whiteboard_program.py --scripted --port 0 --reply '82:83:{"Token": "t", ...}'
"""

import argparse
import json
import os
import socket
import struct
import sys
import threading
import time

import lifeline


def read_exactly(conn, count):
    data = bytearray()
    while len(data) < count:
        chunk = conn.recv(count - len(data))
        if not chunk:
            return None
        data += chunk
    return bytes(data)


def frame(message_id, obj):
    text = json.dumps(obj).encode("utf-8")
    return struct.pack("<II", 4 + len(text), message_id) + text


class WhiteboardProgram:
    def __init__(self, port=3123, answer="1"):
        self.answer = answer
        self.connections = []
        self.lock = threading.Lock()
        self.server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.server.bind(("127.0.0.1", port))
        self.server.listen(8)
        self.port = self.server.getsockname()[1]

    def serve_one(self, timeout=30):
        """Serves one connection to its end; its frames are appended to self.connections."""
        self.server.settimeout(timeout)
        conn, _ = self.server.accept()
        conn.settimeout(timeout)
        frames = []
        with conn:
            while True:
                head = read_exactly(conn, 4)
                if head is None:
                    break
                (length,) = struct.unpack("<I", head)
                body = read_exactly(conn, length)
                if body is None or length < 4:
                    break
                (message_id,) = struct.unpack("<I", body[:4])
                text = body[4:].decode("utf-8")
                frames.append({"length": length, "id": message_id, "json": json.loads(text) if text else None,
                               "text_length": len(body) - 4})
                if message_id == 21:
                    conn.sendall(frame(20, {"Paras": [self.answer]}))
        with self.lock:
            self.connections.append(frames)
        return frames

    def close(self):
        self.server.close()


def version_object(text):
    major, minor, build, revision = (int(part) for part in text.split("."))
    return {"_Major": major, "_Minor": minor, "_Build": build, "_Revision": revision}


class ScriptedWhiteboard:
    """A whiteboard program on 127.0.0.1:`port` (in the namespace of the thread that makes it).
    `version` "3" leaves the handshake unanswered; a version-5 text such as "5.1.8.55821" answers
    request 1 with protocol `protocol` and request 51 with that version. `answers` maps a request id
    to (answer id, JSON object, delay): delay 0 at once, a number of seconds late, None never."""

    def __init__(self, port=3123, version="5.1.8.55821", protocol="3.1.0.0", answers=None, on_frame=None):
        self.on_frame = on_frame
        self.answers = {21: (20, {"Paras": ["1"]}, 0)}
        if version != "3":
            self.answers[1] = (3, {"Version": version_object(protocol)}, 0)
            self.answers[51] = (52, {"FileId": "课件", "Version": version_object(version)}, 0)
        self.answers.update(answers or {})
        self.frames = []
        self.conns = []
        self.lock = threading.Condition()
        self.server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.server.bind(("127.0.0.1", port))
        self.server.listen(8)
        self.port = self.server.getsockname()[1]
        self.closed = False
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                conn, _ = self.server.accept()
            except OSError:
                return
            with self.lock:
                self.conns.append(conn)
            threading.Thread(target=self._serve, args=(conn,), daemon=True).start()

    def _serve(self, conn):
        while True:
            head = read_exactly(conn, 4)
            if head is None:
                break
            (length,) = struct.unpack("<I", head)
            body = read_exactly(conn, length) if length >= 4 else None
            if body is None:
                break
            (message_id,) = struct.unpack("<I", body[:4])
            text = body[4:].decode("utf-8", "replace")
            try:
                obj = json.loads(text) if text else None
            except ValueError:
                obj = text
            with self.lock:
                self.frames.append({"id": message_id, "json": obj})
                self.lock.notify_all()
                answer = self.answers.get(message_id)
            if self.on_frame is not None:
                self.on_frame(message_id, obj)
            if answer is not None and answer[2] is not None:
                answer_id, answer_obj, delay = answer
                if delay:
                    threading.Timer(delay, self._send_to, args=(conn, frame(answer_id, answer_obj))).start()
                else:
                    self._send_to(conn, frame(answer_id, answer_obj))
        with self.lock:
            if conn in self.conns:
                self.conns.remove(conn)
        conn.close()

    @staticmethod
    def _send_to(conn, data):
        try:
            conn.sendall(data)
        except OSError:
            pass

    def send(self, message_id, obj):
        """An unasked answer to every open connection."""
        self.send_raw(frame(message_id, obj))

    def send_raw(self, data):
        with self.lock:
            conns = list(self.conns)
        for conn in conns:
            self._send_to(conn, data)

    def connected(self):
        with self.lock:
            return len(self.conns)

    def take_frames(self):
        with self.lock:
            frames, self.frames = self.frames, []
            return frames

    def wait_for_frame(self, message_id, timeout=20):
        """The first received frame of `message_id`, taken with every frame before it; None in time."""
        deadline = time.monotonic() + timeout
        with self.lock:
            while True:
                for index, received in enumerate(self.frames):
                    if received["id"] == message_id:
                        del self.frames[:index + 1]
                        return received
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.lock.wait(left)

    def close(self):
        # A listener closed while its thread waits in accept stays open: shutdown ends the wait.
        try:
            self.server.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.server.close()
        with self.lock:
            conns = list(self.conns)
        for conn in conns:
            try:
                conn.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def reply(text):
    """REQUEST:ANSWER:JSON of --reply as an entry of ScriptedWhiteboard's answers."""
    request, answer, body = text.split(":", 2)
    return int(request), (int(answer), json.loads(body), 0)


def serve_scripted(args):
    printed = threading.Lock()

    def report(message_id, obj):
        with printed:
            print("frame", message_id, json.dumps(obj, ensure_ascii=False), flush=True)

    board = ScriptedWhiteboard(args.port, version=args.version, answers=dict(args.reply), on_frame=report)
    with printed:
        print("port", board.port, flush=True)
    for _ in sys.stdin:
        pass
    board.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=3123)
    parser.add_argument("--scripted", action="store_true")
    parser.add_argument("--version", default="5.1.8.55821")
    parser.add_argument("--reply", type=reply, action="append", default=[])
    parser.add_argument("--port-file")
    parser.add_argument("--record")
    parser.add_argument("--answer", default="1")
    parser.add_argument("--connections", type=int, default=1)
    args = parser.parse_args()
    if args.scripted:
        serve_scripted(args)
        return
    if args.port_file is None or args.record is None:
        parser.error("--port-file and --record are needed without --scripted")
    program = WhiteboardProgram(args.port, args.answer)
    with open(args.port_file + ".tmp", "w") as f:
        f.write(str(program.port))
    os.rename(args.port_file + ".tmp", args.port_file)
    for _ in range(args.connections):
        program.serve_one()
    program.close()
    with open(args.record, "w") as f:
        json.dump(program.connections, f)


if __name__ == "__main__":
    lifeline.end_with_starter()
    main()
