"""A fake local update service for the update client library: listens on 127.0.0.1 (an ephemeral
port unless told), takes one application at a time, hands over every package it receives and
answers as the test says. The update protocol's messages are written and read here by hand (proto2
wire form), independently of the C++ code.
"""

import queue
import socket
import threading

import socket_frames as frames

UPDATE_CMD_APP_REQ = b"69ABCA45-A222-4179-BF79-B24FE175E8D9"
UPDATE_CMD_REP = b"4D22ED11-41A4-41E5-9D11-8858F3D8F319"
UPDATE_CMD_CONFIRM = b"1E8FA1BA-CFEC-46A3-BAB8-88262F45E51F"
UPDATE_CMD_CONFIRM_REP = b"A6831E79124748178DD7D2D8645CDF9B"

# UpdateMessage.updateCode and updateFileType
UPDATE, FORCE_UPDATE, UPDATE_NOT_EXIST = 0, 1, 2
DELTA, INSTALLER = 0, 1

# Field numbers: RequestMessage and ConfirmMessage, for reading what the application sent.
REQUEST_FIELDS = {1: "appKey", 2: "appName", 3: "version", 4: "platform", 5: "installDir", 6: "updateType"}
CONFIRM_FIELDS = {1: "updateConfirm", 2: "appKey"}


def _varint(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def _bytes_field(number, value):
    return _varint(number << 3 | 2) + _varint(len(value)) + value


def _int_field(number, value):
    return _varint(number << 3) + _varint(value)


def update_message(code, file_name=b"", file_type=None, version=b""):
    """An UpdateMessage as the service writes it; empty texts are left out."""
    out = _int_field(1, code)
    if version:
        out += _bytes_field(3, version)
    if file_name:
        out += _bytes_field(4, file_name)
    if file_type is not None:
        out += _int_field(5, file_type)
    return out


def confirm_message(confirmed, app_key=b""):
    return _int_field(1, 1 if confirmed else 0) + _bytes_field(2, app_key)


def read_fields(payload, names):
    """{name: value} of a message's scalar fields (bytes or int); raises ValueError when malformed."""
    fields = {}
    at = 0

    def varint():
        nonlocal at
        value, shift = 0, 0
        while True:
            if at >= len(payload):
                raise ValueError("truncated varint")
            byte = payload[at]
            at += 1
            value |= (byte & 0x7F) << shift
            shift += 7
            if not byte & 0x80:
                return value

    while at < len(payload):
        key = varint()
        number, wire = key >> 3, key & 7
        if wire == 0:
            value = varint()
        elif wire == 2:
            length = varint()
            value = payload[at:at + length]
            if len(value) != length:
                raise ValueError("truncated field")
            at += length
        else:
            raise ValueError("wire type %d" % wire)
        fields[names.get(number, number)] = value
    return fields


class UpdatePeer:
    """Context manager: the listener and its connection thread."""

    def __init__(self, port=0):
        self.server = socket.socket()
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.server.bind(("127.0.0.1", port))
        self.server.listen(4)
        self.port = self.server.getsockname()[1]
        self.packages = queue.Queue()
        self.connections = queue.Queue()
        self._connection = None
        self._lock = threading.Lock()
        threading.Thread(target=self._accept, daemon=True).start()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        # A close alone leaves the port listening while the accepting thread still waits in accept.
        try:
            self.server.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.server.close()
        with self._lock:
            if self._connection:
                self._connection.close()

    def _accept(self):
        while True:
            try:
                connection, _ = self.server.accept()
            except OSError:
                return
            with self._lock:
                if self._connection:
                    self._connection.close()
                self._connection = connection
            self.connections.put(True)
            threading.Thread(target=self._read, args=(connection,), daemon=True).start()

    def _read(self, connection):
        try:
            while True:
                self.packages.put(frames.read_package(connection))
        except (ConnectionError, OSError):
            pass

    def next_package(self, timeout=30):
        """(command, payload) of the next package the application sent."""
        return self.packages.get(timeout=timeout)

    def expect_request(self, timeout=30):
        command, payload = self.next_package(timeout)
        assert command == UPDATE_CMD_APP_REQ, "not a request: %r" % command
        return read_fields(payload, REQUEST_FIELDS)

    def send(self, command, payload):
        with self._lock:
            self._connection.sendall(frames.build(command, payload))

    def answer(self, code, file_name=b"", file_type=None, version=b""):
        self.send(UPDATE_CMD_REP, update_message(code, file_name, file_type, version))

    def drop(self):
        """Closes the application's connection."""
        with self._lock:
            self._connection.shutdown(socket.SHUT_RDWR)
            self._connection.close()
            self._connection = None
