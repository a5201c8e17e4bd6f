"""Pictures as an attacker sends them: a few hundred bytes whose header claims a huge picture of a
kind Qt's readers decode at full size whatever size is asked of them. And the peak resident memory
of the program, by which the end-to-end tests tell that such a picture was refused, not decoded:
decoding the progressive JPEG of 65500 x 65500 takes 8.6 GB, the grey PNG of 23000 x 23000 529 MB."""

import struct
import time
import zlib

# What the program may grow by while it refuses them; far below what decoding either takes.
GROWTH_BOUND = 200 << 20


def progressive_jpeg(width, height):
    """A grey progressive JPEG whose one scan gives every block the DC value 0."""
    return (b"\xff\xd8"
            + b"\xff\xdb\x00\x43\x00" + b"\x01" * 64
            + b"\xff\xc2\x00\x0b\x08" + struct.pack(">HH", height, width) + b"\x01\x01\x11\x00"
            + b"\xff\xc4\x00\x14\x00\x01" + b"\x00" * 15 + b"\x00"
            + b"\xff\xda\x00\x08\x01\x01\x00\x00\x00\x00" + b"\x00" * 16
            + b"\xff\xd9")


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def grey_png(width, height):
    """A black 8-bit grey PNG, compressed row by row."""
    compressor = zlib.compressobj(9)
    row = bytes(width + 1)
    data = b"".join(compressor.compress(row) for _ in range(height)) + compressor.flush()
    header = struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + _chunk(b"IDAT", data) + _chunk(b"IEND", b"")


def peak_resident(process):
    """The most the program `process` has held resident (VmHWM), in bytes."""
    with open(f"/proc/{process.pid}/status") as status:
        fields = dict(line.split(":", 1) for line in status if ":" in line)
    if fields["Name"].strip() != "Corvane":
        raise AssertionError(f"process {process.pid} is {fields['Name'].strip()}, not the program")
    return int(fields["VmHWM"].split()[0]) * 1024


def answer_within_memory(test, process, ask, limit, timeout=60):
    """Waits for the answer that `ask` (a call that waits a moment for it at the phone and gives it,
    or None) brings, while the program's peak resident memory stays below `limit`: a program that
    goes past it is killed, and `test` fails."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        answer = ask()
        peak = peak_resident(process)
        if peak > limit:
            process.kill()
            test.fail(f"the program held {peak >> 20} MB, more than {limit >> 20} MB: it decoded the picture")
        if answer is not None:
            return answer
    test.fail("no answer in time")
    return None
