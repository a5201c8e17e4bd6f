"""Pictures as an attacker sends them: a few hundred bytes whose header claims a huge picture of a
kind Qt's readers decode at full size whatever size is asked of them, small files whose decoders
take far more than their headers say, and files whose decoding costs processor time or memory
beyond all proportion to their size. And the peak resident memory of the program, by which the
end-to-end tests tell that such a picture was not decoded in it: decoding the progressive JPEG of
65500 x 65500 takes 8.6 GB, the grey PNG of 23000 x 23000 529 MB."""

import gzip
import struct
import time
import zlib

# What the program may grow by while it refuses them; far below what decoding either takes.
GROWTH_BOUND = 200 << 20
# What it may grow by while its helper decodes, or refuses, a picture it does not show: far below
# the smallest of those decodes (the lying XBM's 134 MB).
HELPER_GROWTH_BOUND = 64 << 20


def progressive_jpeg(width, height):
    """A grey progressive JPEG whose one scan gives every block the DC value 0."""
    return (b"\xff\xd8"
            + b"\xff\xdb\x00\x43\x00" + b"\x01" * 64
            + b"\xff\xc2\x00\x0b\x08" + struct.pack(">HH", height, width) + b"\x01\x01\x11\x00"
            + b"\xff\xc4\x00\x14\x00\x01" + b"\x00" * 15 + b"\x00"
            + b"\xff\xda\x00\x08\x01\x01\x00\x00\x00\x00" + b"\x00" * 16
            + b"\xff\xd9")


def progressive_colour_jpeg(width, height):
    """A progressive JPEG of three full-resolution components whose one scan gives every block the
    DC value 0: its decoder keeps the coefficients of the whole picture, six bytes a pixel."""
    components = b"".join(bytes([index, 0x11, 0]) for index in (1, 2, 3))
    return (b"\xff\xd8"
            + b"\xff\xdb\x00\x43\x00" + b"\x01" * 64
            + b"\xff\xc2" + struct.pack(">HBHHB", 8 + 3 * 3, 8, height, width, 3) + components
            + b"\xff\xc4\x00\x14\x00\x01" + b"\x00" * 15 + b"\x00"
            + b"\xff\xda" + struct.pack(">HB", 6 + 2 * 3, 3) + b"\x01\x00\x02\x00\x03\x00" + b"\x00\x00\x00"
            + b"\x00" * 64
            + b"\xff\xd9")


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def grey_png(width, height, level=9):
    """A black 8-bit grey PNG, compressed row by row."""
    compressor = zlib.compressobj(level)
    row = bytes(width + 1)
    data = b"".join(compressor.compress(row) for _ in range(height)) + compressor.flush()
    header = struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + _chunk(b"IDAT", data) + _chunk(b"IEND", b"")


def rgba16_png(width, height, rgba=(0xFFFF, 0, 0, 0xFFFF)):
    """A PNG of 16 bits a channel, every pixel `rgba`, compressed row by row: its decoder holds eight
    bytes a pixel."""
    compressor = zlib.compressobj(9)
    row = b"\x00" + struct.pack(">HHHH", *rgba) * width
    data = b"".join(compressor.compress(row) for _ in range(height)) + compressor.flush()
    header = struct.pack(">IIBBBBB", width, height, 16, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + _chunk(b"IDAT", data) + _chunk(b"IEND", b"")


def ico_of_repeated_entries(entries=65535, empty_chunks=1000000):
    """An icon whose `entries` directory entries all point at one PNG of one pixel with
    `empty_chunks` empty chunks before its picture: a reader that follows each entry reads the same
    chunks again for each."""
    header = struct.pack(">IIBBBBB", 1, 1, 8, 0, 0, 0, 0)
    empty = _chunk(b"prVt", b"")
    png = (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + empty * empty_chunks
           + _chunk(b"IDAT", zlib.compress(b"\x00\x00")) + _chunk(b"IEND", b""))
    offset = 6 + 16 * entries
    entry = struct.pack("<BBBBHHII", 1, 1, 0, 0, 1, 8, len(png), offset)
    return struct.pack("<HHH", 0, 1, entries) + entry * entries + png


def lying_xbm(side=32767):
    """An XBM that names a picture of 8 x 8, after two defines of `side` that the XBM reader takes
    for the width and the height."""
    return (f"#define lie_x_hot {side}\n#define lie_y_hot {side}\n"
            "#define lie_width 8\n#define lie_height 8\n"
            "static char lie_bits[] = {\n" + ", ".join(["0xff"] * 8) + "};\n").encode()


def nested_webp(frames=140000):
    """An animated WebP whose `frames` animation frames each hold the next, around a picture of one
    pixel: a reader that follows them by recursion goes `frames` calls deep."""
    picture = b"VP8L" + struct.pack("<I", 6) + b"\x2f" + bytes(5)
    headers, inner = [], len(picture)
    for _ in range(frames):
        headers.append(b"ANMF" + struct.pack("<I", 16 + inner) + bytes(6) + bytes(6) + bytes(4))
        inner += 8 + 16
    body = (b"WEBP" + b"VP8X" + struct.pack("<I", 10) + b"\x02" + bytes(3) + bytes(6)
            + b"ANIM" + struct.pack("<I", 6) + bytes(6)
            + b"".join(reversed(headers)) + picture)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def svgz_of_full_canvas_rectangles(count=199000, width=5730, height=3840):
    """A packed SVG of `count` rectangles, each covering the whole canvas of `width` x `height`: a
    few dozen kilobytes that take a renderer minutes of painting."""
    rectangle = f'<rect width="{width}" height="{height}" fill="#123456"/>'.encode()
    document = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}">'.encode()
                + rectangle * count + b"</svg>")
    return gzip.compress(document, 9)


def gif_on_screen(side):
    """One pixel on a logical screen of `side` x `side`, which the decoder paints whole."""
    return (b"GIF89a" + struct.pack("<HH", side, side) + b"\x80\x00\x00" + b"\x00\x00\x00\xff\xff\xff"
            + b"\x2c" + struct.pack("<HHHH", 0, 0, 1, 1) + b"\x00" + b"\x02\x02\x44\x01\x00" + b"\x3b")


def ico_around(png):
    """A Windows icon whose directory names 256 x 256 for `png`."""
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(png), 22) + png


def tiff_with_tile(width, height, tile):
    """An RGB page of `width` x `height` stored as one deflated tile of `tile` x `tile`, which the
    decoder unpacks whole."""
    compressor = zlib.compressobj(1)
    row = bytes(tile * 3)
    data = b"".join(compressor.compress(row) for _ in range(tile)) + compressor.flush()
    data += b"\x00" * (len(data) & 1)
    entries = [(256, 4, width), (257, 4, height), (258, 3, 8), (259, 3, 8), (262, 3, 2), (277, 3, 3),
               (322, 4, tile), (323, 4, tile), (324, 4, 8), (325, 4, len(data))]
    ifd = struct.pack("<H", len(entries)) + b"".join(
        struct.pack("<HHII", tag, kind, 1, value) for tag, kind, value in entries) + struct.pack("<I", 0)
    return b"II*\x00" + struct.pack("<I", 8 + len(data)) + data + ifd


def png_with_packed_texts(chunks, size):
    """A PNG of 4 x 4 with `chunks` packed texts of `size` bytes each, which its decoder unpacks."""
    text = _chunk(b"zTXt", b"Comment\x00\x00" + zlib.compress(b"A" * size, 9))
    header = struct.pack(">IIBBBBB", 4, 4, 8, 0, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + text * chunks
            + _chunk(b"IDAT", zlib.compress(bytes(20))) + _chunk(b"IEND", b""))


def jpeg_with_comments(jpeg, size):
    """`jpeg` with `size` bytes of comment segments before its picture."""
    segment = b"\xff\xfe" + struct.pack(">H", 65535) + b"A" * 65533
    return jpeg[:2] + segment * (size // len(segment)) + jpeg[2:]


def packed_svg(size):
    """A gzip-packed SVG of 10 x 10 with a comment of `size` bytes."""
    return gzip.compress(b'<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><!--'
                         + b"A" * size + b"--></svg>", 1)


def webp_canvas(side):
    """A WebP whose extended header names a canvas of `side` x `side` for a 1 x 1 picture."""
    less = struct.pack("<I", side - 1)[:3]
    body = (b"WEBP" + b"VP8X" + struct.pack("<I", 10) + bytes(4) + less + less
            + b"VP8L" + struct.pack("<I", 6) + b"\x2f" + bytes(5))
    return b"RIFF" + struct.pack("<I", len(body)) + body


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
