"""Compares the EXIF reader's records of the exiftool-written samples with exiftool's own reading.

usage: test_exif_dump.py <exif_dump> <exiftool> <samples folder>
"""
import glob
import json
import math
import os
import subprocess
import sys

TIMEOUT = 60

# exiftool's name (numbers with -n; GPS signed by their references) -> the reader's field.
FIELDS = {
    "ExifByteOrder": "ByteOrder",
    "Orientation": "Orientation",
    "Make": "Make",
    "DateTimeOriginal": "DateTimeOriginal",
    "ExposureTime": "ExposureTime",
    "FNumber": "FNumber",
    "ISO": "ISOSpeedRatings",
    "FocalLength": "FocalLength",
    "LensModel": "LensModel",
    "GPSLatitudeRef": "LatitudeRef",
    "GPSLatitude": "Latitude",
    "GPSLongitudeRef": "LongitudeRef",
    "GPSLongitude": "Longitude",
    "GPSAltitudeRef": "AltitudeRef",
    "GPSAltitude": "Altitude",
}


def same(expected, actual):
    if isinstance(expected, float) or isinstance(actual, float):
        return math.isclose(float(expected), float(actual), rel_tol=1e-9, abs_tol=1e-9)
    return str(expected) == str(actual)


def main():
    dump, exiftool, folder = sys.argv[1:4]
    files = sorted(glob.glob(os.path.join(folder, "*.jpg")))
    if len(files) != 17:
        sys.exit("expected the plain photo and 16 EXIF samples in %s, found %d files" % (folder, len(files)))
    ours = json.loads(subprocess.run([dump] + files, check=True, capture_output=True, text=True,
                                     timeout=TIMEOUT).stdout)
    theirs = json.loads(subprocess.run([exiftool, "-j", "-n"] + files, check=True, capture_output=True,
                                       text=True, timeout=TIMEOUT).stdout)
    by_file = {os.path.abspath(record["SourceFile"]): record for record in theirs}
    failures = []
    compared = 0
    for record in ours:
        reference = by_file[os.path.abspath(record["File"])]
        name = os.path.basename(record["File"])
        if "ExifByteOrder" not in reference:
            if record["Code"] != 1983:
                failures.append("%s: no EXIF, yet code %d" % (name, record["Code"]))
            continue
        if record["Code"] != 0:
            failures.append("%s: code %d" % (name, record["Code"]))
            continue
        for tag, field in FIELDS.items():
            if tag not in reference:
                failures.append("%s: exiftool does not see %s" % (name, tag))
            elif not same(reference[tag], record[field]):
                failures.append("%s: %s is %r, exiftool says %r" % (name, field, record[field], reference[tag]))
            else:
                compared += 1
    for failure in failures:
        print(failure)
    if failures:
        sys.exit(1)
    print("%d values of %d files agree with exiftool" % (compared, len(files)))


if __name__ == "__main__":
    main()
