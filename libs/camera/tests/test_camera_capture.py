#!/usr/bin/python3
"""The camera library's preview stream through ctypes: callbacks, the frame ring, the capture states.

Usage: test_camera_capture.py <case>. The library comes from CORVANE_CAMERA_LIBRARY; the simulated
camera streams 2592x1944 MJPG at 10 frames a second, every frame's number stamped into its top band.
"""

import ctypes
import os
import shutil
import sys
import tempfile
import threading

from test_camera_sim import Library, camera, check, equal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "support"))

import waiting  # noqa: E402

WIDTH, HEIGHT = 2592, 1944
STAMP_SQUARE = WIDTH // 32
WAIT_SECONDS = 60


class FrameInfo(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int32), ("height", ctypes.c_int32), ("bitCount", ctypes.c_uint16),
                ("formatCode", ctypes.c_uint16)]


class FrameBitmapHeaders(ctypes.Structure):
    _fields_ = [("fileHeader", ctypes.POINTER(ctypes.c_uint8)), ("infoHeader", ctypes.POINTER(ctypes.c_uint8)),
                ("infoHeaderLength", ctypes.c_uint32)]


class FrameCaptureSettings(ctypes.Structure):
    _fields_ = [("enabled", ctypes.c_uint32), ("format", ctypes.c_uint32)]


class ResolutionRecord(ctypes.Structure):
    _fields_ = [("width", ctypes.c_uint32), ("height", ctypes.c_uint32), ("bitCount", ctypes.c_uint16),
                ("formatCode", ctypes.c_uint16), ("reserved1", ctypes.c_uint32),
                ("frameIntervals", ctypes.c_int64 * 16), ("intervalCount", ctypes.c_uint16),
                ("cropped", ctypes.c_uint16), ("reserved2", ctypes.c_uint32)]


class RecordSettings(ctypes.Structure):
    _fields_ = [("withAudio", ctypes.c_uint32), ("previewWhileRecording", ctypes.c_uint32),
                ("reserved", ctypes.c_uint32), ("path", ctypes.c_char * 512), ("namePrefix", ctypes.c_char * 512)]


StreamCallback = ctypes.CFUNCTYPE(None, ctypes.POINTER(ctypes.c_uint8), ctypes.c_int32, ctypes.POINTER(FrameInfo))


class VideoDataFilter(ctypes.Structure):
    _fields_ = [("callback", StreamCallback), ("streamFlags", ctypes.c_uint32)]


def capture_library(devices=None, audio_input=None, **extra):
    """The library over one classroom camera (with `extra` scenario members), or over `devices`."""
    scenario = {"devices": devices or [camera("教室摄像头", fps=10, **extra)]}
    if audio_input is not None:
        scenario["audio_input"] = audio_input
    lib = Library(scenario)
    dev = ctypes.POINTER(type(lib.list()[0]))
    for name, result, arguments in (
            ("RQTCam_AddVideoDataFilter", ctypes.c_int, [dev, ctypes.POINTER(VideoDataFilter)]),
            ("RQTCam_SetFrameCaptureParam", ctypes.c_int, [dev, ctypes.POINTER(FrameCaptureSettings)]),
            ("RQTCam_GetFrame", ctypes.c_void_p, [dev, ctypes.POINTER(FrameInfo), ctypes.POINTER(ctypes.c_uint32),
                                                  ctypes.POINTER(FrameBitmapHeaders)]),
            ("RQTCam_ReleaseFrame", ctypes.c_int, [dev]),
            ("RQTCam_GetResolutionList", ctypes.c_uint16, [dev, ctypes.POINTER(ResolutionRecord), ctypes.c_uint16,
                                                           ctypes.c_uint16]),
            ("RQTCam_SetResolution", ctypes.c_int, [dev, ResolutionRecord, ctypes.c_uint16]),
            ("RQTCam_GetMediaEvent", ctypes.c_int, [dev] + [ctypes.POINTER(ctypes.c_int32)] * 3),
            ("RQTCam_CheckVideoDeviceObj", ctypes.c_int, [dev, ctypes.c_void_p]),
            ("RQTCam_SetRecordParam", ctypes.c_int, [dev, ctypes.POINTER(RecordSettings)])):
        function = getattr(lib.lib, name)
        function.restype = result
        function.argtypes = arguments
    return lib


def stamp(address, width=WIDTH, height=HEIGHT):
    """The number stamped into a bottom-up BGR24 frame of the simulated camera."""
    square = width // 32
    row = height - 1 - square // 2
    number = 0
    for bit in range(32):
        green = ctypes.string_at(address + (row * width + bit * square + square // 2) * 3 + 1, 1)[0]
        number = number << 1 | (1 if green > 128 else 0)
    return number


class Frames:
    """A preview callback that notes every frame's number; it can hold the streaming thread at a frame."""

    def __init__(self, hold_at=None, width=WIDTH, height=HEIGHT):
        self.size = (width, height)
        self.numbers = []
        self.infos = []
        self.changed = threading.Condition()
        self.hold_at = hold_at
        self.release = threading.Event()
        self.callback = StreamCallback(self.on_frame)

    def on_frame(self, data, length, info):
        width, height = info.contents.width, info.contents.height
        number = stamp(ctypes.addressof(data.contents), width, height) if (width, height) == self.size else -1
        with self.changed:
            self.numbers.append(number)
            self.infos.append((length, info.contents.width, info.contents.height, info.contents.bitCount,
                               info.contents.formatCode))
            self.changed.notify_all()
        if number == self.hold_at:
            self.release.wait(WAIT_SECONDS)

    def wait_for(self, count):
        with self.changed:
            check(self.changed.wait_for(lambda: len(self.numbers) >= count, WAIT_SECONDS),
                  "%d frames arrive (%d did)" % (count, len(self.numbers)))

    def wait_until(self, condition, what):
        """The first true value of `condition`, asked with the lock held whenever a frame arrives."""
        with self.changed:
            value = self.changed.wait_for(condition, WAIT_SECONDS)
        check(value, what)
        return value


def register(lib, device, frames, flags=1):
    record = VideoDataFilter(frames.callback if frames else StreamCallback(), flags)
    return lib.RQTCam_AddVideoDataFilter(ctypes.byref(device), ctypes.byref(record))


def take(lib, device, headers=None):
    """(frame address or None, info, length)."""
    info, length = FrameInfo(), ctypes.c_uint32(0)
    address = lib.RQTCam_GetFrame(ctypes.byref(device), ctypes.byref(info), ctypes.byref(length),
                                  ctypes.byref(headers) if headers is not None else None)
    return address, info, length.value


def preview_ring():
    lib = capture_library()
    device = lib.open_first()
    frames = Frames(hold_at=4)
    equal(register(lib, device, frames), 1, "a preview callback")
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 1), 1, "the preview starts")
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 1), 1, "and again is nothing")
    frames.wait_for(4)
    # The streaming thread waits in the fourth frame's callback: the ring holds frames 1 to 3.
    headers = FrameBitmapHeaders()
    address, info, length = take(lib, device, headers)
    check(address is not None, "a frame is there (last error 0x%04X)" % lib.error())
    equal(stamp(address), 2, "the older of the two newest frames")
    equal(length, WIDTH * HEIGHT * 3, "bottom-up BGR24")
    equal((info.width, info.height, info.bitCount, info.formatCode), (WIDTH, HEIGHT, 24, 0), "its info")
    file_header = bytes(headers.fileHeader[i] for i in range(14))
    equal(file_header[:2], b"BM", "a bitmap file header")
    equal(int.from_bytes(file_header[2:6], "little"), 54 + length, "file size")
    equal(int.from_bytes(file_header[10:14], "little"), 54, "pixels after both headers")
    equal(headers.infoHeaderLength, 40, "the info header's length")
    info_header = bytes(headers.infoHeader[i] for i in range(40))
    equal([int.from_bytes(info_header[o:o + 4], "little", signed=True) for o in (0, 4, 8)], [40, WIDTH, HEIGHT],
          "the info header: size, width, a positive height")
    equal(take(lib, device)[0], None, "a second take before the release")
    equal(lib.error(), 0x6009, "finds the slot taken")
    equal(lib.RQTCam_ReleaseFrame(ctypes.byref(device)), 1, "release")
    address = take(lib, device)[0]
    equal(stamp(address) if address else None, 3, "then the newest")
    equal(lib.RQTCam_ReleaseFrame(ctypes.byref(device)), 1, "release")
    frames.release.set()

    frames.wait_for(7)
    with frames.changed:
        numbers = list(frames.numbers)
        infos = set(frames.infos)
    equal(numbers, list(range(1, len(numbers) + 1)), "the callback sees every frame")
    equal(infos, {(WIDTH * HEIGHT * 3, WIDTH, HEIGHT, 24, 0)}, "with the preview's info")

    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 2), 0, "recording while previewing")
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 5), 1, "hide")
    equal(take(lib, device)[0], None, "a take while hidden")
    equal(lib.error(), 0x6008, "is refused")
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 5), 0, "hide twice")
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 6), 1, "show")
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 4), 1, "stop")
    equal(take(lib, device)[0], None, "a take after the stop")
    equal(lib.error(), 0x6006, "finds no preview")
    equal(lib.RQTCam_CloseDevice(ctypes.byref(device)), 1, "close")


def callback_lists():
    lib = capture_library()
    device = lib.open_first()
    frames = Frames()
    for _ in range(16):
        equal(register(lib, device, frames, flags=2), 1, "a record callback")
    equal(register(lib, device, frames, flags=3), 0, "preview and record with the record list full")
    equal(lib.error(), 0x6007, "is refused")
    for _ in range(15):
        equal(register(lib, device, frames, flags=1), 1, "the preview list took one already")
    equal(register(lib, device, frames, flags=1), 0, "a 17th preview callback")
    equal(lib.error(), 0x6007, "is refused")
    equal(register(lib, device, frames, flags=8), 1, "no stream named: no effect")
    equal(register(lib, device, None), 0, "a null callback")
    equal(lib.error(), 0x5001, "is a bad argument")
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 1), 1, "the preview starts")
    frames.wait_for(16)
    equal(frames.numbers[:16], [1] * 16, "the first frame reaches all 16 preview callbacks")
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 4), 1, "stop")


def frame_capture_formats():
    lib = capture_library()
    device = lib.open_first()
    settings = FrameCaptureSettings(1, 3)
    equal(lib.RQTCam_SetFrameCaptureParam(ctypes.byref(device), ctypes.byref(settings)), 0, "format 3")
    equal(lib.error(), 0x5001, "is a bad argument")
    settings = FrameCaptureSettings(1, 2)
    equal(lib.RQTCam_SetFrameCaptureParam(ctypes.byref(device), ctypes.byref(settings)), 1, "YUY2 samples")
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 1), 0, "from a camera that streams MJPG")
    equal(lib.error(), 0x602F, "fail the preview")

    settings = FrameCaptureSettings(1, 1)
    equal(lib.RQTCam_SetFrameCaptureParam(ctypes.byref(device), ctypes.byref(settings)), 1, "MJPG samples")
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 1), 1, "preview")
    equal(lib.RQTCam_SetFrameCaptureParam(ctypes.byref(device), ctypes.byref(settings)), 0, "settings while previewing")
    equal(lib.error(), 0x8000, "need the camera idle")
    address, info, _ = waiting.wait_until(lambda: (lambda taken: taken if taken[0] else None)(take(lib, device)),
                                          WAIT_SECONDS) or (None, None, 0)
    check(address is not None, "an MJPG frame arrives")
    equal(ctypes.string_at(address, 2), b"\xff\xd8", "a JPEG as the camera sent it")
    equal((info.width, info.height, info.bitCount, info.formatCode), (WIDTH, HEIGHT, 24, 1), "its info")
    equal(lib.RQTCam_ReleaseFrame(ctypes.byref(device)), 1, "release")
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 4), 1, "stop")


def resolutions():
    lib = capture_library()
    device = lib.open_first()
    listed = (ResolutionRecord * 4)()
    equal(lib.RQTCam_GetResolutionList(ctypes.byref(device), listed, 4, 0), 3, "the camera's formats")
    equal([(r.width, r.height, r.bitCount, r.formatCode, r.intervalCount, r.frameIntervals[0]) for r in listed[:3]],
          [(2592, 1944, 24, 1, 1, 1000000), (1920, 1080, 24, 1, 1, 1000000), (640, 480, 16, 2, 1, 1000000)],
          "sizes, bits, formats, 10 frames a second")
    equal(lib.RQTCam_GetResolutionList(ctypes.byref(device), listed, 4, 2), 3, "the still pin's")
    equal([(r.width, r.intervalCount) for r in listed[:3]], [(2592, 0), (1920, 0), (640, 0)], "without rates")
    equal(lib.RQTCam_GetResolutionList(ctypes.byref(device), listed, 2, 0), 2, "two fit")
    equal(lib.error(), 0x6040, "and the list is full")
    equal(lib.RQTCam_GetResolutionList(ctypes.byref(device), None, 4, 0), 0, "no list")
    equal(lib.error(), 0x5001, "is a bad argument")

    frames = Frames(width=640, height=480)
    register(lib, device, frames)
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 1), 1, "the preview starts at the first format")
    frames.wait_for(1)
    odd = ResolutionRecord(640, 480, 16, 3)
    lib.RQTCam_GetResolutionList(ctypes.byref(device), None, 4, 0)
    equal(lib.RQTCam_SetResolution(ctypes.byref(device), odd, 0), 0, "format code 3")
    equal(lib.error(), 0x5001, "leaves the last error as it was")
    small = ResolutionRecord(640, 480, 16, 2)
    # Counted from before the restart: its first frame may come before the call returns.
    with frames.changed:
        first = len(frames.numbers)
    equal(lib.RQTCam_SetResolution(ctypes.byref(device), small, 0), 1, "640x480 YUY2 while previewing")

    def restarted():
        numbers = [n for n, info in zip(frames.numbers[first:], frames.infos[first:]) if info[1] == 640]
        return numbers if len(numbers) >= 2 else None

    numbers = frames.wait_until(restarted, "two frames of the restarted preview arrive")
    check(numbers[0] == 1, "the preview restarts at 640x480: %r" % numbers)
    with frames.changed:
        last = frames.infos[-1]
    equal(last, (640 * 480 * 3, 640, 480, 24, 0), "converted to BGR24")
    unknown = ResolutionRecord(800, 600, 16, 2)
    equal(lib.RQTCam_SetResolution(ctypes.byref(device), unknown, 0), 0, "a size the camera lacks")
    equal(take(lib, device)[0], None, "leaves no preview")
    equal(lib.error(), 0x6006, "to take frames from")
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 4), 1, "stop")


def device_object():
    lib = capture_library()
    device = lib.open_first()
    handle = lib.RQTCam_GetDeviceHandle(ctypes.byref(device))
    check(handle, "the open camera has a device object")
    equal(lib.RQTCam_CheckVideoDeviceObj(ctypes.byref(device), handle), 1, "which is its own")
    equal(lib.RQTCam_CheckVideoDeviceObj(ctypes.byref(device), handle + 8), 0, "another pointer is not")
    equal(lib.RQTCam_CheckVideoDeviceObj(ctypes.byref(device), None), 0, "nor null")
    equal(lib.RQTCam_CloseDevice(ctypes.byref(device)), 1, "close")
    equal(lib.RQTCam_CheckVideoDeviceObj(ctypes.byref(device), handle), 0, "a closed camera has none")


def record_settings():
    lib = capture_library()
    device = lib.open_first()
    folder = tempfile.mkdtemp(prefix="课堂录像")
    existing = os.path.join(folder, "第一节.mp4")
    open(existing, "wb").close()
    cases = [(folder, 1, 0), (folder + "/", 1, 0), (existing, 1, 0),
             (folder + "/新课.avi", 1, 0x610A), (folder + "/新课.AVI", 1, 0x610A), (folder + "/v.wmv", 1, 0x610A),
             (folder + "/v.WMv", 1, 0x610A), (folder + "/v.wmV", 0, 0x610A), (folder + "/v.mp4", 0, 0x610A),
             (folder + "/没有/", 0, 0x610A), ("", 0, 0x610A)]
    for path, result, error in cases:
        lib.RQTCam_GetResolutionList(ctypes.byref(device), None, 0, 0)  # leaves 0x5001 standing
        settings = RecordSettings(0, 0, 0, path.encode())
        equal(lib.RQTCam_SetRecordParam(ctypes.byref(device), ctypes.byref(settings)), result, "path %r" % path)
        equal(lib.error(), error or 0x5001, "the last error after %r" % path)
    settings = RecordSettings(0, 0, 1, folder.encode())
    equal(lib.RQTCam_SetRecordParam(ctypes.byref(device), ctypes.byref(settings)), 0, "a reserved word")
    equal(lib.error(), 0x6109, "is refused")
    equal(lib.RQTCam_SetRecordParam(ctypes.byref(device), None), 0, "no settings")
    shutil.rmtree(folder)


def media_event(lib, device):
    """(result, code, param1, param2) of one event query."""
    values = [ctypes.c_int32(-7) for _ in range(3)]
    result = lib.RQTCam_GetMediaEvent(ctypes.byref(device), *[ctypes.byref(v) for v in values])
    return (result,) + tuple(v.value for v in values)


def unplugged_camera():
    lib = capture_library()
    device = lib.open_first()
    equal(media_event(lib, device)[0], 0, "events while idle")
    equal(lib.error(), 0x8006, "are refused")
    frames = Frames()
    register(lib, device, frames)
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 1), 1, "the preview starts")
    frames.wait_for(1)
    equal(media_event(lib, device)[0], 0, "no event yet")
    equal(lib.error(), 0xC002, "is pending")
    equal(lib.RQTCam_GetMediaEvent(ctypes.byref(device), None, None, None), 0, "no place for the event")
    equal(lib.error(), 0x5001, "is a bad argument")
    check(lib.control({"op": "unplug", "device": 0}) is not None, "unplugged")
    event = waiting.wait_until(lambda: (lambda e: e if e[0] else None)(media_event(lib, device)), WAIT_SECONDS)
    equal(event, (1, 0x1F, 0, 0), "the device-lost event")
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 4), 1, "the stop returns")
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 1), 0, "an unplugged camera does not start again")


CASES = {f.__name__: f for f in (preview_ring, callback_lists, frame_capture_formats, resolutions,
                                  device_object, record_settings, unplugged_camera)}

if __name__ == "__main__":
    CASES[sys.argv[1]]()
