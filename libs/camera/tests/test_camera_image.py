#!/usr/bin/python3
"""The camera library's image operations (rotation and 3 x 3 filters) against numpy.

Usage: test_camera_image.py <case>. The library comes from CORVANE_CAMERA_LIBRARY. Images are bottom-up
bitmaps of 3-byte pixels; numpy arrays here hold the rows as they are stored.
"""

import ctypes
import os
import sys

import numpy as np

from test_camera_sim import check, equal


class ImageRecord(ctypes.Structure):
    _fields_ = [("width", ctypes.c_uint32), ("height", ctypes.c_uint32), ("bitCount", ctypes.c_uint16),
                ("format", ctypes.c_uint16), ("angleOrMode", ctypes.c_uint16)]


def library():
    lib = ctypes.CDLL(os.environ["CORVANE_CAMERA_LIBRARY"])
    image = ctypes.POINTER(ctypes.c_uint8)
    lib.RQTCam_ImageRotate.restype = ctypes.c_void_p
    lib.RQTCam_ImageRotate.argtypes = [image, image, ctypes.POINTER(ImageRecord)]
    lib.RQTCam_ImgIsp.restype = ctypes.c_void_p
    lib.RQTCam_ImgIsp.argtypes = [image, ctypes.POINTER(ImageRecord)]
    lib.RQTCam_GetLastErr.restype = ctypes.c_uint16
    return lib


def buffer(pixels):
    """A library-side copy of a (rows, columns, 3) array."""
    data = np.ascontiguousarray(pixels, dtype=np.uint8).tobytes()
    return (ctypes.c_uint8 * len(data)).from_buffer_copy(data)


def pixels(block, width, height):
    return np.frombuffer(bytes(block), dtype=np.uint8)[:width * height * 3].reshape(height, width, 3)


def address(block):
    return ctypes.addressof(block)


def random_image(height, width, seed):
    return np.random.default_rng(seed).integers(0, 256, size=(height, width, 3), dtype=np.uint8)


def rotate_right_angles():
    lib = library()
    # Four columns, two rows; every pixel distinct.
    small = np.arange(4 * 2 * 3, dtype=np.uint8).reshape(2, 4, 3)
    source = buffer(small)
    destination = buffer(np.zeros_like(small))
    record = ImageRecord(4, 2, 24, 0, 90)
    equal(lib.RQTCam_ImageRotate(source, destination, record), address(destination), "returns the destination")
    turned = pixels(destination, 2, 4)
    equal(turned.tolist(), np.rot90(small, k=-1).tolist(), "90 degrees of a 4 x 2 image")
    equal(turned[0].tolist(), small[::-1, 0].tolist(), "its first row: column 0 from the last row up")
    equal(bytes(source), small.tobytes(), "the source stays")

    image = random_image(7, 5, seed=1)
    for angle, turns in ((0, 0), (90, -1), (180, 2), (270, 1)):
        expected = np.rot90(image, k=turns)
        source = buffer(image)
        destination = buffer(np.zeros_like(image))
        record = ImageRecord(5, 7, 24, 0, angle)
        equal(lib.RQTCam_ImageRotate(source, destination, record), address(destination), "%d into" % angle)
        equal(pixels(destination, expected.shape[1], expected.shape[0]).tolist(), expected.tolist(),
              "%d degrees into a destination" % angle)
        equal(lib.RQTCam_ImageRotate(source, None, record), address(source), "%d in place" % angle)
        equal(pixels(source, expected.shape[1], expected.shape[0]).tolist(), expected.tolist(),
              "%d degrees in place" % angle)

    source = buffer(image)
    record = ImageRecord(5, 7, 24, 0, 180)
    lib.RQTCam_ImageRotate(source, None, record)
    lib.RQTCam_ImageRotate(source, None, record)
    equal(bytes(source), image.tobytes(), "180 degrees twice is the image")

    one_byte = np.random.default_rng(2).integers(0, 256, size=(3, 6), dtype=np.uint8)
    source = (ctypes.c_uint8 * one_byte.size).from_buffer_copy(one_byte.tobytes())
    lib.RQTCam_ImageRotate(source, None, ImageRecord(6, 3, 8, 0, 90))
    equal(np.frombuffer(bytes(source), dtype=np.uint8).reshape(6, 3).tolist(), np.rot90(one_byte, k=-1).tolist(),
          "8-bit pixels turn as single bytes")


def rotate_other_angles():
    lib = library()
    height, width = 6, 9
    image = random_image(height, width, seed=3)
    white = [255, 255, 255]
    # Beyond a whole turn, the quarter of the angle sets the shift: none at 360, a column at 450; the
    # picture keeps a white margin.
    for angle, expected_size in ((360, (height + 2, width + 2)), (450, (width + 2, height + 2))):
        rows, columns = expected_size
        guard = 64
        destination = (ctypes.c_uint8 * (rows * columns * 3 + guard))(*([0x11] * (rows * columns * 3 + guard)))
        record = ImageRecord(width, height, 24, 0, angle)
        equal(lib.RQTCam_ImageRotate(buffer(image), destination, record), address(destination), "%d into" % angle)
        equal(bytes(destination)[rows * columns * 3:], b"\x11" * guard, "%d writes its size only" % angle)
        # Top-down views: the stored rows reversed.
        result = pixels(destination, columns, rows)[::-1]
        top_down = image[::-1]
        expected = np.full((rows, columns, 3), 255, dtype=np.uint8)
        if angle == 360:
            expected[:height, :width] = top_down
        else:
            expected[:width, 1:height + 1] = np.rot90(top_down, k=-1)
        equal(result.tolist(), expected.tolist(), "%d degrees" % angle)
        check(all(p.tolist() == white for p in result[rows - 1]), "the last row is margin")

    source = buffer(image)
    equal(lib.RQTCam_ImageRotate(source, None, ImageRecord(width, height, 24, 0, 45)), None,
          "45 degrees in place would not fit the source")
    equal(lib.RQTCam_GetLastErr(), 0xB002, "is refused")
    equal(bytes(source), image.tobytes(), "and leaves the source")
    destination = (ctypes.c_uint8 * (width * height * 8))()
    equal(lib.RQTCam_ImageRotate(buffer(image[:, :, 0]), destination, ImageRecord(width, height, 8, 0, 45)),
          None, "8-bit pixels at 45 degrees")
    equal(lib.RQTCam_GetLastErr(), 0xB002, "are refused: the rotation reads 3-byte pixels")

    equal(lib.RQTCam_ImageRotate(None, None, ImageRecord(width, height, 24, 0, 90)), None, "no source")
    equal(lib.RQTCam_GetLastErr(), 0xB002, "is a bad argument")
    equal(lib.RQTCam_ImageRotate(source, None, None), None, "no record")
    equal(lib.RQTCam_GetLastErr(), 0xB002, "is a bad argument")
    equal(lib.RQTCam_ImageRotate(source, None, ImageRecord(width, height, 24, 1, 90)), None, "format 1")
    equal(lib.RQTCam_GetLastErr(), 0xB003, "is refused")
    equal(bytes(source), image.tobytes(), "and leaves the source")


SHARPEN = np.array([[-1, -1, -1], [-1, 9, -1], [-1, -1, -1]])
SMOOTH = np.array([[1, 2, 1], [2, 4, 2], [1, 2, 1]])


def filtered(image, kernel, divisor):
    """3 x 3 convolution with the edge pixels repeated, every channel on its own, clamped to bytes."""
    height, width = image.shape[:2]
    padded = np.pad(image.astype(np.int64), ((1, 1), (1, 1), (0, 0)), mode="edge")
    total = sum(kernel[dy, dx] * padded[dy:dy + height, dx:dx + width] for dy in range(3) for dx in range(3))
    return np.clip(total // divisor, 0, 255).astype(np.uint8)


def filters():
    lib = library()
    for name, (height, width) in (("small", (4, 5)), ("a 2592-pixel row", (3, 2592)), ("one row", (1, 7))):
        image = random_image(height, width, seed=width)
        for mode, kernel, divisor in ((0, SHARPEN, 1), (1, SMOOTH, 16)):
            block = buffer(image)
            record = ImageRecord(width, height, 24, 0, mode)
            equal(lib.RQTCam_ImgIsp(block, record), address(block), "returns the image")
            equal(pixels(block, width, height).tolist(), filtered(image, kernel, divisor).tolist(),
                  "mode %d of %s" % (mode, name))

    image = random_image(4, 5, seed=9)
    for record, result, what in ((ImageRecord(5, 4, 24, 0, 2), False, "mode 2"),
                                 (ImageRecord(5, 4, 24, 1, 0), True, "format 1"),
                                 (ImageRecord(5, 4, 4, 0, 0), True, "4 bits per pixel")):
        block = buffer(image)
        equal(lib.RQTCam_ImgIsp(block, record), address(block) if result else None, "%s: result" % what)
        equal(bytes(block), image.tobytes(), "%s leaves the image" % what)
    equal(lib.RQTCam_ImgIsp(None, ImageRecord(5, 4, 24, 0, 0)), None, "no image")
    equal(lib.RQTCam_ImgIsp(buffer(image), None), None, "no record")


CASES = {f.__name__: f for f in (rotate_right_angles, rotate_other_angles, filters)}

if __name__ == "__main__":
    CASES[sys.argv[1]]()
