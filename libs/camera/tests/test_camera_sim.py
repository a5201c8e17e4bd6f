#!/usr/bin/python3
"""The camera library's C interface, driven through ctypes against simulated cameras.

Usage: test_camera_sim.py <case>. The library comes from CORVANE_CAMERA_LIBRARY; each case writes its
scenario, points CORVANE_CAMERA_SIM at it and loads the library in this process. The simulated
camera's control (RQTCamSim_Control) reads the log of every extension-unit transfer.
"""

import atexit
import ctypes
import json
import os
import sys
import tempfile
import threading
import time

VIDEO_CLASS = "{65e8773d-8f56-11d0-a3b9-00a0c9223196}"
USB_VIDEO_CLASS = "{6994AD05-93EF-11D0-A3CC-00A0C9223196}"
SPI_BASE_VARIANT4 = 0x2C20
SPI_BASE_VARIANT3 = 0x2020


class DeviceRecord(ctypes.Structure):
    _fields_ = [("vendorId", ctypes.c_uint16), ("productId", ctypes.c_uint16), ("version", ctypes.c_uint16),
                ("chipVariant", ctypes.c_uint16), ("reserved", ctypes.c_uint8 * 8),
                ("friendlyName", ctypes.c_char * 512), ("devicePath", ctypes.c_char * 512)]


class PropertyRecord(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int32) for name in ("minimum", "maximum", "step", "default", "value", "flags")]


class UsbDeviceRecord(ctypes.Structure):
    _fields_ = [("vendorId", ctypes.c_uint16), ("productId", ctypes.c_uint16), ("revision", ctypes.c_uint16),
                ("reserved", ctypes.c_uint8 * 10), ("reservedText1", ctypes.c_char * 512),
                ("friendlyName", ctypes.c_char * 512), ("reservedText2", ctypes.c_char * 512),
                ("interfacePath", ctypes.c_char * 512)]


class CameraGuid(ctypes.Structure):
    _fields_ = [("data1", ctypes.c_uint32), ("data2", ctypes.c_uint16), ("data3", ctypes.c_uint16),
                ("data4", ctypes.c_uint8 * 8)]


class EepromBlock(ctypes.Structure):
    _fields_ = [("offset", ctypes.c_uint16), ("length", ctypes.c_uint16), ("data", ctypes.POINTER(ctypes.c_uint8))]


SPI_CODES = ["readCode", "fastReadCode", "readStatusCode", "writeEnableCode", "writeDisableCode",
             "sectorEraseCode", "blockEraseCode", "chipEraseCode", "pageProgramCode", "autoIncrementProgramCode",
             "enableWriteStatusCode", "writeStatusCode", "readIdCode"]
STANDARD_CODES = [0x03, 0x0B, 0x05, 0x06, 0x04, 0x20, 0xD8, 0xC7, 0x02, 0xAD, 0x50, 0x01, 0x9F]


class SpiOpRecord(ctypes.Structure):
    _fields_ = ([("address", ctypes.POINTER(ctypes.c_uint8)), ("data", ctypes.POINTER(ctypes.c_uint8)),
                 ("length", ctypes.c_uint32), ("reserved", ctypes.c_uint8)]
                + [(name, ctypes.c_uint8) for name in SPI_CODES] + [("extra", ctypes.c_uint8)])


def usb_path(vid, pid, instance, klass=VIDEO_CLASS):
    return "\\\\?\\USB#VID_%04X&PID_%04X&MI_00#%s#%s" % (vid, pid, instance, klass)


def camera(name, chip="DH", family=0xD4, **extra):
    device = {"name": name, "chip": chip, "family": family, "vid": 0x1B3F, "pid": 0x2247}
    device.update(extra)
    return device


class Library:
    """The library loaded with a scenario of simulated cameras (or none: real cameras)."""

    def __init__(self, scenario=None):
        if scenario is not None:
            handle, path = tempfile.mkstemp(suffix=".json", prefix="相机场景")
            with os.fdopen(handle, "w", encoding="utf-8") as out:
                json.dump(scenario, out, ensure_ascii=False)
            os.environ["CORVANE_CAMERA_SIM"] = path
            atexit.register(os.remove, path)
        else:
            os.environ.pop("CORVANE_CAMERA_SIM", None)
        lib = ctypes.CDLL(os.environ["CORVANE_CAMERA_LIBRARY"])
        dev = ctypes.POINTER(DeviceRecord)
        signatures = {
            "RQTCam_GetVersion": (ctypes.c_int16, []),
            "RQTCam_GetLastErr": (ctypes.c_uint16, []),
            "RQTCam_GetLastErrMsg": (ctypes.c_void_p, []),
            "RQTCam_GetDeviceList": (ctypes.c_uint16, [dev, ctypes.c_uint16]),
            "RQTCam_OpenDevice": (ctypes.c_int, [dev, ctypes.c_void_p]),
            "RQTCam_CloseDevice": (ctypes.c_int, [dev]),
            "RQTCam_GetDeviceHandle": (ctypes.c_void_p, [dev]),
            "RQTCam_DeviceIOCtrl": (ctypes.c_int, [dev, ctypes.c_uint32, ctypes.c_void_p, ctypes.c_uint32,
                                                   ctypes.c_void_p, ctypes.c_uint32,
                                                   ctypes.POINTER(ctypes.c_uint32)]),
            "RQTCam_GetSupportProperty": (ctypes.c_int, [dev, ctypes.POINTER(ctypes.c_uint32),
                                                         ctypes.POINTER(ctypes.c_uint32)]),
            "RQTCam_UsbGetClassDeviceList": (ctypes.c_uint16, [ctypes.POINTER(CameraGuid),
                                                               ctypes.POINTER(UsbDeviceRecord), ctypes.c_uint16]),
            "RQTCamSim_Control": (ctypes.c_uint32, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_uint32]),
            "RQTCam_CaptureControl": (ctypes.c_int, [dev, ctypes.c_uint16]),
            "RQTCam_CapturePhoto": (ctypes.c_int, [dev]),
            "RQTCamSPIOp_DumpData": (ctypes.c_int, [dev, ctypes.c_uint32]),
        }
        for prop in ("Video", "Camera"):
            for call in ("PropGetRange", "PropGet", "PropSet"):
                signatures["RQTCam_%s%s" % (prop, call)] = (
                    ctypes.c_int, [dev, ctypes.c_int32, ctypes.POINTER(PropertyRecord)])
        for name in ("Enable", "Disable", "WaitIDLE"):
            signatures["RQTCamSPIOp_" + name] = (ctypes.c_int, [dev])
        for name in ("WREN", "WRDI", "EWSR", "WRSR", "RDSR", "ChipErase", "SectorErase", "BlockErase",
                     "PageProgram", "ByteProgram", "AAIProgram", "ReadBytes", "FastReadBytes", "ReadBurst",
                     "ReadID", "SetGroupCmd", "GetGroupCmd"):
            signatures["RQTCamSPIOp_" + name] = (ctypes.c_int, [dev, ctypes.POINTER(SpiOpRecord)])
        for name, (result, arguments) in signatures.items():
            function = getattr(lib, name)
            function.restype = result
            function.argtypes = arguments
        self.lib = lib

    def __getattr__(self, name):
        return getattr(self.lib, name)

    def error(self):
        return self.lib.RQTCam_GetLastErr()

    def control(self, request):
        """The simulated camera's reply to `request`, or None when it refuses."""
        text = json.dumps(request).encode()
        size = 1 << 16
        while True:
            reply = ctypes.create_string_buffer(size)
            length = self.lib.RQTCamSim_Control(text, reply, size)
            if length == 0:
                return None
            if length < size:
                return json.loads(reply.value.decode())
            size = length + 1

    def clear_log(self):
        assert self.control({"op": "clear_log"}) is not None

    def log(self):
        return self.control({"op": "log"})["log"]

    def list(self, capacity=16):
        records = (DeviceRecord * max(capacity, 1))()
        count = self.lib.RQTCam_GetDeviceList(records, capacity)
        return [records[i] for i in range(count)]

    def open_first(self, **match):
        """The first listed camera (with the given field values), opened."""
        for record in self.list():
            if all(getattr(record, key) == value for key, value in match.items()):
                check(self.lib.RQTCam_OpenDevice(ctypes.byref(record), None) == 1, "the camera opens")
                return record
        raise AssertionError("no listed camera matches %r" % match)

    def ioctl(self, device, code, block=None, out_size=0, guard=0):
        """(result, returned count, out buffer) of a vendor command; `guard` bytes follow the out size."""
        out = (ctypes.c_uint8 * (out_size + guard))(*([0xAA] * (out_size + guard)))
        returned = ctypes.c_uint32(0)
        result = self.lib.RQTCam_DeviceIOCtrl(
            ctypes.byref(device), code, ctypes.byref(block) if block is not None else None,
            ctypes.sizeof(block) if block is not None else 0, out if out_size else None, out_size,
            ctypes.byref(returned))
        return result, returned.value, bytes(out)

    def area(self, device_index, area, address, length):
        reply = self.control({"op": "read", "device": device_index, "area": area, "address": address,
                              "length": length})
        return bytes.fromhex(reply["bytes"])


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def equal(actual, expected, what):
    if actual != expected:
        raise AssertionError("%s: expected %r, got %r" % (what, expected, actual))


def block(offset, data, length=None):
    buffer = (ctypes.c_uint8 * max(len(data), 1))(*data)
    record = EepromBlock(offset, len(data) if length is None else length, buffer)
    record.keep = buffer
    return record


def sets(log, control):
    return [bytes.fromhex(e["bytes"]) for e in log if e["call"] == "set" and e.get("control") == control]


def register_writes(log):
    """(address, value) of every bridge register write in the log."""
    writes, address = [], None
    for entry in log:
        if entry["call"] == "set" and entry.get("control") == 2:
            address = int.from_bytes(bytes.fromhex(entry["bytes"])[:2], "little")
        elif entry["call"] == "set" and entry.get("control") == 3:
            writes.append((address, bytes.fromhex(entry["bytes"])[0]))
    return writes


def register_reads(log, wanted):
    reads, address = 0, None
    for entry in log:
        if entry["call"] == "set" and entry.get("control") == 2:
            address = int.from_bytes(bytes.fromhex(entry["bytes"])[:2], "little")
        elif entry["call"] == "get" and entry.get("control") == 3 and address == wanted:
            reads += 1
    return reads


def packet_commands(log, control=27):
    return [data[:4] for data in sets(log, control) if len(data) == 40]


def spi_record(address=0, data=b"", length=None, extra=0):
    op = SpiOpRecord()
    op.keep_address = (ctypes.c_uint8 * 3)(*address.to_bytes(3, "big"))
    op.keep_data = (ctypes.c_uint8 * max(len(data), 1))(*data)
    op.address = op.keep_address
    op.data = op.keep_data
    op.length = len(data) if length is None else length
    for name, code in zip(SPI_CODES, STANDARD_CODES):
        setattr(op, name, code)
    op.extra = extra
    return op


# --- cases -------------------------------------------------------------------------------------


def listing_capacity_and_families():
    front = usb_path(0x1B3F, 0x2247, "1-1_1.0")
    lib = Library({
        "devices": [camera("教室摄像头 前", path=front), camera("坏家族", family=0xC4),
                    camera("讲台摄像头", chip="PH", family=0xA4, version=0x0305),
                    camera("后排摄像头", vid=0x1B3F, pid=0x2248)],
        "usb": [{"class": USB_VIDEO_CLASS, "path": front, "name": "视频接口",
                 "hardware_id": "USB\\VID_1B3F&PID_2247&REV_01:0"}]})
    equal(lib.RQTCam_GetVersion(), 24, "interface version")
    check(lib.RQTCam_GetLastErrMsg() is None, "no message texts")
    first_two = lib.list(2)
    equal([r.friendlyName.decode() for r in first_two], ["教室摄像头 前", "讲台摄像头"], "capacity 2 gives the first 2")
    every = lib.list(16)
    equal([r.friendlyName.decode() for r in every], ["教室摄像头 前", "讲台摄像头", "后排摄像头"],
          "a camera of family 0xC4 is never listed")
    equal((every[0].chipVariant, every[0].version), (4, 0x01A0), "DH: variant 4 with the USB revision")
    equal((every[1].chipVariant, every[1].version), (3, 0x0305), "PH: variant 3 with control 17's version")
    equal((every[0].vendorId, every[0].productId), (0x1B3F, 0x2247), "ids from the device path")
    equal(every[0].devicePath.decode(), front, "device path")

    check(lib.control({"op": "unplug", "device": 0}), "the first camera is unplugged")
    equal(lib.RQTCam_OpenDevice(ctypes.byref(every[0]), None), 0, "a camera gone since the listing")
    equal(lib.error(), 0x4009, "is no supported camera")
    equal([r.friendlyName.decode() for r in lib.list(16)], ["讲台摄像头", "后排摄像头"], "nor listed")
    check(lib.control({"op": "plug", "device": 0}), "plugged in again")
    equal(lib.RQTCam_OpenDevice(ctypes.byref(every[0]), None), 1, "it opens")


def open_close_and_capacity():
    devices = [camera("摄像头%d" % i, path=usb_path(0x1B3F, 0x2247, "cam%d" % i)) for i in range(17)]
    lib = Library({"devices": devices})
    listed = lib.list(20)
    equal(len(listed), 16, "listing stops at 16 cameras")
    equal(lib.error(), 0x6002, "a full list says so")

    first = listed[0]
    equal(lib.RQTCam_CloseDevice(ctypes.byref(first)), 0, "closing a camera never opened")
    equal(lib.RQTCam_OpenDevice(ctypes.byref(first), None), 1, "open")
    handle = lib.RQTCam_GetDeviceHandle(ctypes.byref(first))
    check(handle, "an open camera has a handle")
    equal(lib.RQTCam_OpenDevice(ctypes.byref(first), None), 1, "opening again closes and reopens")
    check(lib.RQTCam_GetDeviceHandle(ctypes.byref(first)), "still open after reopening")
    equal(lib.RQTCam_CloseDevice(ctypes.byref(first)), 1, "one close closes it")
    equal(lib.RQTCam_CloseDevice(ctypes.byref(first)), 0, "and a second finds it closed")
    check(not lib.RQTCam_GetDeviceHandle(ctypes.byref(first)), "a closed camera has no handle")

    for record in listed:
        equal(lib.RQTCam_OpenDevice(ctypes.byref(record), None), 1, "16 cameras open at once")
    seventeenth = DeviceRecord()
    seventeenth.devicePath = usb_path(0x1B3F, 0x2247, "cam16").encode()
    equal(lib.RQTCam_OpenDevice(ctypes.byref(seventeenth), None), 0, "a 17th open")
    equal(lib.error(), 0x8001, "finds no free capture state")
    equal(lib.RQTCam_Free(), 1, "free")
    check(not lib.RQTCam_GetDeviceHandle(ctypes.byref(listed[3])), "free closes every camera")


def register_window_transfers():
    lib = Library({"devices": [camera("讲台摄像头", chip="PH", family=0xA4, version=0x0102)]})
    device = lib.open_first(chipVariant=3)
    data = bytes(range(1, 22))
    lib.clear_log()
    result, _, _ = lib.ioctl(device, 0x1007, block(0, data))
    equal(result, 1, "a 21-byte window write")
    equal(lib.error(), 0x4006, "the dispatch code stays after a good window write")
    log = lib.log()
    steps = []
    for entry in log:
        if entry["call"] != "set":
            continue
        raw = bytes.fromhex(entry["bytes"])
        if entry["control"] == 18:
            steps.append(("address", int.from_bytes(raw, "little")))
        elif entry["control"] in (19, 27):
            steps.append(("single" if entry["control"] == 19 else "block", len(raw)))
    expected = [("address", 0x200), ("block", 32), ("address", 0x208), ("block", 32)]
    for address in range(0x210, 0x215):
        expected += [("address", address), ("single", 1)]
    equal(steps, expected, "two 8-byte blocks, then singles at 0x210-0x214")
    equal(lib.area(0, "window", 0x200, 21), data, "the window holds the bytes")

    lib.clear_log()
    result, returned, out = lib.ioctl(device, 0x1008, block(0, b"", length=33), out_size=33, guard=4)
    equal((result, returned), (1, 33), "a 33-byte window read")
    equal(out[:21], data, "delivers what was written")
    equal(out[33:], b"\xAA" * 4, "nothing past the out size")
    equal(len([e for e in lib.log() if e["call"] == "get" and e["control"] == 27]), 2, "two block reads")

    result, returned, out = lib.ioctl(device, 0x1008, block(0, b"", length=33), out_size=8, guard=8)
    equal((result, returned), (1, 8), "out size 8 delivers 8")
    equal(out[8:], b"\xAA" * 8, "guard bytes intact")


def packet_eeprom_ranges():
    image = bytes((i * 7) & 0xFF for i in range(512))
    lib = Library({"devices": [camera("教室摄像头", eeprom=image.hex())]})
    device = lib.open_first(chipVariant=4)
    lib.clear_log()
    equal(lib.ioctl(device, 0x1007, block(500, bytes(13)))[0], 0, "offset 500 + 13")
    equal(lib.error(), 0x5002, "lies beyond the area")
    equal(packet_commands(lib.log()), [], "and nothing is sent")

    data = "标定数据!".encode()[:13].ljust(13, b"#")
    equal(lib.ioctl(device, 0x1007, block(499, data))[0], 1, "offset 499 + 13 passes")
    equal(lib.area(0, "eeprom", 499, 13), data, "the camera holds the bytes")
    equal(lib.area(0, "eeprom", 0, 499), image[:499], "and the rest of the area as it was")

    result, returned, out = lib.ioctl(device, 0x1008, block(0, b"", length=32), out_size=8, guard=8)
    equal((result, returned), (1, 8), "out size 8 delivers 8 and says so")
    equal(out[:8], image[:8], "the first bytes")
    equal(out[8:], b"\xAA" * 8, "guard bytes intact")

    equal(lib.ioctl(device, 0x1007, block(0, bytes(3584)))[0], 0, "the 3584-byte custom block")
    equal(lib.error(), 0x5002, "does not fit a variant-4 camera")


def eeprom_size_beyond_area():
    lib = Library({"devices": [camera("教室摄像头", eeprom_size=1024)]})
    device = lib.open_first()
    lib.clear_log()
    result, returned, _ = lib.ioctl(device, 0x1008, block(0, b"", length=16), out_size=16)
    equal((result, returned), (1, 16), "a read on a camera that reports 1024 bytes")
    reads = [c for c in packet_commands(lib.log()) if c[:3] == b"\x04\x9F\x00"]
    equal([c[3] for c in reads], list(range(16)), "reads the 16 blocks the area holds")
    equal(lib.ioctl(device, 0x1007, block(40, b"abc"))[0], 1, "and a write checks out over 512 bytes")


def eeprom_size_unknown():
    image = bytes(range(256)) * 2
    lib = Library({"devices": [camera("教室摄像头", eeprom=image.hex(), eeprom_size_fails=True)]})
    device = lib.open_first()
    lib.clear_log()
    result, returned, out = lib.ioctl(device, 0x1008, block(200, b"", length=40), out_size=40)
    equal((result, returned, out), (1, 40, image[200:240]), "a camera that does not say its size")
    reads = [c for c in packet_commands(lib.log()) if c[:3] == b"\x04\x9F\x00"]
    equal([c[3] for c in reads], list(range(8)), "is taken to hold 256 bytes in 8 blocks")
    equal(lib.ioctl(device, 0x1007, block(300, b"lost"))[0], 0, "a write past those 256 bytes")
    equal(lib.error(), 0x5002, "is refused, not dropped")
    equal(lib.ioctl(device, 0x1008, block(250, b"", length=10), out_size=10)[0], 0, "so is a read past them")
    equal(lib.error(), 0x5002, "with the same code")


def not_ready_retries():
    lib = Library({"devices": [camera("教室摄像头", script=[{"not_ready": 5}, {"bad_checksum": 1}],
                                      vendor={"028D": "BEEF"})]})
    device = lib.open_first()
    started = time.monotonic()
    equal(lib.ioctl(device, 0x1009, out_size=2)[0], 0, "five answers of 0xFFFF")
    elapsed = time.monotonic() - started
    equal(lib.error(), 0x4004, "say the camera is not ready")
    check(elapsed >= 1.2, "tries are 300 ms apart (took %.2f s)" % elapsed)
    result, returned, out = lib.ioctl(device, 0x1009, out_size=2)
    equal((result, returned, out), (1, 2, b"\xEF\xBE"), "a wrong checksum is a failed try; the next works")


def status_word_ends_at_once():
    lib = Library({"devices": [camera("教室摄像头", script=[{"status": 0x1234}])]})
    device = lib.open_first()
    lib.clear_log()
    equal(lib.ioctl(device, 0xE022)[0], 0, "status 0x1234")
    equal(lib.error(), 0x1234, "is the last error")
    answers = [e for e in lib.log() if e["call"] == "get" and e["control"] == 27]
    equal(len(answers), 1, "and ends the exchange at its first answer")
    equal(lib.ioctl(device, 0xE025)[0], 1, "the next command works")
    equal(lib.error(), 0, "with status 0")


def vendor_answer_guard():
    answer = bytes(range(0x40, 0x40 + 36))
    lib = Library({"devices": [camera("教室摄像头", vendor={"0286": answer.hex()})]})
    device = lib.open_first()
    result, returned, out = lib.ioctl(device, 0x1002, out_size=64, guard=4)
    equal((result, returned), (1, 36), "at most the 36 answer bytes")
    equal(out[:36], answer, "the answer")
    equal(out[36:], b"\xAA" * 32, "nothing past them")
    result, returned, out = lib.ioctl(device, 0x1002, out_size=8, guard=8)
    equal((result, returned, out[:8], out[8:]), (1, 8, answer[:8], b"\xAA" * 8), "out size 8")


def properties_ranges():
    properties = {"video": {"4": {"min": 0, "max": 100, "step": 1, "default": 50},
                            "8": {"min": 0, "max": 2, "step": 1, "default": 0}},
                  "camera": {"4": {"min": -13, "max": -1, "step": 1, "default": -6, "flags": 3}}}
    lib = Library({"devices": [camera("教室摄像头", properties=properties),
                               camera("无云台摄像头", properties=properties, camera_interface=False)]})
    closed = lib.list()[0]
    video, cam = ctypes.c_uint32(0xFFFF), ctypes.c_uint32(0xFFFF)
    equal(lib.RQTCam_GetSupportProperty(ctypes.byref(closed), ctypes.byref(video), ctypes.byref(cam)), 1,
          "support of a closed camera")
    equal((video.value, cam.value), (0, 0), "is nothing")

    device = lib.open_first()
    equal(lib.RQTCam_GetSupportProperty(ctypes.byref(device), ctypes.byref(video), ctypes.byref(cam)), 1, "support")
    equal((video.value, cam.value), (1 << 4 | 1 << 8, 1 << 4), "masks of the properties the camera has")

    record = PropertyRecord()
    equal(lib.RQTCam_VideoPropGetRange(ctypes.byref(device), 4, ctypes.byref(record)), 1, "range")
    equal((record.minimum, record.maximum, record.step, record.default), (0, 100, 1, 50), "sharpness range")
    for value, result, code in ((0, 1, 0), (100, 1, 0), (-1, 0, 0x4001), (101, 0, 0x4001)):
        lib.clear_log()
        record.value, record.flags = value, 2
        equal(lib.RQTCam_VideoPropSet(ctypes.byref(device), 4, ctypes.byref(record)), result, "set %d" % value)
        equal(lib.error(), code, "error of set %d" % value)
        set_calls = [e for e in lib.log() if e["call"] == "property_set"]
        equal(len(set_calls), result, "a set reaches the camera only within the range (%d)" % value)
    got = PropertyRecord()
    equal(lib.RQTCam_VideoPropGet(ctypes.byref(device), 4, ctypes.byref(got)), 1, "get")
    equal(got.value, 100, "the last value set")
    equal(lib.RQTCam_CameraPropGetRange(ctypes.byref(device), 6, ctypes.byref(record)), 0, "no focus control")
    equal(lib.error(), 0x4008, "the range call fails")

    lib.RQTCam_CloseDevice(ctypes.byref(device))
    other = lib.open_first(friendlyName="无云台摄像头".encode())
    equal(lib.RQTCam_CameraPropGetRange(ctypes.byref(other), 4, ctypes.byref(record)), 0, "no camera interface")
    equal(lib.error(), 0x4005, "says the interface is missing")
    lib.RQTCam_CloseDevice(ctypes.byref(other))
    equal(lib.RQTCam_VideoPropSet(ctypes.byref(other), 4, ctypes.byref(record)), 0, "set on a closed camera")
    equal(lib.error(), 0x400C, "says it is not open")


def photo_button():
    lib = Library({"devices": [camera("教室摄像头", properties={"video": {"8": {"min": 0, "max": 2}}})]})
    device = lib.open_first()
    record = PropertyRecord()
    equal(lib.RQTCam_VideoPropGet(ctypes.byref(device), 8, ctypes.byref(record)), 1, "backlight compensation")
    equal(record.value, 0, "button not pressed")
    check(lib.control({"op": "set_property", "device": 0, "page": "video", "property": 8, "value": 2}),
          "the button is pressed")
    equal(lib.RQTCam_VideoPropGet(ctypes.byref(device), 8, ctypes.byref(record)), 1, "read again")
    equal(record.value, 2, "the photo button shows as 2")


def spi_flash_program_and_read():
    lib = Library({"devices": [camera("闪存摄像头", flash={"id": "C22013", "size": 65536})]})
    device = lib.open_first(chipVariant=4)
    page = bytes((i * 13 + 5) & 0xFF for i in range(256))
    equal(lib.RQTCamSPIOp_Enable(ctypes.byref(device)), 1, "enable")
    for name, op in (("WREN", spi_record()), ("SectorErase", spi_record(0x001000)), ("RDSR", spi_record()),
                     ("WREN", spi_record()), ("PageProgram", spi_record(0x001000, page)), ("RDSR", spi_record())):
        equal(getattr(lib, "RQTCamSPIOp_" + name)(ctypes.byref(device), ctypes.byref(op)), 1, name)
    equal(lib.area(0, "flash", 0x1000, 256), page, "the flash holds the page")
    out = spi_record(0x001000, bytes(256))
    equal(lib.RQTCamSPIOp_ReadBytes(ctypes.byref(device), ctypes.byref(out)), 1, "read")
    equal(bytes(out.keep_data), page, "reads back the same bytes")
    equal(lib.RQTCamSPIOp_Disable(ctypes.byref(device)), 1, "disable")


def spi_flash_variant3():
    lib = Library({"devices": [camera("闪存摄像头", chip="PH", family=0xA4, flash={"size": 65536})]})
    device = lib.open_first()
    page = bytes(range(256))
    lib.clear_log()
    equal(lib.RQTCamSPIOp_Enable(ctypes.byref(device)), 1, "enable")
    equal(register_writes(lib.log()), [(SPI_BASE_VARIANT3, 0x80)], "variant 3 sets the master bit at 0x2020")
    for name, op in (("WREN", spi_record()), ("SectorErase", spi_record(0)), ("WREN", spi_record()),
                     ("PageProgram", spi_record(0, page)), ("RDSR", spi_record())):
        equal(getattr(lib, "RQTCamSPIOp_" + name)(ctypes.byref(device), ctypes.byref(op)), 1, name)
    out = spi_record(0, bytes(256))
    equal(lib.RQTCamSPIOp_FastReadBytes(ctypes.byref(device), ctypes.byref(out)), 1, "fast read")
    equal(bytes(out.keep_data), page, "reads back the same bytes")


def spi_read_id_without_dummies():
    lib = Library({"devices": [camera("闪存摄像头", flash={"id": "EF4016"})]})
    device = lib.open_first()
    data_out = SPI_BASE_VARIANT4 + 2
    for extra, dummies in ((0, 0), (1, 3)):
        op = spi_record(0, bytes(3), extra=extra)
        lib.clear_log()
        equal(lib.RQTCamSPIOp_ReadID(ctypes.byref(device), ctypes.byref(op)), 1, "read ID")
        equal(bytes(op.keep_data), bytes.fromhex("EF4016"), "the flash's ID")
        sent = [value for address, value in register_writes(lib.log()) if address == data_out]
        equal(sent, [0x9F] + [0] * dummies, "bytes sent with extra %d" % extra)


def spi_stuck_busy():
    lib = Library({"devices": [camera("闪存摄像头", flash={"stuck_busy": True}, spi_ready_stuck=True)]})
    device = lib.open_first()
    lib.clear_log()
    equal(lib.RQTCamSPIOp_WaitIDLE(ctypes.byref(device)), 0, "a busy bit that never clears")
    equal(register_reads(lib.log(), SPI_BASE_VARIANT4 + 1), 65538, "is read 65 538 times")
    lib.clear_log()
    equal(lib.RQTCamSPIOp_Enable(ctypes.byref(device)), 0, "variant 4 without the ready bit")
    equal(register_reads(lib.log(), 0x2C30), 514, "gives up after 514 reads")


def spi_group_commands():
    lib = Library({"devices": [camera("讲台摄像头", chip="PH", family=0xA4)]})
    device = lib.open_first()
    codes = spi_record()
    for i, name in enumerate(SPI_CODES):
        setattr(codes, name, 0x30 + i)
    codes.extra = 0x5A
    lib.clear_log()
    equal(lib.RQTCamSPIOp_SetGroupCmd(ctypes.byref(device), ctypes.byref(codes)), 1, "store the codes")
    log = lib.log()
    equal([int.from_bytes(b, "little") for b in sets(log, 7)], list(range(1, 13)), "entries 1-12 on variant 3")
    equal(sets(log, 16), [b"\x5A"], "then the extra byte")
    back = spi_record()
    for name in SPI_CODES:
        setattr(back, name, 0xEE)
    equal(lib.RQTCamSPIOp_GetGroupCmd(ctypes.byref(device), ctypes.byref(back)), 1, "read them back")
    equal([getattr(back, name) for name in SPI_CODES[:12]], list(range(0x30, 0x3C)), "codes 13-24 filled")
    equal(back.readIdCode, 0xEE, "byte 25 left as it was")
    lib.RQTCam_CloseDevice(ctypes.byref(device))
    equal(lib.RQTCamSPIOp_GetGroupCmd(ctypes.byref(device), ctypes.byref(back)), 0, "on a closed camera")
    equal(lib.error(), 0x400A, "the table transfer fails")


def usb_class_listing():
    entries = [
        {"path": usb_path(0x046D, 0x0825, "a"), "name": "前置摄像头", "hardware_id": "USB\\VID_046D&PID_0825&REV_01:0"},
        {"path": usb_path(0x046D, 0x0826, "b"), "name": "未激活", "hardware_id": "USB\\VID_046D&PID_0826&REV_0100",
         "flags": 0},
        {"path": usb_path(0x046D, 0x0827, "c"), "name": "坏编号", "hardware_id": "USB\\VID_04XD&PID_0827&REV_0100"},
        {"path": usb_path(0x046D, 0x0828, "d"), "name": "后置摄像头", "hardware_id": "USB\\VID_046d&PID_0828&REV_?0;0"},
        {"path": usb_path(0x046D, 0x0829, "e"), "name": "第三个", "hardware_id": "USB\\VID_046D&PID_0829&REV_0002"},
    ]
    for entry in entries:
        entry["class"] = USB_VIDEO_CLASS
    lib = Library({"usb": entries})
    guid = CameraGuid(0x6994AD05, 0x93EF, 0x11D0, (ctypes.c_uint8 * 8)(0xA3, 0xCC, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96))
    records = (UsbDeviceRecord * 8)()
    count = lib.RQTCam_UsbGetClassDeviceList(ctypes.byref(guid), records, 8)
    equal(count, 3, "active interfaces with readable ids")
    equal([(r.vendorId, r.productId, r.revision) for r in records[:3]],
          [(0x046D, 0x0825, 0x01A0), (0x046D, 0x0828, 0xF0B0), (0x046D, 0x0829, 0x0002)], "ids; 01:0 reads 01A0")
    equal(records[0].friendlyName.decode(), "前置摄像头", "friendly name")
    equal(records[0].interfacePath.decode(), entries[0]["path"], "interface path")
    equal(lib.RQTCam_UsbGetClassDeviceList(ctypes.byref(guid), records, 2), 2, "the capacity stops the count")
    equal(lib.RQTCam_UsbGetClassDeviceList(None, records, 2), 0, "no class")
    equal(lib.RQTCam_UsbGetClassDeviceList(ctypes.byref(guid), records, 0), 0, "no capacity")
    equal(lib.RQTCam_UsbGetAllDevice(), 0, "the full enumeration does nothing")


def control_refusals():
    lib = Library(None)
    equal(lib.control({"op": "log"}), None, "without simulated cameras the control refuses")


def bad_arguments():
    lib = Library({"devices": [camera("教室摄像头")]})
    equal(lib.RQTCam_GetDeviceList(None, 4), 0, "null list")
    equal(lib.error(), 0x5001, "is a bad argument")
    records = (DeviceRecord * 1)()
    lib.control({"op": "clear_log"})
    equal(lib.RQTCam_GetDeviceList(records, 0), 0, "zero capacity")
    equal(lib.error(), 0x5001, "is a bad argument")
    equal(lib.log(), [], "and reaches no camera")
    equal(lib.RQTCam_OpenDevice(None, None), 0, "null record")
    equal(lib.error(), 0x5001, "is a bad argument")

    unterminated = DeviceRecord()
    ctypes.memmove(ctypes.addressof(unterminated) + DeviceRecord.devicePath.offset, b"A" * 512, 512)
    equal(lib.RQTCam_CloseDevice(ctypes.byref(unterminated)), 0, "a path without a NUL is no open camera")
    equal(lib.RQTCam_OpenDevice(ctypes.byref(unterminated), None), 0, "nor a camera to open")
    equal(lib.error(), 0x4009, "no supported camera with that path")

    device = lib.list()[0]
    equal(lib.ioctl(device, 0x1009, out_size=2)[0], 0, "a vendor command on a closed camera")
    equal(lib.error(), 0x400C, "says it is not open")
    lib.RQTCam_OpenDevice(ctypes.byref(device), None)
    equal(lib.ioctl(device, 0x7777)[0], 0, "an unknown code")
    equal(lib.error(), 0x4006, "is outside the table")
    equal(lib.ioctl(device, 0x1008, None, out_size=4)[0], 0, "an EEPROM read without its block")
    equal(lib.error(), 0x5001, "is a bad argument")
    equal(lib.ioctl(device, 0x1002)[0], 0, "a vendor answer without room for it")
    equal(lib.error(), 0x5001, "is a bad argument")
    equal(lib.ioctl(device, 0x1007, block(0, b"x" * 8, length=600))[0], 0, "an EEPROM write past 512")
    equal(lib.error(), 0x5002, "is refused by its range")
    record = PropertyRecord()
    equal(lib.RQTCam_VideoPropGetRange(ctypes.byref(device), 99, ctypes.byref(record)), 0, "property 99")
    equal(lib.error(), 0x4008, "has no range")
    equal(lib.RQTCam_VideoPropGetRange(ctypes.byref(device), 4, None), 0, "a null out record")
    equal(lib.error(), 0x5001, "is a bad argument")
    equal(lib.RQTCamSPIOp_ReadBytes(ctypes.byref(device), None), 0, "an SPI read without its record")
    equal(lib.error(), 0x5001, "is a bad argument")
    equal(lib.RQTCamSPIOp_DumpData(ctypes.byref(device), 0), 0, "a dump without its flag")
    equal(lib.error(), 0x5001, "is a bad argument")
    equal(lib.RQTCam_CaptureControl(ctypes.byref(device), 7), 0, "capture command 7")
    equal(lib.error(), 0x5001, "is outside the table")
    equal(lib.RQTCam_CapturePhoto(ctypes.byref(device)), 0, "a still photo while idle")
    equal(lib.error(), 0x60C3, "is refused")
    # Open parameters all zero: their still settings name no photo folder.
    zeroed = ctypes.create_string_buffer(8192)
    equal(lib.RQTCam_OpenDevice(ctypes.byref(device), ctypes.c_void_p(ctypes.addressof(zeroed))), 0,
          "open parameters without a photo folder")
    equal(lib.error(), 0x60C5, "fail the open")

    for request in (b"not json", b"{\"op\": \"frobnicate\"}", b"{\"op\": \"read\", \"device\": 9}"):
        reply = ctypes.create_string_buffer(256)
        equal(lib.RQTCamSim_Control(request, reply, 256), 0, "control refuses %r" % request)
    reply = ctypes.create_string_buffer(2)
    check(lib.RQTCamSim_Control(b"{\"op\": \"log\"}", reply, 2) > 2, "a reply too long for the buffer")
    equal(reply.raw, b"\0\0", "is not written")


def concurrent_callers():
    """Threads that call at once (the GUI thread and the calibration worker) do not mix their transfers."""
    lib = Library({"devices": [camera("讲台摄像头", chip="PH", family=0xA4, flash={"id": "BF2541"})]})
    device = lib.open_first()
    page = bytes((i * 29 + 1) & 0xFF for i in range(64))
    for name, op in (("Enable", None), ("WREN", spi_record()), ("SectorErase", spi_record(0)),
                     ("WREN", spi_record()), ("PageProgram", spi_record(0, page)), ("RDSR", spi_record())):
        arguments = (ctypes.byref(device),) if op is None else (ctypes.byref(device), ctypes.byref(op))
        equal(getattr(lib, "RQTCamSPIOp_" + name)(*arguments), 1, name)
    failures = []

    def flash_reader():
        for _ in range(15):
            out = spi_record(0, bytes(64))
            lib.RQTCamSPIOp_ReadBytes(ctypes.byref(device), ctypes.byref(out))
            if bytes(out.keep_data) != page:
                failures.append("flash read %s" % bytes(out.keep_data).hex())

    def id_reader():
        for _ in range(15):
            op = spi_record(0, bytes(3))
            lib.RQTCamSPIOp_ReadID(ctypes.byref(device), ctypes.byref(op))
            if bytes(op.keep_data) != bytes.fromhex("BF2541"):
                failures.append("ID %s" % bytes(op.keep_data).hex())

    def eeprom_user(seed):
        for i in range(15):
            data = bytes((seed + i + j) & 0xFF for j in range(40))
            lib.ioctl(device, 0x1007, block(seed * 64, data))
            _, returned, out = lib.ioctl(device, 0x1008, block(seed * 64, b"", length=40), out_size=40)
            if (returned, out) != (40, data):
                failures.append("EEPROM %d: %s" % (returned, out.hex()))

    threads = [threading.Thread(target=flash_reader), threading.Thread(target=id_reader),
               threading.Thread(target=eeprom_user, args=(1,)), threading.Thread(target=eeprom_user, args=(2,))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(timeout=90)
        check(not thread.is_alive(), "every caller finishes")
    equal(failures, [], "what each caller read")


def non_hex_ids():
    path = "\\\\?\\USB#VID_1G3F&PID_ZZ47&MI_00#x#" + VIDEO_CLASS
    lib = Library({"devices": [camera("怪路径摄像头", path=path), camera("短路径", path="\\\\?\\USB#VID_1")]})
    listed = lib.list()
    equal([(r.vendorId, r.productId) for r in listed], [(0x103F, 0x0047), (0x1000, 0)],
          "characters that are not hex, or missing, read as 0")


CASES = {f.__name__: f for f in (
    listing_capacity_and_families, open_close_and_capacity, register_window_transfers, packet_eeprom_ranges,
    eeprom_size_beyond_area, eeprom_size_unknown, not_ready_retries, status_word_ends_at_once,
    vendor_answer_guard, properties_ranges, photo_button, spi_flash_program_and_read, spi_flash_variant3,
    spi_read_id_without_dummies, spi_stuck_busy, spi_group_commands, usb_class_listing, control_refusals,
    bad_arguments, concurrent_callers, non_hex_ids)}

if __name__ == "__main__":
    CASES[sys.argv[1]]()
    print("ok", sys.argv[1])
