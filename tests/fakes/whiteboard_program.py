"""A fake of the maker's whiteboard program for the PC's short exchanges on 127.0.0.1:3123.

Frames both ways: a four-byte little-endian length of what follows, a four-byte little-endian
message id, then the JSON text. Request 21 ("can the program be used?") is answered with id 20
and {"Paras": [answer]}; every frame received is kept per connection.

Run alone, it serves until it has seen the given number of connections, writes the port it
listens on to --port-file once listening, and at the end writes every connection's frames as
JSON ([[{"length": n, "id": i, "json": {...}}, ...], ...]) to --record:

    python3 whiteboard_program.py --port 0 --port-file p --record r --answer 1 --connections 2
"""

import argparse
import json
import os
import socket
import struct
import threading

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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=3123)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--answer", default="1")
    parser.add_argument("--connections", type=int, default=1)
    args = parser.parse_args()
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
