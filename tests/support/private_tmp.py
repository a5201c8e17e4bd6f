"""A /tmp of the test's own: a mount namespace of this process with an empty tmpfs on /tmp.

Some programs keep machine-wide names in /tmp whatever $TMPDIR says (LibreOffice's UNO and
single-instance pipes, the X servers' lock files and sockets): behind a /tmp of its own, a test's
programs neither reach nor are reached by those of another test or of the user. Every process the
test starts afterwards inherits it, through `ip netns exec` and `unshare` too; it goes when the
last of them ends. Needs root."""

import ctypes
import os

CLONE_NEWNS = 0x00020000
MS_BIND = 0x1000
MS_REC = 0x4000
MS_PRIVATE = 0x40000

_libc = ctypes.CDLL(None, use_errno=True)


def _check(result, what):
    if result != 0:
        err = ctypes.get_errno()
        raise OSError(err, f"{what}: {os.strerror(err)}")


def _mount(source, target, fstype, flags, data=None):
    _check(_libc.mount(source and source.encode(), target.encode(), fstype and fstype.encode(), flags,
                       data and data.encode()), f"mount {target}")


def enter_private_tmp(keep=()):
    """Moves this process into a mount namespace of its own with a fresh tmpfs on /tmp. Folders in
    `keep` that lie below /tmp (made when missing) stay the real ones at the same place, for what
    must outlive the test or what it runs from: a clone or a build below /tmp. Call before any
    thread or child is started."""
    keep = sorted({os.path.realpath(path) for path in keep})
    keep = [path for path in keep if os.path.commonpath([path, "/tmp"]) == "/tmp" and path != "/tmp"]
    # A folder inside another kept one comes along with it.
    keep = [path for path in keep if not any(other != path and os.path.commonpath([path, other]) == other
                                             for other in keep)]
    for path in keep:
        os.makedirs(path, exist_ok=True)
    _check(_libc.unshare(CLONE_NEWNS), "unshare")
    # Private first: the tmpfs would otherwise show in the machine's own /tmp too.
    _mount(None, "/", None, MS_REC | MS_PRIVATE)
    # Opened in the new namespace, whose copy of the real /tmp the bind mounts below take them from.
    kept = [(path, os.open(path, os.O_RDONLY | os.O_DIRECTORY)) for path in keep]
    try:
        _mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777")
        for path, fd in kept:
            os.makedirs(path, exist_ok=True)
            _mount(f"/proc/self/fd/{fd}", path, None, MS_BIND)
    finally:
        for _, fd in kept:
            os.close(fd)
