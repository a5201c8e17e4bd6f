#!/usr/bin/python3
"""Writes the EXIF sample photos of the image tests, the fuzzer's seeds and the benchmark.

usage: make_exif_samples.py <convert> <exiftool> <folder>

plain.jpg is a small asymmetric JPEG without EXIF (a dark block in its top-left corner);
orientation-<1..8>-<II|MM>.jpg are copies with EXIF written by exiftool in that byte order:
the orientation, a camera's usual values and a GPS position south of the equator and below sea level.
"""
import os
import subprocess
import sys

# What every sample carries besides its orientation; the tests compare the reader with exiftool.
TAGS = [
    "-Make=Tavix",
    "-DateTimeOriginal=2026:12:14 09:30:00",
    "-ExposureTime=0.008",
    "-FNumber=2.8",
    "-ISO=200",
    "-FocalLength=4.25",
    "-LensModel=Phone Lens 4.25mm",
    "-GPSLatitude=33.5",
    "-GPSLatitudeRef=S",
    "-GPSLongitude=151.25",
    "-GPSLongitudeRef=E",
    "-GPSAltitude=12.5",
    "-GPSAltitudeRef=1",
]


def run(argv):
    subprocess.run(argv, check=True, stdin=subprocess.DEVNULL)


def main():
    convert, exiftool, folder = sys.argv[1:4]
    os.makedirs(folder, exist_ok=True)
    plain = os.path.join(folder, "plain.jpg")
    run([convert, "-size", "24x16", "xc:white", "-fill", "black", "-draw", "rectangle 0,0 7,5", plain])
    for order in ("II", "MM"):
        for orientation in range(1, 9):
            out = os.path.join(folder, "orientation-%d-%s.jpg" % (orientation, order))
            if os.path.exists(out):
                os.remove(out)
            run([exiftool, "-q", "-o", out, "-n", "-ExifByteOrder=" + order,
                 "-Orientation=%d" % orientation] + TAGS + [plain])
            written = subprocess.run([exiftool, "-s3", "-n", "-ExifByteOrder", out], check=True,
                                     capture_output=True, text=True).stdout.strip()
            if written != order:
                sys.exit("%s: byte order %r, wanted %s" % (out, written, order))


if __name__ == "__main__":
    main()
