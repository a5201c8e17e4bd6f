"""Builds what a ZeroMQ DEALER sends (ZMTP 3.0, NULL mechanism) byte by byte, independently of the
C++ code and of libzmq, for peers that do what a well-behaved DEALER never does."""

import struct


def greeting():
    signature = b"\xff" + b"\x00" * 8 + b"\x7f"
    return signature + b"\x03\x00" + b"NULL" + b"\x00" * 16 + b"\x00" + b"\x00" * 31


def frame(body, more=False, command=False):
    flags = (0x01 if more else 0) | (0x04 if command else 0)
    if len(body) > 255:
        return bytes([flags | 0x02]) + struct.pack(">Q", len(body)) + body
    return bytes([flags, len(body)]) + body


def frame_head(length, more=False):
    """The head of a long frame of `length` bytes, for a frame left unfinished."""
    return bytes([0x02 | (0x01 if more else 0)]) + struct.pack(">Q", length)


def ready(socket_type=b"DEALER"):
    return frame(b"\x05READY" + b"\x0bSocket-Type" + struct.pack(">I", len(socket_type)) + socket_type, command=True)


def opening():
    """Greeting and READY: what a DEALER sends before its first message."""
    return greeting() + ready()


def message(*parts):
    return b"".join(frame(part, more=i + 1 < len(parts)) for i, part in enumerate(parts))


def ping(context=b"ctx"):
    return frame(b"\x04PING" + b"\x00\x00" + context, command=True)
