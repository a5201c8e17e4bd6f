#!/usr/bin/python3
"""The camera library's still photos through ctypes: the settings, the still pin emulated from the
stream, photos from the frame ring, the one-frame switch to the still format, the BMP and JPEG files.

Usage: test_camera_still.py <case>. The library comes from CORVANE_CAMERA_LIBRARY; the simulated
camera streams 2592x1944 MJPG at 10 frames a second, every frame's number stamped into its top band.
"""

import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading

from test_camera_capture import (HEIGHT, WAIT_SECONDS, WIDTH, Frames, ResolutionRecord, capture_library,
                                 register, stamp)
from test_camera_sim import check, equal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "support"))

import waiting  # noqa: E402


class PhotoSavedInfo(ctypes.Structure):
    _fields_ = [("width", ctypes.c_uint32), ("height", ctypes.c_uint32), ("kind", ctypes.c_uint16),
                ("reserved", ctypes.c_uint8 * 2), ("path", ctypes.c_char * 512)]


PhotoSavedCallback = ctypes.CFUNCTYPE(None, ctypes.c_uint32, ctypes.POINTER(PhotoSavedInfo), ctypes.c_uint32)


class StillPhotoSettings(ctypes.Structure):
    _fields_ = [("stillCaptureOn", ctypes.c_uint32), ("shutterSoundOn", ctypes.c_uint32),
                ("fileFormat", ctypes.c_uint16), ("jpegQuality", ctypes.c_uint16), ("folder", ctypes.c_char * 512),
                ("namePrefix", ctypes.c_char * 512), ("namingMode", ctypes.c_uint16),
                ("resolution", ctypes.c_uint16), ("notificationContext", ctypes.c_uint32),
                ("notificationCallback", PhotoSavedCallback)]


class Saved:
    """The notification callback: the photos the library reports, in order."""

    def __init__(self):
        self.photos = []
        self.changed = threading.Condition()
        self.callback = PhotoSavedCallback(self.on_saved)

    def on_saved(self, context, info, reserved):
        with self.changed:
            self.photos.append((context, info.contents.width, info.contents.height, info.contents.kind,
                                info.contents.path.decode(), reserved))
            self.changed.notify_all()

    def wait_for(self, count):
        with self.changed:
            check(self.changed.wait_for(lambda: len(self.photos) >= count, WAIT_SECONDS),
                  "%d photos reported (%d were)" % (count, len(self.photos)))
            return self.photos[count - 1]


def still_library(**extra):
    lib = capture_library(**extra)
    dev = ctypes.POINTER(type(lib.list()[0]))
    lib.lib.RQTCam_SetCaptureParam.restype = ctypes.c_int
    lib.lib.RQTCam_SetCaptureParam.argtypes = [dev, ctypes.POINTER(StillPhotoSettings)]
    return lib


def settings_for(folder, saved=None, file_format=0, quality=0, prefix="", naming=1, dpi=96, sound=1, still=1):
    return StillPhotoSettings(still, sound, file_format, quality, folder.encode(), prefix.encode(), naming, dpi,
                              7 if saved else 0, saved.callback if saved else PhotoSavedCallback())


def apply(lib, device, settings):
    return lib.RQTCam_SetCaptureParam(ctypes.byref(device), ctypes.byref(settings))


def photo(lib, device):
    return lib.RQTCam_CapturePhoto(ctypes.byref(device))


def plays(lib):
    return lib.control({"op": "shutter_plays"})["plays"]


def bmp_fields(path):
    """(file size field, pixel offset, width, height, bit count, x and y pixels per metre, pixel bytes)."""
    with open(path, "rb") as bmp:
        data = bmp.read()
    equal(data[:2], b"BM", "a bitmap file")
    word = lambda offset: int.from_bytes(data[offset:offset + 4], "little", signed=True)  # noqa: E731
    return (word(2), word(10), word(18), word(22), int.from_bytes(data[28:30], "little"), word(38), word(42),
            data[54:])


def tool(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout.strip()


def start_preview(lib, device, width=WIDTH, height=HEIGHT):
    frames = Frames(width=width, height=height)
    equal(register(lib, device, frames), 1, "a preview callback")
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 1), 1, "the preview starts")
    frames.wait_for(1)
    return frames


def still_settings():
    lib = still_library()
    device = lib.open_first()
    folder = tempfile.mkdtemp(prefix="课堂照片")
    cases = [(settings_for(folder), 1, None), (settings_for(folder + "/"), 1, None),
             (settings_for(folder, file_format=3), 0, 0x60C4), (settings_for(folder + "/没有"), 0, 0x60C5),
             (settings_for(""), 0, 0x60C5)]
    for settings, result, error in cases:
        equal(apply(lib, device, settings), result, "settings %r format %d" % (settings.folder, settings.fileFormat))
        if error:
            equal(lib.error(), error, "the last error for %r" % settings.folder)
    equal(lib.RQTCam_SetCaptureParam(ctypes.byref(device), None), 0, "no settings")
    equal(photo(lib, device), 0, "a photo while idle")
    equal(lib.error(), 0x60C3, "is refused")
    frames = start_preview(lib, device)
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 5), 1, "hide")
    equal(photo(lib, device), 0, "a photo while hidden")
    equal(lib.error(), 0x60C3, "is refused")
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 6), 1, "show")
    equal(apply(lib, device, settings_for(folder, still=0)), 1, "still capture off")
    equal(photo(lib, device), 0, "a photo with still capture off")
    equal(lib.error(), 0x60C6, "is refused")
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 4), 1, "stop")
    check(frames.numbers, "the preview ran")
    equal(os.listdir(folder), [], "no photo was taken")
    shutil.rmtree(folder)


def still_pin_photos():
    lib = still_library()
    device = lib.open_first()
    folder = tempfile.mkdtemp(prefix="课堂照片")
    saved = Saved()
    still_frames = Frames()
    equal(register(lib, device, still_frames, flags=4), 1, "a still callback")
    equal(apply(lib, device, settings_for(folder, saved)), 1, "BMP, 96 dpi, no time stamp, no prefix")
    frames = start_preview(lib, device)

    equal(photo(lib, device), 1, "the still pin is triggered")
    equal(lib.error(), 0, "with last error 0")
    context, width, height, kind, path, reserved = saved.wait_for(1)
    equal((context, width, height, kind, reserved), (7, WIDTH, HEIGHT, 0, 0), "the notification")
    equal(path, os.path.join(folder, "0.bmp"), "the device number names the file")
    size, offset, width, height, bits, x_ppm, y_ppm, pixels = bmp_fields(path)
    equal((size, offset, width, height, bits), (54 + WIDTH * HEIGHT * 3, 54, WIDTH, HEIGHT, 24), "the BMP headers")
    equal((x_ppm, y_ppm), (3779, 3779), "96 dpi in pixels per metre")
    buffer = ctypes.create_string_buffer(pixels, len(pixels))
    with still_frames.changed:
        equal(still_frames.numbers, [stamp(ctypes.addressof(buffer))], "the still callback saw the photo's frame")
    check(still_frames.numbers[0] > 0, "a numbered frame")

    # Quality 0 is stored as 80; the prefix and a time stamp name the file.
    equal(apply(lib, device, settings_for(folder, saved, file_format=1, prefix="黑板", naming=0)), 1, "JPEG")
    equal(photo(lib, device), 1, "a JPEG photo")
    path = saved.wait_for(2)[4]
    check(re.fullmatch(r"黑板-\d{4}-\d\d-\d\d-\d{6}(\d\d|\d{4})\.jpg", os.path.basename(path)),
          "a time-stamped name: %r" % path)
    equal(tool("identify", "-format", "%w %h %Q", path), "%d %d 80" % (WIDTH, HEIGHT), "quality 80")
    equal(tool("exiftool", "-s3", "-XResolution", "-YResolution", "-ResolutionUnit", path).split("\n"),
          ["96", "96", "inches"], "density 96 dots per inch")

    # Format 2: the sound alone. Naming mode 2: the still pin's photo is neither heard nor saved.
    # The streaming thread writes in order, so a later photo's report follows both.
    before, files = plays(lib), sorted(os.listdir(folder))
    equal(apply(lib, device, settings_for(folder, saved, file_format=2)), 1, "no file")
    equal(photo(lib, device), 1, "a photo without a file")
    waiting.wait_until(lambda: len(still_frames.numbers) >= 3, WAIT_SECONDS)
    equal(apply(lib, device, settings_for(folder, saved, naming=2)), 1, "still pin photos unsaved")
    equal(photo(lib, device), 1, "an unsaved photo")
    waiting.wait_until(lambda: len(still_frames.numbers) >= 4, WAIT_SECONDS)
    equal(apply(lib, device, settings_for(folder, saved, prefix="最后", sound=0)), 1, "a silent photo")
    equal(photo(lib, device), 1, "the last photo")
    equal(os.path.basename(saved.wait_for(3)[4]), "最后.bmp", "the last photo's report")
    equal(sorted(os.listdir(folder)), sorted(files + ["最后.bmp"]), "only the last photo made a file")
    equal(plays(lib) - before, 1, "only the file-less photo was heard")
    with saved.changed:
        equal(len(saved.photos), 3, "and reported")
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 4), 1, "stop")
    check(len(frames.numbers) > len(still_frames.numbers), "the preview went on around the photos")
    shutil.rmtree(folder)


def ring_photos():
    lib = still_library(still_pin=False)
    device = lib.open_first()
    folder = tempfile.mkdtemp(prefix="课堂照片")
    listed = (ResolutionRecord * 4)()
    equal(lib.RQTCam_GetResolutionList(ctypes.byref(device), listed, 4, 2), 0, "no still pin to list")
    equal(lib.error(), 0x6043, "is reported")
    saved = Saved()
    equal(apply(lib, device, settings_for(folder, saved, naming=2, prefix="环")), 1, "naming mode 2")
    frames = start_preview(lib, device)
    equal(photo(lib, device), 1, "a photo from the ring")
    names = os.listdir(folder)
    equal(len(names), 1, "is saved at once: %r" % names)
    check(names[0].startswith("环-") and names[0].endswith(".bmp"), "time-stamped: %r" % names)
    equal(bmp_fields(os.path.join(folder, names[0]))[2:7], (WIDTH, HEIGHT, 24, 3779, 3779), "the ring's frame")
    equal(saved.wait_for(1)[4], os.path.join(folder, names[0]), "and reported on the caller's thread")

    # A JPEG that cannot be written leaves no file; the photo and the preview go on.
    link = os.path.join(folder, "满.jpg")
    os.symlink("/dev/full", link)
    equal(apply(lib, device, settings_for(folder, saved, file_format=1, prefix="满")), 1, "JPEG onto a full disk")
    equal(photo(lib, device), 1, "the photo is taken")
    check(not os.path.lexists(link), "the failed file is removed")
    with saved.changed:
        equal(len(saved.photos), 1, "nothing is reported")
    with frames.changed:
        seen = len(frames.numbers)
    frames.wait_for(seen + 2)
    equal(apply(lib, device, settings_for(folder, saved, file_format=1, prefix="满")), 1, "once more")
    equal(photo(lib, device), 1, "the next photo")
    equal(tool("identify", "-format", "%w %h", link), "%d %d" % (WIDTH, HEIGHT), "is written")
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 4), 1, "stop")
    shutil.rmtree(folder)


def switched_photo():
    lib = still_library()
    device = lib.open_first()
    folder = tempfile.mkdtemp(prefix="课堂照片")
    equal(lib.RQTCam_SetResolution(ctypes.byref(device), ResolutionRecord(640, 480, 16, 2), 0), 1, "preview 640")
    equal(lib.RQTCam_SetResolution(ctypes.byref(device), ResolutionRecord(WIDTH, HEIGHT, 24, 1), 2), 1, "still")
    saved = Saved()
    equal(apply(lib, device, settings_for(folder, saved, prefix="切换")), 1, "the settings")
    frames = start_preview(lib, device, 640, 480)
    equal(photo(lib, device), 1, "the photo switches the preview")
    equal(bmp_fields(os.path.join(folder, "切换.bmp"))[2:5], (WIDTH, HEIGHT, 24), "a 2592x1944 photo")
    equal(saved.wait_for(1)[1:3], (WIDTH, HEIGHT), "reported")
    with frames.changed:
        seen = len(frames.infos)
    frames.wait_for(seen + 2)
    with frames.changed:
        equal(frames.infos[-1], (640 * 480 * 3, 640, 480, 24, 0), "the preview is back at 640x480")
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 4), 1, "stop")
    shutil.rmtree(folder)


CASES = {f.__name__: f for f in (still_settings, still_pin_photos, ring_photos, switched_photo)}

if __name__ == "__main__":
    CASES[sys.argv[1]]()
