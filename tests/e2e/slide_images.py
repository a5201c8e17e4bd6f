"""What the slide-image tests look at: new files in a folder in the order they appear (inotify),
and a JPEG's size and mean colour (ffprobe, ffmpeg)."""

import ctypes
import os
import select
import struct
import subprocess
import time

IN_CLOSE_WRITE = 0x00000008
IN_MOVED_TO = 0x00000080


class FolderWatch:
    """Names of files that appear in `folder` (written and closed, or renamed into it)."""

    def __init__(self, folder):
        self._libc = ctypes.CDLL(None, use_errno=True)
        self._fd = self._libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self._fd < 0 or self._libc.inotify_add_watch(self._fd, folder.encode(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0:
            raise OSError(ctypes.get_errno(), "inotify")

    def names(self, count, timeout, accept=lambda name: True):
        """Up to `count` accepted names in the order they appeared, waiting at most `timeout` s."""
        found = []
        deadline = time.monotonic() + timeout
        while len(found) < count:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self._fd], [], [], left)[0]:
                break
            data = os.read(self._fd, 65536)
            offset = 0
            while offset < len(data):
                _, _, _, length = struct.unpack_from("iIII", data, offset)
                name = data[offset + 16:offset + 16 + length].rstrip(b"\0").decode()
                offset += 16 + length
                if accept(name) and name not in found:
                    found.append(name)
        return found

    def close(self):
        os.close(self._fd)


def jpeg_size(path):
    out = subprocess.run(["/usr/bin/ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                          "stream=codec_name,width,height", "-of", "csv=p=0", path],
                         capture_output=True, text=True, check=True).stdout.strip()
    codec, width, height = out.split(",")
    return codec, int(width), int(height)


def mean_colour(path):
    """The picture scaled to one pixel, as (r, g, b)."""
    raw = subprocess.run(["/usr/bin/ffmpeg", "-v", "error", "-i", path, "-vf", "scale=1:1", "-f", "rawvideo",
                          "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
    return tuple(raw[:3])
