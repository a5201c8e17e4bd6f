#!/usr/bin/python3
"""A fake of the slide-export program Deckforge for tests.

Listens on 127.0.0.1 (port 37611 unless told otherwise) and speaks its frames: a u32 little-endian
length counting the id and the payload, a u32 message id, a JSON payload. It answers the handshake
(201 -> 202), the export folder (203 -> 204) and exports (205 -> 206: writes "<n>.jpg", solid red,
1280 x 720, into its export folder). Every frame received is appended to the record file (a JSON
list of {"id", "length", "head" (the first 8 bytes in hex), "payload"}).

Modes for bad input: handshake-false, no-path, relative-path, dotdot-path, symlink-out (the folder
holds "<n>.jpg" links to a file outside), zero-frame (a 0-length frame before every answer),
huge-length (a length of 0xFFFFFFFF instead of the folder answer), junk (invalid JSON and an
unknown id before every answer), late (the folder answer comes after --delay seconds), export-fails.
"""

import argparse
import json
import os
import socket
import struct
import subprocess
import threading
import time

import lifeline

RED_SIZE = "1280x720"


def frame(message_id, payload=None):
    body = b"" if payload is None else json.dumps(payload).encode("utf-8")
    return struct.pack("<II", len(body) + 4, message_id) + body


def read_exactly(conn, count):
    data = bytearray()
    while len(data) < count:
        chunk = conn.recv(count - len(data))
        if not chunk:
            raise ConnectionError("closed")
        data += chunk
    return bytes(data)


def red_jpeg():
    """The export's picture, made once: an ffmpeg run per export could outlast the client's answer
    limit on a loaded machine."""
    if not hasattr(red_jpeg, "data"):
        red_jpeg.data = subprocess.run(["/usr/bin/ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi",
                                        "-i", f"color=c=red:s={RED_SIZE}", "-frames:v", "1", "-q:v", "2",
                                        "-f", "mjpeg", "-"], check=True, capture_output=True).stdout
    return red_jpeg.data


def write_red(path):
    temporary = path + ".part.jpg"
    with open(temporary, "wb") as f:
        f.write(red_jpeg())
    os.replace(temporary, path)


class Deckforge:
    def __init__(self, args):
        self.args = args
        self.lock = threading.Lock()
        self.frames = []

    def record(self, entry):
        with self.lock:
            self.frames.append(entry)
            if self.args.record:
                with open(self.args.record + ".tmp", "w") as f:
                    json.dump(self.frames, f)
                os.replace(self.args.record + ".tmp", self.args.record)

    def export_path(self):
        mode = self.args.mode
        if mode == "relative-path":
            return "exports"
        if mode == "dotdot-path":
            return os.path.join(self.args.export_dir, "..", os.path.basename(self.args.export_dir))
        return self.args.export_dir

    def send(self, conn, data):
        mode = self.args.mode
        if mode == "zero-frame":
            conn.sendall(struct.pack("<I", 0))
        if mode == "junk":
            conn.sendall(struct.pack("<II", 4 + 9, 204) + b"{not json")
            conn.sendall(frame(299, {"ExportPath": "/"}))
        conn.sendall(data)

    def answer(self, conn, message_id, payload):
        mode = self.args.mode
        if message_id == 201:
            self.send(conn, frame(202, {"HandshakeState": mode != "handshake-false"}))
        elif message_id == 203:
            if mode == "huge-length":
                conn.sendall(struct.pack("<I", 0xFFFFFFFF))
            elif mode == "no-path":
                self.send(conn, frame(204, {"Other": 1}))
            else:
                if mode == "late":
                    time.sleep(self.args.delay)
                self.send(conn, frame(204, {"ExportPath": self.export_path()}))
        elif message_id == 205:
            index = json.loads(payload)["ExportIndex"]
            ok = mode != "export-fails"
            if ok:
                target = os.path.join(self.args.export_dir, f"{index}.jpg")
                if mode == "symlink-out":
                    outside = os.path.join(self.args.outside_dir, f"{index}.jpg")
                    write_red(outside)
                    if not os.path.lexists(target):
                        os.symlink(outside, target)
                else:
                    write_red(target)
            self.send(conn, frame(206, {"ExportState": ok}))

    def serve(self, conn):
        with conn:
            try:
                while True:
                    head = read_exactly(conn, 4)
                    (length,) = struct.unpack("<I", head)
                    body = read_exactly(conn, length)
                    message_id = struct.unpack("<I", body[:4])[0] if length >= 4 else -1
                    payload = body[4:].decode("utf-8", "replace")
                    self.record({"id": message_id, "length": length, "head": (head + body[:4]).hex(),
                                 "payload": payload})
                    self.answer(conn, message_id, payload)
            except (ConnectionError, OSError):
                pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=37611)
    parser.add_argument("--port-file")
    parser.add_argument("--export-dir", required=True)
    parser.add_argument("--outside-dir", default="/tmp")
    parser.add_argument("--record")
    parser.add_argument("--mode", default="normal")
    parser.add_argument("--delay", type=float, default=3.0, help="how late the folder answer comes in mode late")
    parser.add_argument("--lifetime", type=float, default=600)
    args = parser.parse_args()
    red_jpeg()  # before the port opens: the first export is as quick as the others
    fake = Deckforge(args)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(8)
    if args.port_file:
        with open(args.port_file + ".tmp", "w") as f:
            f.write(str(listener.getsockname()[1]))
        os.replace(args.port_file + ".tmp", args.port_file)
    listener.settimeout(1.0)
    deadline = time.monotonic() + args.lifetime
    while time.monotonic() < deadline:
        try:
            conn, _ = listener.accept()
        except socket.timeout:
            continue
        threading.Thread(target=fake.serve, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    lifeline.end_with_starter()
    main()
