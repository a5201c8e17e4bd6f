#!/usr/bin/python3
"""The camera library's recordings through ctypes: AVI files read back with ffprobe and ffmpeg.

Usage: test_camera_record.py <case>. The library comes from CORVANE_CAMERA_LIBRARY; the simulated
camera streams 2592x1944 MJPG (and 640x480 YUY2) at 10 frames a second, its audio input a 440 Hz tone.
"""

import ctypes
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy

from test_camera_capture import (WAIT_SECONDS, FrameCaptureSettings, Frames, RecordSettings, ResolutionRecord,
                                 capture_library, media_event, register, take)
from test_camera_sim import DeviceRecord, check, equal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "support"))

import waiting  # noqa: E402

MICROPHONE = "讲台麦克风"
SMALL_WIDTH, SMALL_HEIGHT = 640, 480


def record_library():
    lib = capture_library(audio_input=MICROPHONE)
    dev = ctypes.POINTER(DeviceRecord)
    for name, result, arguments in (
            ("RQTCam_GetAudioDeviceList", ctypes.c_uint16, [dev, ctypes.c_uint16]),
            ("RQTCam_SetAudioDevice", ctypes.c_int, [dev, dev])):
        function = getattr(lib.lib, name)
        function.restype = result
        function.argtypes = arguments
    return lib


def recording_camera(sample_format=None):
    """The simulated camera opened, its grabbers given the camera's samples of `sample_format` (1 MJPG,
    2 YUY2) when one is named, and a folder for the recordings."""
    lib = record_library()
    device = lib.open_first()
    if sample_format is not None:
        settings = FrameCaptureSettings(1, sample_format)
        equal(lib.RQTCam_SetFrameCaptureParam(ctypes.byref(device), ctypes.byref(settings)), 1,
              "samples of format %d" % sample_format)
    return lib, device, tempfile.mkdtemp(prefix="录像")


def set_record(lib, device, path, audio=0, preview=0, prefix=""):
    settings = RecordSettings(audio, preview, 0, path.encode(), prefix.encode())
    return lib.RQTCam_SetRecordParam(ctypes.byref(device), ctypes.byref(settings))


def control(lib, device, command):
    return lib.RQTCam_CaptureControl(ctypes.byref(device), command)


def choose_microphone(lib, device, name=MICROPHONE):
    audio = DeviceRecord()
    audio.friendlyName = name.encode()
    return lib.RQTCam_SetAudioDevice(ctypes.byref(device), ctypes.byref(audio))


def probe(path):
    """ffprobe's format and streams of the file."""
    output = subprocess.run(["ffprobe", "-v", "error", "-print_format", "json", "-show_format", "-show_streams",
                             path], check=True, capture_output=True).stdout
    return json.loads(output)


def streams_of(info, kind):
    return [stream for stream in info["streams"] if stream["codec_type"] == kind]


class TimedFrames(Frames):
    """Frames that also note when the last one came."""

    def __init__(self, **size):
        self.last = None
        super().__init__(**size)

    def on_frame(self, data, length, info):
        self.last = time.monotonic()
        super().on_frame(data, length, info)


def record_for(lib, device, frames, count):
    """Records until the record callback has seen `count` frames; the times of the start (before and
    after the call) and of the stop, in seconds."""
    before = time.monotonic()
    equal(control(lib, device, 2), 1, "the recording starts (last error 0x%04X)" % lib.error())
    after = time.monotonic()
    frames.wait_for(count)
    equal(control(lib, device, 4), 1, "the recording stops")
    return before, after, time.monotonic()


def check_duration(info, frames, start_before, start_after):
    """The file's clock starts during the start call; its video lasts until the last frame has been
    shown for its 100 ms (give or take the rounding to whole frames and the write). The video stream's
    own length: the file's is the longer of video and sound, and the sound runs on until the stop."""
    duration = float(streams_of(info, "video")[0]["duration"])
    shortest, longest = frames.last - start_after + 0.1, frames.last - start_before + 0.1
    check(shortest - 0.2 < duration < longest + 0.2,
          "the file lasts as long as the recording: %.2f s in the file, %.2f to %.2f s recorded"
          % (duration, shortest, longest))


def mjpg_recording():
    lib, device, folder = recording_camera(1)
    equal(set_record(lib, device, folder + "/v.wmv", preview=1), 1, "a path ending in .wmv")
    # MJPG samples carry no readable stamp.
    recorded, previewed = TimedFrames(width=0, height=0), Frames(width=0, height=0)
    equal(register(lib, device, recorded, flags=2), 1, "a record callback")
    equal(register(lib, device, previewed, flags=1), 1, "a preview callback")
    start_before = time.monotonic()
    equal(control(lib, device, 2), 1, "the recording starts (last error 0x%04X)" % lib.error())
    start_after = time.monotonic()
    equal(control(lib, device, 2), 1, "recording again is nothing")
    equal(control(lib, device, 1), 0, "a preview while recording")
    equal(take(lib, device)[0], None, "a frame from the ring while recording")
    equal(lib.error(), 0x6008, "is refused")
    equal(lib.RQTCam_CapturePhoto(ctypes.byref(device)), 0, "a photo while recording")
    equal(lib.error(), 0x60C3, "is refused")
    recorded.wait_for(30)
    previewed.wait_for(1)
    equal(control(lib, device, 4), 1, "the recording stops")
    equal(control(lib, device, 3), 0, "a next file after the stop")
    with recorded.changed:
        infos = set(recorded.infos)
    equal({info[1:] for info in infos}, {(2592, 1944, 24, 1)}, "the record callback gets MJPG samples")

    equal(sorted(os.listdir(folder)), ["v.wmv.avi"], "the file is the path with .avi added")
    info = probe(folder + "/v.wmv.avi")
    check("avi" in info["format"]["format_name"], "an AVI file: %s" % info["format"]["format_name"])
    video = streams_of(info, "video")
    equal([(s["codec_name"], s["width"], s["height"]) for s in video], [("mjpeg", 2592, 1944)],
          "one MJPG stream as the camera sent it")
    equal(streams_of(info, "audio"), [], "no sound asked for, none recorded")
    check_duration(info, recorded, start_before, start_after)
    lib.RQTCam_CloseDevice(ctypes.byref(device))
    shutil.rmtree(folder)


def first_frame_rgb(path):
    """The file's first picture as top-down RGB rows, as a player shows it."""
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
                          "rgb24", "-"], check=True, capture_output=True).stdout
    return numpy.frombuffer(raw, dtype=numpy.uint8).reshape(SMALL_HEIGHT, SMALL_WIDTH, 3)


def check_small_video(path, pixel_format):
    """A 640x480 raw stream of the simulated camera that a player shows upright."""
    info = probe(path)
    equal([(s["codec_name"], s["width"], s["height"], s.get("pix_fmt")) for s in streams_of(info, "video")],
          [("rawvideo", SMALL_WIDTH, SMALL_HEIGHT, pixel_format)], "%s samples" % pixel_format)
    picture = first_frame_rgb(path)
    square = SMALL_WIDTH // 32
    band = picture[square // 2]
    check(all(max(band[bit * square + square // 2]) < 30 or min(band[bit * square + square // 2]) > 225
              for bit in range(32)), "the stamped band is at the top: the rows are read back in their order")
    yellow = picture[SMALL_HEIGHT - 1][SMALL_WIDTH * 3 // 16]
    check(yellow[0] > 200 and yellow[1] > 200 and yellow[2] < 60, "a yellow bar below: %r" % (yellow,))


def rgb_recording_and_next_file():
    lib, device, folder = recording_camera()
    small = ResolutionRecord(SMALL_WIDTH, SMALL_HEIGHT, 16, 2)
    equal(lib.RQTCam_SetResolution(ctypes.byref(device), small, 1), 1, "the record format: 640x480 YUY2")
    os.mkdir(folder + "/第二节")
    equal(set_record(lib, device, folder + "/第二节", prefix="物理"), 1, "an existing folder")
    os.rmdir(folder + "/第二节")  # made again when the recording starts
    recorded = Frames(width=SMALL_WIDTH, height=SMALL_HEIGHT)
    register(lib, device, recorded, flags=2)
    equal(control(lib, device, 2), 1, "the recording starts (last error 0x%04X)" % lib.error())
    recorded.wait_for(10)
    first = os.listdir(folder + "/第二节")
    equal(len(first), 1, "one file so far")
    equal(control(lib, device, 3), 1, "the next file")
    recorded.wait_for(20)
    equal(control(lib, device, 4), 1, "the recording stops")
    with recorded.changed:
        numbers = list(recorded.numbers)
    equal(numbers, list(range(1, len(numbers) + 1)), "the record callback sees every frame")
    names = sorted(os.listdir(folder + "/第二节"))
    equal(len(names), 2, "two files: %r" % names)
    for name in names:
        check(name.startswith("物理-") and name.endswith(".avi"), "named by prefix and time stamp: %s" % name)
        # BGR24 rows are stored bottom-up, as the samples have them.
        check_small_video(os.path.join(folder, "第二节", name), "bgr24")
    lib.RQTCam_CloseDevice(ctypes.byref(device))
    shutil.rmtree(folder)


def yuy2_recording():
    lib, device, folder = recording_camera(2)
    small = ResolutionRecord(SMALL_WIDTH, SMALL_HEIGHT, 16, 2)
    equal(lib.RQTCam_SetResolution(ctypes.byref(device), small, 1), 1, "the record format: 640x480 YUY2")
    equal(set_record(lib, device, folder + "/课.avi"), 1, "a path ending in .avi")
    recorded = TimedFrames(width=0, height=0)
    register(lib, device, recorded, flags=2)
    record_for(lib, device, recorded, 5)
    equal({info[1:] for info in recorded.infos}, {(SMALL_WIDTH, SMALL_HEIGHT, 16, 2)}, "YUY2 as the camera sent it")
    check_small_video(folder + "/课.avi", "yuyv422")
    lib.RQTCam_CloseDevice(ctypes.byref(device))
    shutil.rmtree(folder)


def frame_count(path):
    output = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                             "stream=nb_read_frames", "-of", "csv=p=0", path], check=True, capture_output=True).stdout
    return int(output.decode().strip())


def next_files_of_one_name():
    lib, device, folder = recording_camera(2)
    small = ResolutionRecord(SMALL_WIDTH, SMALL_HEIGHT, 16, 2)
    equal(lib.RQTCam_SetResolution(ctypes.byref(device), small, 1), 1, "the record format: 640x480 YUY2")
    equal(set_record(lib, device, folder + "/课.avi"), 1, "a path naming one file")
    kept = folder + "/课_1.avi"
    content = b"RIFF last week's lesson"
    with open(kept, "wb") as out:
        out.write(content)
    recorded = Frames(width=0, height=0)
    register(lib, device, recorded, flags=2)
    equal(control(lib, device, 2), 1, "the recording starts (last error 0x%04X)" % lib.error())
    for seen in (5, 10):
        recorded.wait_for(seen)
        equal(control(lib, device, 3), 1, "the next file after %d frames" % seen)
    recorded.wait_for(15)
    equal(control(lib, device, 4), 1, "the recording stops")
    names = ["课.avi", "课_1.avi", "课_2.avi", "课_3.avi"]
    equal(sorted(os.listdir(folder)), sorted(names), "each next file has a name of its own")
    equal(file_bytes(kept), content, "a file that was there before is left alone")
    counts = []
    for name in names[:1] + names[2:]:
        check_small_video(os.path.join(folder, name), "yuyv422")
        counts.append(frame_count(os.path.join(folder, name)))
    with recorded.changed:
        total = len(recorded.infos)
    check(all(count >= 1 for count in counts), "every file has frames: %r" % counts)
    equal(sum(counts), total, "the files hold every recorded frame between them")
    lib.RQTCam_CloseDevice(ctypes.byref(device))
    shutil.rmtree(folder)


def peak_frequency(raw):
    """The strongest frequency in mono 16-bit samples at 44,100 a second, and their count."""
    samples = numpy.frombuffer(raw, dtype="<i2").astype(float)
    spectrum = numpy.abs(numpy.fft.rfft(samples))
    return (numpy.argmax(spectrum[1:]) + 1) * 44100 / len(samples), len(samples)


def tone_frequency(path):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-map", "0:a", "-f", "s16le", "-"], check=True,
                         capture_output=True).stdout
    return peak_frequency(raw)


def recording_with_sound():
    lib = record_library()
    device = lib.open_first()
    listed = (DeviceRecord * 2)()
    equal(lib.RQTCam_GetAudioDeviceList(listed, 2), 1, "one audio input")
    equal(listed[0].friendlyName.decode(), MICROPHONE, "by its name")
    equal(lib.RQTCam_GetAudioDeviceList(listed, 0), 0, "no room")
    equal(lib.error(), 0x5001, "is a bad argument")
    equal(lib.RQTCam_GetAudioDeviceList(None, 2), 0, "no list")
    equal(lib.error(), 0x5001, "is a bad argument")
    equal(choose_microphone(lib, device, "后排麦克风"), 0, "an input that is not there")
    equal(choose_microphone(lib, device), 1, "the microphone for the recordings")
    equal(lib.error(), 0x7004, "kept for the next capture")
    folder = tempfile.mkdtemp(prefix="录像")
    path = folder + "/有声.avi"
    equal(set_record(lib, device, path, audio=1), 1, "a recording with sound")
    recorded = TimedFrames()
    register(lib, device, recorded, flags=2)
    start_before, start_after, stop = record_for(lib, device, recorded, 25)
    info = probe(path)
    audio = streams_of(info, "audio")
    equal([(s["codec_name"], int(s["sample_rate"]), s["channels"]) for s in audio], [("pcm_s16le", 44100, 1)],
          "a PCM stream")
    check_duration(info, recorded, start_before, start_after)
    tone, count = tone_frequency(path)
    sound_seconds = count / 44100
    # The sound runs from the start call until the stop call.
    check(recorded.last - start_after - 0.2 < sound_seconds < stop - start_before + 0.1,
          "the sound lasts as long as the recording: %.2f s, the last frame after %.2f s, the stop after %.2f s"
          % (sound_seconds, recorded.last - start_before, stop - start_before))
    check(abs(tone - 440) < 5, "the microphone's tone: %.1f Hz" % tone)
    lib.RQTCam_CloseDevice(ctypes.byref(device))
    shutil.rmtree(folder)


def played(lib):
    """The bytes of sound the library has handed to the audio output."""
    return lib.control({"op": "monitor_played"})["bytes"]


def preview_with_sound():
    lib = record_library()
    device = lib.open_first()
    folder = tempfile.mkdtemp(prefix="监听")
    equal(set_record(lib, device, folder + "/v.avi", audio=1), 1, "record settings with sound")
    equal(control(lib, device, 1), 0, "a preview with sound and no audio input chosen")
    equal(lib.error(), 0x7000, "fails")
    equal(media_event(lib, device)[0], 0, "the camera is idle again")
    equal(choose_microphone(lib, device), 1, "the microphone")

    # No audio output: the preview goes on, silent.
    os.environ["SDL_AUDIODRIVER"] = "corvane-no-such-driver"
    frames = Frames()
    register(lib, device, frames)
    equal(control(lib, device, 1), 1, "the preview starts without an audio output")
    frames.wait_for(5)
    equal(played(lib), 0, "nothing is played")
    equal(control(lib, device, 4), 1, "stop")

    # SDL's disk driver: the output is a file of what was played.
    output = folder + "/扬声器.raw"
    os.environ.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=output)
    equal(control(lib, device, 1), 1, "the preview starts with sound (last error 0x%04X)" % lib.error())
    check(waiting.wait_until(lambda: played(lib) >= 44100 * 2, WAIT_SECONDS), "a second of sound is played")
    seen = len(frames.numbers)
    frames.wait_for(seen + 3)
    equal(control(lib, device, 4), 1, "stop")
    stopped = played(lib)
    equal(set_record(lib, device, folder + "/v.avi"), 1, "record settings without sound")
    equal(control(lib, device, 1), 1, "a preview without sound")
    frames.wait_for(len(frames.numbers) + 5)
    equal(played(lib), stopped, "the sound stopped with the preview")
    equal(control(lib, device, 4), 1, "stop")
    tone, count = peak_frequency(file_bytes(output))
    check(count >= 44100 * 0.5, "the output received the sound: %d samples" % count)
    check(abs(tone - 440) < 5, "the microphone's tone reached the output: %.1f Hz" % tone)
    lib.RQTCam_CloseDevice(ctypes.byref(device))
    shutil.rmtree(folder)


def file_bytes(path):
    with open(path, "rb") as existing:
        return existing.read()


def failed_starts():
    lib = record_library()
    device = lib.open_first()
    folder = tempfile.mkdtemp(prefix="录像")
    kept = folder + "/v.wmv.avi"
    content = b"RIFF the teacher's own recording \xe8\xaf\xbe"
    with open(kept, "wb") as out:
        out.write(content)
    unknown_format = ResolutionRecord(800, 600, 16, 2)
    # (what fails, settings: path, with sound; the record format; the code)
    cases = [("sound without an input", folder + "/v.wmv", 1, None, 0x7000),
             ("sound without an input, no file before", folder + "/新.avi", 1, None, 0x7000),
             ("a format the camera lacks", folder + "/v.wmv", 0, unknown_format, 0x6101),
             ("a format the camera lacks, no file before", folder + "/新.avi", 0, unknown_format, 0x6101)]
    for what, path, audio, record_format, code in cases:
        if record_format is not None:
            equal(lib.RQTCam_SetResolution(ctypes.byref(device), record_format, 1), 1, "the record format")
        equal(set_record(lib, device, path, audio=audio), 1, "settings for %s" % what)
        equal(control(lib, device, 2), 0, "a start with %s" % what)
        equal(lib.error(), code, "fails with its code after %s" % what)
        equal(media_event(lib, device)[0], 0, "the camera is idle again after %s" % what)
        equal(lib.error(), 0x8006, "no capture after %s" % what)
        equal(file_bytes(kept), content, "the existing file is untouched after %s" % what)
        check(not os.path.exists(folder + "/新.avi"), "no file is left after %s" % what)
    lib.RQTCam_CloseDevice(ctypes.byref(device))

    # A file that takes no bytes: the start fails, and the link that was there stays.
    lib.RQTCam_OpenDevice(ctypes.byref(device), None)
    full = folder + "/满.avi"
    os.symlink("/dev/full", full)
    equal(set_record(lib, device, full), 1, "a path to a full device")
    equal(control(lib, device, 2), 0, "a recording into it")
    equal(lib.error(), 0x6100, "fails on its file")
    check(os.path.islink(full) and os.readlink(full) == "/dev/full", "the link is still there")

    # The next file cannot be made: the recording ends.
    gone = folder + "/要删的"
    os.mkdir(gone)
    equal(set_record(lib, device, gone + "/v.avi"), 1, "a file in a folder")
    recorded = Frames()
    register(lib, device, recorded, flags=2)
    equal(control(lib, device, 2), 1, "the recording starts (last error 0x%04X)" % lib.error())
    recorded.wait_for(3)
    shutil.rmtree(gone)
    equal(control(lib, device, 3), 0, "a next file in a folder that went")
    equal(lib.error(), 0x6102, "fails")
    equal(control(lib, device, 3), 0, "and the recording is over")
    equal(control(lib, device, 1), 1, "the camera previews again")
    equal(control(lib, device, 4), 1, "stop")
    lib.RQTCam_CloseDevice(ctypes.byref(device))
    shutil.rmtree(folder)


CASES = {f.__name__: f for f in (mjpg_recording, rgb_recording_and_next_file, yuy2_recording, recording_with_sound,
                                  failed_starts, next_files_of_one_name, preview_with_sound)}

if __name__ == "__main__":
    CASES[sys.argv[1]]()
