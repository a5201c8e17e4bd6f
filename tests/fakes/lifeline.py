"""Ties a fake peer to the test that started it: the fake ends when the thread that started it
ends, also when ctest kills the test at its time-out and no clean-up of the test runs."""

import ctypes
import os
import signal
import sys

PR_SET_PDEATHSIG = 1


def end_with_starter():
    """Asks the kernel to kill this process when its starter ends; ends at once when it already has."""
    starter = os.getppid()
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0) != 0:
        print(f"lifeline: prctl failed: {os.strerror(ctypes.get_errno())}", file=sys.stderr)
        return
    if os.getppid() != starter:
        sys.exit(3)
