#!/usr/bin/python3
"""Feeds an MP4's H.264 video to our AirPlay library through the fake AirPlay sender, as a phone's
mirroring session would: create, open, configuration (avcC), then the access units at a steady
pace. Writes "<unit index> <CLOCK_MONOTONIC ns>" for each unit, taken just before it is handed to
the library, to the times file. Exits 1 when the library refuses the session."""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fakes"))

from airplay_sender import AirPlaySender, h264_units  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--mp4", required=True)
    parser.add_argument("--fps", type=int, default=30)
    parser.add_argument("--times", required=True)
    args = parser.parse_args()
    avcc, units = h264_units(args.mp4)
    with AirPlaySender(args.port) as sender, open(args.times, "w") as times:
        created = sender.create("Bench")
        if not created.get("ok"):
            print(f"the session was refused: {created}", file=sys.stderr)
            return 1
        handle = created["handle"]
        sender.mirror_open(handle=handle)
        sender.mirror_config(avcc, handle=handle)
        start = time.monotonic()
        for index, (unit, _) in enumerate(units):
            pause = start + index / args.fps - time.monotonic()
            if pause > 0:
                time.sleep(pause)
            times.write(f"{index} {time.monotonic_ns()}\n")
            sender.mirror_data(unit, handle=handle)
        time.sleep(1)
        sender.mirror_close(handle=handle)
        sender.destroy(handle=handle)
    return 0


if __name__ == "__main__":
    sys.exit(main())
