"""A private Xvfb for a test, on a display number no other server on the machine holds.

Xvfb's -displayfd picks the first number whose socket is free in the server's own network namespace
and takes no lock file, so two servers in different namespaces can pick the same number, and the
later one replaces the earlier one's socket file in /tmp/.X11-unix: clients in another namespace
(which reach a server through that file) then talk to the wrong server. A server started with an
explicit number takes Xvfb's lock file /tmp/.X<n>-lock, shared by every namespace, and gives up
when another server holds it; so each server here gets a number of its own, and counts as up once
the server that answers there is the one named in that lock file."""

import os
import random
import socket
import subprocess
import time

XVFB = "/usr/bin/Xvfb"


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


def start_xvfb(size, prefix=(), timeout=30.0):
    """Starts Xvfb with a `size` screen ("1024x768"), through the command `prefix` (a network
    namespace's, say); returns (process, ":<n>"). Raises RuntimeError when no server came up."""
    first = random.randrange(100, 30000)
    for number in range(first, first + 50):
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
