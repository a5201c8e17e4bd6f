"""A fatal signal for one thread of a program at rest.

A signal sent to a whole process lands on whichever thread runs, possibly inside the allocator with
its lock held; a crash report whose log text needs that lock then goes without it, as designed. A
test of a crash "at rest" sends its signal to a thread that waits in the kernel instead."""

import ctypes
import os
import platform

# x86-64 numbers of the calls a thread at rest waits in: read, poll, select, pause, nanosleep, accept,
# recvfrom, recvmsg, wait4, rt_sigsuspend, futex, clock_nanosleep, epoll_wait, pselect6, ppoll,
# epoll_pwait, accept4, recvmmsg, epoll_pwait2. Not mmap and the like, which the allocator makes under
# its lock.
WAITING_CALLS = {0, 7, 23, 34, 35, 43, 45, 47, 61, 130, 202, 230, 232, 270, 271, 281, 288, 299, 441}


def waiting_thread(pid, signum):
    """The id of a thread of `pid` that waits in one of the calls above and does not block `signum`,
    or None. Not the first thread: a GUI program's wakes for its timers and paints."""
    assert platform.machine() == "x86_64", "the call numbers above are x86-64's"
    for tid in sorted(int(name) for name in os.listdir(f"/proc/{pid}/task")):
        if tid == pid:
            continue
        try:
            with open(f"/proc/{pid}/task/{tid}/syscall") as f:
                call = f.read().split()[0]
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                blocked = next(int(line.split()[1], 16) for line in f if line.startswith("SigBlk:"))
        except (FileNotFoundError, ProcessLookupError):
            continue
        if call.isdigit() and int(call) in WAITING_CALLS and not blocked & (1 << (signum - 1)):
            return tid
    return None


def send_to_a_resting_thread(pid, signum):
    """Sends `signum` to a waiting thread of `pid` alone and returns its id; None when there is none."""
    tid = waiting_thread(pid, signum)
    if tid is not None and ctypes.CDLL(None, use_errno=True).tgkill(pid, tid, signum) != 0:
        raise OSError(ctypes.get_errno(), f"tgkill {pid} {tid}")
    return tid
