"""The phone's side of the PC screen stream (TCP 7993): accepts the PC's connections and splits what
arrives into data packets (four-byte big-endian length counting itself, then one H.264 NAL unit)
and timestamp packets (length counting the whole packet, 00 00 01 00 01, a JSON text), each
connection on its own. `reading=False` plays a phone that accepts and then stops reading."""

import json
import socket
import struct
import threading
import time

STREAM_PORT = 7993
TIMESTAMP_MARKER = b"\x00\x00\x01\x00\x01"


def nal_type(nal):
    """The NAL unit type after the unit's start code."""
    header = 3 if nal[2:3] == b"\x01" else 4
    return nal[header] & 0x1F if len(nal) > header else -1


class StreamConnection:
    def __init__(self):
        self.bytes = bytearray()
        self.closed = False
        self.lock = threading.Lock()

    def packets(self):
        """[("data", nal) or ("timestamp", json_object)] of the whole packets so far."""
        with self.lock:
            data = bytes(self.bytes)
        out = []
        at = 0
        while len(data) - at >= 4:
            (length,) = struct.unpack(">I", data[at:at + 4])
            if length < 4 or len(data) - at < length:
                break
            if length >= 9 and data[at + 4:at + 9] == TIMESTAMP_MARKER:
                out.append(("timestamp", json.loads(data[at + 9:at + length].decode())))
            else:
                out.append(("data", data[at + 4:at + length]))
            at += length
        return out

    def nals(self):
        return [body for kind, body in self.packets() if kind == "data"]

    def size(self):
        with self.lock:
            return len(self.bytes)


class ScreenStreamListener:
    def __init__(self, own_ip, port=STREAM_PORT, reading=True):
        self.own_ip = own_ip
        self.port = port
        self.reading = reading
        self.connections = []
        self._stop = threading.Event()
        self._threads = []
        self._sockets = []
        self._listener = None

    def start(self):
        self._listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        if not self.reading:
            self._listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        self._listener.bind((self.own_ip, self.port))
        self._listener.listen(8)
        self._listener.settimeout(0.2)
        self._spawn(self._accept_loop)
        return self

    def stop(self):
        self._stop.set()
        for thread in self._threads:
            thread.join(timeout=5)
        for sock in self._sockets + [self._listener]:
            if sock is not None:
                sock.close()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
        return False

    def wait_for(self, predicate, timeout=10):
        """Polls `predicate` until it holds or `timeout` seconds have passed."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if predicate():
                return True
            time.sleep(0.02)
        return predicate()

    def _spawn(self, target, *args):
        thread = threading.Thread(target=target, args=args, daemon=True)
        thread.start()
        self._threads.append(thread)

    def _accept_loop(self):
        while not self._stop.is_set():
            try:
                conn, _ = self._listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            self._sockets.append(conn)
            record = StreamConnection()
            self.connections.append(record)
            if self.reading:
                self._spawn(self._read, conn, record)

    def _read(self, conn, record):
        conn.settimeout(0.2)
        while not self._stop.is_set():
            try:
                chunk = conn.recv(65536)
            except socket.timeout:
                continue
            except OSError:
                chunk = b""
            if not chunk:
                record.closed = True
                return
            with record.lock:
                record.bytes.extend(chunk)
