"""A fake AirPlay sender: it drives our AirPlay library (libairplay) through the library's control
connection on 127.0.0.1 (the port in CORVANE_AIRPLAY_SENDER_PORT of the program), so that the
library calls the program back as a phone's AirPlay session would.

Each frame, both ways, is a 32-bit big-endian length and a JSON header, then a 32-bit big-endian
length and a payload. The header's "op" names the operation; the library answers every frame with
a header ({"ok": ...} and the operation's results) and closes the connection on a frame it cannot
read. The media helpers read H.264 (avcC and access units) out of an MP4 and ALAC packets out of
an M4A with PyAV; ffmpeg makes both files.
"""

import json
import socket
import struct
import subprocess
import threading
import time

import netns


class SenderError(Exception):
    pass


class AirPlaySender:
    def __init__(self, port, namespace=None, host="127.0.0.1"):
        self.port = port
        self.namespace = namespace
        self.host = host
        self.sock = None

    # -- connection -------------------------------------------------------------------------------

    def _open_socket(self):
        """A socket connected to the library; made inside `namespace` when one is given (a
        connected socket keeps its namespace, whichever thread uses it later)."""
        result = {}

        def connect():
            try:
                if self.namespace:
                    netns.enter(self.namespace)
                sock = socket.create_connection((self.host, self.port), timeout=20)
                result["sock"] = sock
            except OSError as error:
                result["error"] = error

        thread = threading.Thread(target=connect)
        thread.start()
        thread.join()
        if "error" in result:
            raise result["error"]
        return result["sock"]

    def connect(self, timeout=60):
        """Connects, retrying until the library's endpoint is up or `timeout` has passed."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                self.sock = self._open_socket()
                self.sock.settimeout(30)
                return self
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.2)

    def close(self):
        if self.sock is not None:
            self.sock.close()
            self.sock = None

    def __enter__(self):
        return self.connect()

    def __exit__(self, *exc):
        self.close()

    @staticmethod
    def frame(header, payload=b""):
        text = header if isinstance(header, bytes) else json.dumps(header).encode()
        return struct.pack(">I", len(text)) + text + struct.pack(">I", len(payload)) + payload

    def send_raw(self, data):
        self.sock.sendall(data)

    def _read_exactly(self, count):
        data = b""
        while len(data) < count:
            chunk = self.sock.recv(count - len(data))
            if not chunk:
                raise SenderError("the library closed the connection")
            data += chunk
        return data

    def read_reply(self):
        length = struct.unpack(">I", self._read_exactly(4))[0]
        header = json.loads(self._read_exactly(length))
        self._read_exactly(struct.unpack(">I", self._read_exactly(4))[0])
        return header

    def is_closed(self, timeout=20):
        """True when the library closes the connection (after a bad frame) within `timeout`."""
        self.sock.settimeout(timeout)
        try:
            return self.sock.recv(1) == b""
        except ConnectionResetError:
            return True
        except socket.timeout:
            return False

    def call(self, op, payload=b"", **fields):
        self.send_raw(self.frame(dict(fields, op=op), payload))
        return self.read_reply()

    # -- operations -------------------------------------------------------------------------------

    def info(self):
        return self.call("info")

    def calls(self):
        return self.call("calls")["calls"]

    def publish(self, key, name, txt, port=7000, second=""):
        """`txt` is a list of (key, value) pairs, passed in that order."""
        return self.call("publish", key=key, second=second, name=name, txt=[list(p) for p in txt], port=port)

    def remove(self, key):
        return self.call("remove", key=key)

    def create(self, name):
        return self.call("create", name=name)

    def destroy(self, name=None, handle=None):
        return self.call("destroy", **self._target(name, handle))

    def mirror_open(self, name=None, handle=None):
        return self.call("mirror_open", **self._target(name, handle))

    def mirror_config(self, avcc, name=None, handle=None):
        return self.call("mirror_config", avcc, **self._target(name, handle))

    def mirror_data(self, unit, name=None, handle=None, type=0, a=0, b=0):
        return self.call("mirror_data", unit, type=type, a=a, b=b, **self._target(name, handle))

    def mirror_close(self, name=None, handle=None):
        return self.call("mirror_close", **self._target(name, handle))

    def audio_open(self, format, frames, second=0, name=None, handle=None):
        return self.call("audio_open", format=format, second=second, frames=frames, **self._target(name, handle))

    def audio_data(self, packet, name=None, handle=None, a=0, b=0):
        return self.call("audio_data", packet, a=a, b=b, **self._target(name, handle))

    def audio_volume(self, volume, name=None, handle=None):
        return self.call("audio_volume", volume=volume, **self._target(name, handle))

    def audio_close(self, name=None, handle=None):
        return self.call("audio_close", **self._target(name, handle))

    def url_play(self, url, position=0.0, kind="video", name=None, handle=None):
        return self.call("url_play", url=url, position=position, kind=kind, **self._target(name, handle))

    def url_stop(self, kind="video", name=None, handle=None):
        return self.call("url_stop", kind=kind, **self._target(name, handle))

    def log(self, level, text):
        return self.call("log", level=level, text=text)

    @staticmethod
    def _target(name, handle):
        return {"handle": handle} if handle is not None else {"name": name}


# -- media ------------------------------------------------------------------------------------------

def _ffmpeg(args):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", *args], check=True, timeout=300)


def make_four_colour_video(path, width, height, frames=30, pix_fmt="yuvj420p"):
    """An H.264 MP4 whose picture is four solid quadrants: red, green / blue, white."""
    w, h = width // 2, height // 2
    inputs = []
    for colour in ("red", "lime", "blue", "white"):
        inputs += ["-f", "lavfi", "-i", f"color=c={colour}:s={w}x{h}:r=30"]
    _ffmpeg([*inputs, "-filter_complex", f"[0][1]hstack[t];[2][3]hstack[b];[t][b]vstack,format={pix_fmt}",
             "-frames:v", str(frames), "-c:v", "libx264", "-preset", "ultrafast", "-bf", "0", "-g", "10",
             "-pix_fmt", pix_fmt, path])


def make_tone(path, frequency=1000, seconds=3, rate=44100):
    """A stereo ALAC tone in an M4A (ffmpeg's ALAC frames hold 4096 samples)."""
    _ffmpeg(["-f", "lavfi", "-i", f"sine=frequency={frequency}:sample_rate={rate}:duration={seconds}",
             "-ac", "2", "-c:a", "alac", "-sample_fmt", "s16p", path])


def h264_units(path):
    """(avcC, [(access unit, key frame)]) of the MP4's video: units carry 4-byte lengths."""
    import av
    with av.open(path) as container:
        stream = container.streams.video[0]
        avcc = bytes(stream.codec_context.extradata)
        units = [(bytes(p), p.is_keyframe) for p in container.demux(stream) if p.size > 0]
    return avcc, units


def alac_packets(path):
    """(frames per packet, [packet]) of the M4A's ALAC stream."""
    import av
    with av.open(path) as container:
        stream = container.streams.audio[0]
        cookie = bytes(stream.codec_context.extradata)
        # The cookie (with or without its 12-byte atom header) starts its fields with frameLength.
        fields = cookie[12:] if cookie[4:8] == b"alac" else cookie
        frames = struct.unpack(">I", fields[0:4])[0]
        packets = [bytes(p) for p in container.demux(stream) if p.size > 0]
    return frames, packets
