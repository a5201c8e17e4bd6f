#!/usr/bin/python3
"""A stand-in for the device tool that the elevated service runs.

It works in the folder named by CORVANE_FAKE_DEVTOOL:
  calls   each run appended as one line, its arguments joined by a tab;
  table   the simulated device table ("<hardware id> <state>" a line; "ok" works, "problem" is
          fixed by "enable" with a matching id, any other state stays as it is);
  hang    when present, the run sleeps (for the service to end it) before doing anything;
  once    when present, the run removes the file it was started as (a link to this script), so
          that the next start fails.
Exit code 0, or 2 for a command line it does not know.
"""

import os
import sys
import time

import lifeline


def folder():
    return os.environ.get("CORVANE_FAKE_DEVTOOL", "")


def main(argv):
    base = folder()
    with open(os.path.join(base, "calls"), "a") as calls:
        calls.write("\t".join(argv) + "\n")
    if os.path.exists(os.path.join(base, "once")):
        os.remove(sys.argv[0])
    if os.path.exists(os.path.join(base, "hang")):
        for _ in range(600):
            time.sleep(0.1)
    if len(argv) == 2 and argv[0] == "enable":
        wanted = argv[1].upper()
        path = os.path.join(base, "table")
        try:
            with open(path) as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            lines = []
        changed = []
        for line in lines:
            words = line.split()
            if len(words) == 2 and wanted in words[0].upper() and words[1] == "problem":
                line = words[0] + " ok"
            changed.append(line)
        with open(path + ".new", "w") as f:
            f.write("".join(line + "\n" for line in changed))
        os.replace(path + ".new", path)
        return 0
    if argv == ["update"]:
        return 0
    return 2


if __name__ == "__main__":
    lifeline.end_with_starter()
    sys.exit(main(sys.argv[1:]))
