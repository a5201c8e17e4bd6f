"""A private Xvfb for a test, on a display number no other server on the machine holds.

Xvfb's -displayfd picks the first number whose socket is free in the server's own network namespace
and takes no lock file, so two servers in different namespaces can pick the same number, and the
later one replaces the earlier one's socket file in /tmp/.X11-unix: clients in another namespace
(which reach a server through that file) then talk to the wrong server. A server started with an
explicit number takes Xvfb's lock file /tmp/.X<n>-lock, shared by every namespace, and gives up
when another server holds it; so each server here gets a number of its own, and counts as up once
the server that answers there is the one named in that lock file. The number is drawn from
CORVANE_TEST_DISPLAYS ("<first>-<last>", both included) when it is set, so that runs side by side
can each keep to a range of their own; else from 100 to 29999 (as tests/support/XvfbDisplay.h)."""

import os
import random
import socket
import subprocess
import time

XVFB = "/usr/bin/Xvfb"
RANGE_VARIABLE = "CORVANE_TEST_DISPLAYS"
TRIES = 50


def display_range():
    """The display numbers to draw from, (first, last); raises RuntimeError when
    CORVANE_TEST_DISPLAYS is set but no range."""
    text = os.environ.get(RANGE_VARIABLE)
    if text is None:
        return 100, 29999
    first, _, last = text.partition("-")
    try:
        first, last = int(first), int(last)
    except ValueError:
        first, last = -1, -1
    if not 0 <= first <= last:
        raise RuntimeError(f"{RANGE_VARIABLE} is not <first>-<last> with 0 <= first <= last: {text!r}")
    return first, last


def _answers(number):
    """Whether a server answers on display `number`."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
        try:
            probe.connect(f"/tmp/.X11-unix/X{number}")
            return True
        except OSError:
            return False


def _holds_lock(number, pid):
    """Whether the lock file of display `number` names the server `pid`: the server that answers on a
    number another server holds is that other one, until ours gives up."""
    try:
        with open(f"/tmp/.X{number}-lock") as lock:
            return int(lock.read().strip() or 0) == pid
    except (OSError, ValueError):
        return False


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def clear_after_kill(process, display):
    """Removes the socket and lock files that a server killed outright (SIGKILL) leaves in /tmp,
    which every namespace shares, as long as the lock still names that server. `process` has ended."""
    number = int(display.lstrip(":"))
    if _holds_lock(number, process.pid):
        for path in (f"/tmp/.X11-unix/X{number}", f"/tmp/.X{number}-lock"):
            try:
                os.unlink(path)
            except FileNotFoundError:
                pass


def start_xvfb(size, prefix=(), timeout=30.0):
    """Starts Xvfb with a `size` screen ("1024x768"), through the command `prefix` (a network
    namespace's, say); returns (process, ":<n>"). Raises RuntimeError when no server came up."""
    first, last = display_range()
    count = last - first + 1
    drawn = random.randrange(count)
    for number in (first + (drawn + i) % count for i in range(min(count, TRIES))):
        process = subprocess.Popen([*prefix, XVFB, f":{number}", "-screen", "0", size + "x24", "-nolisten", "tcp",
                                    "-noreset"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and process.poll() is None:
            if _answers(number) and _holds_lock(number, process.pid):
                return process, f":{number}"
            time.sleep(0.05)
        stop(process)  # the number was taken, or the server did not come up in time
    raise RuntimeError("Xvfb did not start")
