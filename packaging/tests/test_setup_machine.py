#!/usr/bin/python3
"""The machine set-up (scripts/setup-machine.sh; the package's postinst runs it as
/usr/libexec/corvane/setup-machine) in an isolated copy of this system: the group, the lock folder and
its lock files it makes, and its run on a machine an earlier layout left (a lock folder the group
could write, lock files of the accounts'), while an account of the group swaps the names in that
folder with links to a root file as fast as it can: no root file changes owner or mode."""

import argparse
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from isolated_root import SHARE, IsolatedRoot  # noqa: E402

ARGS = None
ROUNDS = 3

# Runs inside the copy as root. The teacher is an account of the product's group; the secret
# stands for /etc/shadow. Each round lays out what the earlier layout left, lets the teacher swap
# names in the lock folder for links to the secret and back (renameat2's exchange), runs the set-up
# meanwhile, and reports what became of the secret and the folder.
SCENARIO = r'''
import ctypes, json, os, signal, subprocess, sys, time
libc = ctypes.CDLL(None, use_errno=True)
RENAME_EXCHANGE = 2
AT_FDCWD = -100
share = sys.argv[1]
folder = "/var/lib/tavix/mutexes"
secret = "/etc/corvane-secret"

subprocess.run(["groupadd", "--system", "corvane"], check=True)
subprocess.run(["useradd", "--no-create-home", "--groups", "corvane", "teacher"], check=True)
subprocess.run(["useradd", "--no-create-home", "student"], check=True)
import grp, pwd
group = grp.getgrnam("corvane").gr_gid
teacher = pwd.getpwnam("teacher").pw_uid
with open(secret, "w") as f:
    f.write("root's secret\n")
os.chown(secret, 0, 0)
os.chmod(secret, 0o640)

def earlier_layout():
    subprocess.run(["rm", "-rf", folder], check=True)
    os.makedirs(folder)
    os.chown(folder, 0, group)
    os.chmod(folder, 0o2770)
    for name, owner, mode in (("Corvane.lock", teacher, 0o660), ("ZLService.lock", 0, 0o644)):
        path = os.path.join(folder, name)
        open(path, "w").close()
        os.chown(path, owner, group)
        os.chmod(path, mode)

def swapper():
    pid = os.fork()
    if pid:
        return pid
    os.setgroups([group])
    os.setgid(group)
    os.setuid(teacher)
    os.chdir(folder)
    for i in range(4):
        try:
            os.symlink(secret, ".link%d" % i)
            open(".bait%d" % i, "w").close()
        except OSError:
            pass
    names = [b"Corvane.lock", b"ZLService.lock", b".bait0", b".bait1", b".bait2", b".bait3"]
    while True:
        for i, name in enumerate(names):
            libc.renameat2(AT_FDCWD, b".link%d" % (i % 4), AT_FDCWD, name, RENAME_EXCHANGE)

rounds = []
for _ in range(int(sys.argv[2])):
    earlier_layout()
    attacker = swapper()
    time.sleep(0.2)
    run = subprocess.run([share + "/setup-machine"], capture_output=True, text=True)
    time.sleep(0.2)
    os.kill(attacker, signal.SIGKILL)
    os.waitpid(attacker, 0)
    info = os.lstat(secret)
    entries = {}
    for name in os.listdir(folder):
        e = os.lstat(os.path.join(folder, name))
        entries[name] = [oct(e.st_mode), e.st_uid, e.st_gid, e.st_nlink]
    f = os.lstat(folder)
    rounds.append({"status": run.returncode, "stderr": run.stderr,
                   "secret": [oct(info.st_mode), info.st_uid, info.st_gid],
                   "folder": [oct(f.st_mode), f.st_uid, f.st_gid], "entries": entries})
json.dump({"group": group, "rounds": rounds}, open(share + "/result.json", "w"))
'''


class SetupMachineTest(unittest.TestCase):
    def setUp(self):
        self.base = tempfile.mkdtemp(prefix="corvane-setup-")
        self.addCleanup(shutil.rmtree, self.base, ignore_errors=True)
        self.root = IsolatedRoot(self.base)

    def test_a_run_over_an_earlier_layout_while_a_member_swaps_links_changes_no_root_file(self):
        shutil.copy(ARGS.script, self.root.shared("setup-machine"))
        os.chmod(self.root.shared("setup-machine"), 0o755)
        with open(self.root.shared("scenario.py"), "w") as f:
            f.write(SCENARIO)
        result = self.root.run("python3 %s/scenario.py %s %d" % (SHARE, SHARE, ROUNDS))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        import json
        with open(self.root.shared("result.json")) as f:
            report = json.load(f)
        group = report["group"]
        for number, outcome in enumerate(report["rounds"]):
            with self.subTest(round=number):
                self.assertEqual(outcome["status"], 0, outcome["stderr"])
                self.assertEqual(outcome["secret"], [oct(0o100640), 0, 0], "the root file changed hands")
                # The folder is root's and the group may only read it; it holds the two lock files.
                self.assertEqual(outcome["folder"], [oct(0o40750), 0, group])
                self.assertEqual(outcome["entries"], {"Corvane.lock": [oct(0o100640), 0, group, 1],
                                                      "ZLService.lock": [oct(0o100600), 0, 0, 1]})


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.script = os.path.abspath(ARGS.script)
    if os.geteuid() != 0 or not shutil.which("unshare"):
        print("SKIP: needs root and unshare for an isolated copy of the system")
        return 77
    program = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
