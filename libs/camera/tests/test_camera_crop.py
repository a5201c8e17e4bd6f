#!/usr/bin/python3
"""The camera's crop windows and the simulated camera's given JPEG, through ctypes.

Usage: test_camera_crop.py <case>. The library comes from CORVANE_CAMERA_LIBRARY; the simulated
cameras stream at 10 frames a second.
"""

import ctypes
import os
import subprocess
import sys
import tempfile
import threading

from test_camera_capture import (WAIT_SECONDS, Frames, ResolutionRecord, StreamCallback, VideoDataFilter,
                                 capture_library, register, take)
from test_camera_sim import camera, check, equal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "support"))

import waiting  # noqa: E402

# 02 C3: 1920x1080 from (320, 120), not scaled, enabled: 1600x960.
CAPTURE_WINDOW = "0780" "0438" "0140" "0078" "01" "01" "0000" "01" "00"
# 02 C1: 640x480 scaled by 2, enabled: 1280x960.
STILL_WINDOW = "0280" "01E0" "02" "02" "0000" "01" "00"


def listed(lib, device, stream):
    records = (ResolutionRecord * 4)()
    count = lib.RQTCam_GetResolutionList(ctypes.byref(device), records, 4, stream)
    return [(r.width, r.height, r.formatCode, r.cropped) for r in records[:count]]


def crop_windows():
    lib = capture_library(crop=CAPTURE_WINDOW, still_crop=STILL_WINDOW)
    device = lib.open_first()
    equal(listed(lib, device, 0), [(2592, 1944, 1, 0), (1600, 960, 1, 1), (640, 480, 2, 0)],
          "the capture formats: 1920x1080 at its cropped size")
    equal(listed(lib, device, 2), [(2592, 1944, 1, 0), (1920, 1080, 1, 0), (1280, 960, 2, 1)],
          "the still formats: the still window crops 640x480")
    asked = {entry["bytes"][:4].upper() for entry in lib.log() if entry.get("control") == 27 and entry["bytes"]}
    check({"02C3", "02C1"} <= asked, "both windows were asked for over the packet channel: %r" % asked)

    frames = Frames(width=1600, height=960)
    register(lib, device, frames)
    equal(lib.RQTCam_SetResolution(ctypes.byref(device), ResolutionRecord(1600, 960, 24, 1), 0), 1, "the cropped size")
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 1), 1, "previews")
    frames.wait_for(3)
    with frames.changed:
        equal(frames.numbers[:3], [1, 2, 3], "the cropped frames, every one")
        equal(set(frames.infos), {(1600 * 960 * 3, 1600, 960, 24, 0)}, "at the cropped size")
    address, info, length = waiting.wait_until(
        lambda: (lambda taken: taken if taken[0] else None)(take(lib, device)), WAIT_SECONDS) or (None, None, 0)
    check(address is not None, "the ring holds a cropped frame")
    equal((info.width, info.height, length), (1600, 960, 1600 * 960 * 3), "its size")
    equal(lib.RQTCam_ReleaseFrame(ctypes.byref(device)), 1, "release")
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 4), 1, "stop")


def still_window_fallback():
    # The camera refuses its first command, the still window's: the capture window stands in.
    lib = capture_library(crop=CAPTURE_WINDOW, still_crop=STILL_WINDOW, script=[{"status": 0x1234}])
    device = lib.open_first()
    lib.RQTCam_GetResolutionList(ctypes.byref(device), None, 0, 0)  # leaves 0x5001 standing
    equal(listed(lib, device, 2), [(2592, 1944, 1, 0), (1600, 960, 1, 1), (640, 480, 2, 0)],
          "the still formats cropped by the capture window")
    equal(lib.error(), 0x5001, "the refused command leaves the last error as it was")
    equal(listed(lib, device, 2)[2], (1280, 960, 2, 1), "the still window once the camera answers")


class Counter:
    """A preview callback that keeps the frames' count and the middle pixel of the last one."""

    def __init__(self, width, height):
        self.count = 0
        self.middle = None
        self.size = (width, height)
        self.changed = threading.Condition()
        self.callback = StreamCallback(self.on_frame)

    def on_frame(self, data, length, info):
        width, height = self.size
        middle = ((height // 2) * width + width // 2) * 3
        with self.changed:
            self.count += 1
            self.middle = tuple(data[middle + i] for i in range(3))
            self.changed.notify_all()


def jpeg_variants(folder, picture):
    """The given JPEG padded, cut short and broken inside its picture data, written beside it.

    Padding: 64 stray bytes before the end marker, as some cameras send their MJPG frames; libjpeg
    warns of them, yet decodes the very same picture. Cut short: the file ends halfway through
    the picture data. Broken: a restart marker stands in the picture data of a file without
    restart intervals.
    """
    with open(picture, "rb") as source:
        data = source.read()
    end = data.rindex(b"\xff\xd9")
    scan = data.index(b"\xff\xda")
    middle = (scan + 2 + (data[scan + 2] << 8 | data[scan + 3]) + end) // 2
    variants = {"填充.jpg": data[:end] + bytes(64) + data[end:], "截断.jpg": data[:middle],
                "损坏.jpg": data[:middle] + b"\xff\xd0" + data[middle:]}
    paths = {}
    for name, content in variants.items():
        paths[name] = os.path.join(folder, name)
        with open(paths[name], "wb") as out:
            out.write(content)
    return paths


def given_jpeg():
    folder = tempfile.mkdtemp(prefix="给定图片")
    picture, broken = os.path.join(folder, "蓝色.jpg"), os.path.join(folder, "坏的.jpg")
    subprocess.run(["convert", "-size", "64x48", "xc:#3366CC", "-quality", "95", picture], check=True, timeout=60)
    with open(broken, "wb") as out:
        out.write(b"\xff\xd8 not a picture")
    variants = jpeg_variants(folder, picture)
    # Name, picture file, its size in the camera's format, whether its frames come through.
    cases = [("给定图片", picture, 64, 48, True), ("填充图片", variants["填充.jpg"], 64, 48, True),
             ("坏图片", broken, 64, 48, False), ("截断图片", variants["截断.jpg"], 64, 48, False),
             ("损坏图片", variants["损坏.jpg"], 64, 48, False), ("尺寸不对", picture, 32, 24, False)]
    lib = capture_library(devices=[
        camera(name, fps=10, jpeg=path, formats=[{"width": width, "height": height, "format": "MJPG"}])
        for name, path, width, height, _ in cases])
    devices = lib.list()
    equal(len(devices), len(cases), "a camera a case")
    counters = [Counter(width, height) for _, _, width, height, _ in cases]
    for device, counter in zip(devices, counters):
        equal(lib.RQTCam_OpenDevice(ctypes.byref(device), None), 1, "open")
        equal(lib.RQTCam_AddVideoDataFilter(ctypes.byref(device), ctypes.byref(VideoDataFilter(counter.callback, 1))),
              1, "a callback")
        equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 1), 1, "previews")
    for (name, _, _, _, streams), counter in zip(cases, counters):
        if not streams:
            continue
        with counter.changed:
            check(counter.changed.wait_for(lambda: counter.count >= 5, WAIT_SECONDS), name + ": the picture streams")
            middle = counter.middle
        check(all(abs(a - b) <= 8 for a, b in zip(middle, (0xCC, 0x66, 0x33))), name + ": the blue %r" % (middle,))
    # The streaming cameras have shown five frames each: the others had their frames too.
    for (name, _, _, _, streams), device, counter in zip(cases, devices, counters):
        if streams:
            continue
        equal(counter.count, 0, name + " reaches no callback")
        equal(take(lib, device)[0], None, name + " reaches no ring")
        equal(lib.error(), 0x6009, name + " leaves the ring empty")
    for device in devices:
        equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 4), 1, "stop")
    for path in [picture, broken] + list(variants.values()):
        os.remove(path)
    os.rmdir(folder)


CASES = {f.__name__: f for f in (crop_windows, still_window_fallback, given_jpeg)}

if __name__ == "__main__":
    CASES[sys.argv[1]]()
