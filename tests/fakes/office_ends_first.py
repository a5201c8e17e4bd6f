#!/usr/bin/python3
"""Stands in for the office's program where the user's office ends just as it is run: it kills
every office process of the profile its arguments name (-env:UserInstallation=...), waits until
they are gone, then runs the real office's program with its arguments, which, without an office
on the profile, becomes an office of its own.

Usage: office_ends_first.py <the office's arguments>..."""
import os
import signal
import sys
import time

SOFFICE = "/usr/bin/soffice"


def office_processes(profile):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                argv = f.read().decode(errors="replace").split("\0")
        except OSError:
            continue
        if profile in argv and ("soffice" in argv[0] or "oosplash" in argv[0]):
            found.append(int(entry))
    return found


def main():
    profiles = [arg for arg in sys.argv[1:] if arg.startswith("-env:UserInstallation=")]
    if profiles:
        for pid in office_processes(profiles[-1]):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 30
        while office_processes(profiles[-1]) and time.monotonic() < deadline:
            time.sleep(0.05)
    os.execv(SOFFICE, [SOFFICE] + sys.argv[1:])


if __name__ == "__main__":
    main()
