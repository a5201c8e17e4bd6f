"""A copy of this system to install into, as an administrator's machine would be: an overlay over "/"
whose changes land in a folder of the test's (its upper layer), entered through chroot in mount and
PID namespaces of its own with a fresh /proc, /run and /tmp and the machine's /dev. No systemd, D-Bus
or polkitd runs in it, and whatever a step leaves running ends with the step (the namespace's first
process ends it). Steps run one after another on the same upper layer, so each sees what the ones
before it left. Needs root."""

import os
import shlex
import stat
import subprocess

# Where the test's own folder (packages, scripts, results) shows inside the copy.
SHARE = "/mnt/corvane-test"
# What the system's tools keep about their own work: package manager state and caches, logs, the
# backups and locks the account tools write (a lock the machine's own tools held when the copy was
# looked at is stale inside, and the tools there remove it), the caches the triggers of any package
# renew.
BOOKKEEPING = ("/var/lib/dpkg/", "/var/lib/apt/", "/var/cache/", "/var/log/", "/etc/ld.so.cache",
               "/etc/group-", "/etc/gshadow-", "/etc/passwd-", "/etc/shadow-", "/etc/subgid-", "/etc/subuid-",
               "/etc/group.lock", "/etc/gshadow.lock", "/etc/passwd.lock", "/etc/shadow.lock",
               "/etc/subgid.lock", "/etc/subuid.lock",
               "/usr/share/applications/mimeinfo.cache", "/usr/share/icons/hicolor/icon-theme.cache",
               "/var/lib/systemd/deb-systemd-helper-enabled/", "/var/lib/systemd/deb-systemd-user-helper-enabled/",
               SHARE)


class IsolatedRoot:
    def __init__(self, base):
        self.base = base
        self.upper = os.path.join(base, "upper")
        self.work = os.path.join(base, "work")
        self.merged = os.path.join(base, "merged")
        self.share = os.path.join(base, "share")
        for folder in (self.upper, self.work, self.merged, self.share):
            os.makedirs(folder, exist_ok=True)
        os.chmod(self.share, 0o755)

    def shared(self, name):
        """The host's path of `name` in the shared folder, which shows as SHARE/name inside."""
        return os.path.join(self.share, name)

    def run(self, script, timeout=600, network=False):
        """Runs the shell script as root inside; returns the completed process (text output). With
        `network`, in a network namespace of its own with loopback up (fixed ports of its own)."""
        merged = shlex.quote(self.merged)
        outer = [
            "set -e",
            "ip link set lo up" if network else ":",
            "mount --make-rprivate /",
            "mount -t overlay corvane-root -o lowerdir=/,upperdir=%s,workdir=%s %s"
            % (shlex.quote(self.upper), shlex.quote(self.work), merged),
            "mount -t proc proc %s/proc" % merged,
            "mount --rbind /dev %s/dev" % merged,
            "mount -t tmpfs corvane-run %s/run" % merged,
            "mount -t tmpfs corvane-tmp %s/tmp" % merged,
            "mkdir -p %s%s" % (merged, SHARE),
            "mount --bind %s %s%s" % (shlex.quote(self.share), merged, SHARE),
            "exec chroot %s /bin/sh -c %s" % (merged, shlex.quote(script)),
        ]
        env = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "HOME": "/root", "LANG": "C.UTF-8",
               "DEBIAN_FRONTEND": "noninteractive"}
        namespaces = ["--mount", "--pid"] + (["--net"] if network else [])
        return subprocess.run(["unshare", *namespaces, "--fork", "--kill-child", "sh", "-c", "\n".join(outer)],
                              env=env, capture_output=True, text=True, timeout=timeout)

    def snapshot(self):
        """What the copy holds apart from the system beneath it: every path of the upper layer that
        is new, gone (a whiteout) or different from the system's, as {path: description}."""
        changes = {}
        for folder, folders, files in os.walk(self.upper):
            for name in folders + files:
                path = os.path.join(folder, name)
                inside = "/" + os.path.relpath(path, self.upper)
                info = os.lstat(path)
                if stat.S_ISCHR(info.st_mode) and info.st_rdev == 0:
                    changes[inside] = "removed"
                elif not os.path.lexists(inside):
                    changes[inside] = "new"
                elif not _same(path, inside, info):
                    changes[inside] = "changed"
        return changes

    @staticmethod
    def bookkeeping(path):
        return any(path == prefix.rstrip("/") or path.startswith(prefix) for prefix in BOOKKEEPING)


def _same(upper, lower, info):
    other = os.lstat(lower)
    if (stat.S_IFMT(info.st_mode), stat.S_IMODE(info.st_mode), info.st_uid, info.st_gid) != \
            (stat.S_IFMT(other.st_mode), stat.S_IMODE(other.st_mode), other.st_uid, other.st_gid):
        return False
    if stat.S_ISLNK(info.st_mode):
        return os.readlink(upper) == os.readlink(lower)
    if stat.S_ISREG(info.st_mode):
        with open(upper, "rb") as a, open(lower, "rb") as b:
            return a.read() == b.read()
    return True  # a folder copied up: its entries are looked at one by one
