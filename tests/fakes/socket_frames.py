"""Builds and reads packages of the socket transport, independently of the C++ code."""

import struct

START_BYTE = 0xAD
END_BYTE = 0xDA
MAX_PACKAGE_SIZE = 0x4000000


def build(command: bytes, payload: bytes) -> bytes:
    body = command + payload
    head = struct.pack(">IBBBB", len(body), 0, 0, len(command), len(payload) & 0xFF)
    return bytes([START_BYTE]) + head + body + bytes([END_BYTE])


def head_only(body_length: int, command_length: int = 0) -> bytes:
    return bytes([START_BYTE]) + struct.pack(">IBBBB", body_length, 0, 0, command_length, 0)


def recv_exactly(sock, n: int) -> bytes:
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise ConnectionError("peer closed after %d of %d bytes" % (len(data), n))
        data += chunk
    return data


def read_package(sock):
    """Returns (command, payload) of the next package on the socket."""
    head = recv_exactly(sock, 9)
    body_length, _, _, command_length, _ = struct.unpack(">IBBBB", head[1:])
    rest = recv_exactly(sock, body_length + 1)
    return rest[:command_length], rest[command_length:body_length]
