"""What every end-to-end test does around its PC-side host program: a private home for it, the
tests run from the phone's side of the namespace pair, the host's log on failure, an orderly stop, its output lines."""

import os
import queue
import subprocess
import sys
import tempfile
import threading
import time
import unittest


# The folders of a Chinese desktop: ASCII paths are the easy case, so the hosts' homes and documents
# folders carry such names.
HOME_NAME = "用户"  # "users"
DOCUMENTS_NAME = "文档"  # "documents": the receive folder lies in it


def temporary_home(prefix):
    """A new folder for a host's home, its name not ASCII; the caller removes it."""
    return tempfile.mkdtemp(prefix=f"{prefix}{HOME_NAME}-")


def private_environment(home):
    """The environment of a host whose home, configuration, documents, runtime folder, temporary
    folder and machine root all lie below `home`."""
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DOCUMENTS_DIR=os.path.join(home, DOCUMENTS_NAME),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_RUNTIME_DIR=os.path.join(home, "run"),
               TMPDIR=os.path.join(home, "tmp"), CORVANE_SYSTEM_ROOT=os.path.join(home, "system"))
    for key in ("XDG_RUNTIME_DIR", "TMPDIR"):
        os.makedirs(env[key], mode=0o700, exist_ok=True)
    return env


def start_host(net, program, home, args=()):
    """Starts the host program (with `args`) in the PC's namespace with a private environment below
    `home`; its standard error goes to the returned log file, its standard output is a text pipe."""
    log_path = os.path.join(home, "host.log")
    with open(log_path, "w") as log:
        process = subprocess.Popen(net.pc_command([program, *args]), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=log, text=True, encoding="utf-8", env=private_environment(home))
    return process, log_path


def resident_mb(pid):
    """The resident memory of process `pid`, in MB."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    raise AssertionError(f"no VmRSS for {pid}")


def run_tests_from_phone_side(net, argv, host_log):
    """Moves this process to the phone's namespace and runs the test cases; 0 when all passed.
    On failure the tail of the host's log is printed."""
    net.enter_phone_side()
    program = unittest.main(argv=[sys.argv[0], *argv], exit=False, verbosity=2)
    ok = program.result.wasSuccessful()
    if not ok:
        print("---- host log (tail) ----")
        with open(host_log, errors="replace") as log:
            print(log.read()[-8000:])
    return 0 if ok else 1


def stop_host(process):
    """Closes the host's input, which ends it, and waits; a host that hangs is killed."""
    if process.poll() is None:
        process.stdin.close()
        try:
            process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class HostLines:
    """The lines a host program writes to its output, read by a thread of their own."""

    def __init__(self):
        self._lines = queue.Queue()

    def follow(self, stream):
        def read():
            for line in stream:
                self._lines.put(line.strip())
        threading.Thread(target=read, daemon=True).start()

    def wait(self, prefix, timeout):
        """The next line that starts with `prefix` (lines before it are passed over), or None."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                line = self._lines.get(timeout=max(0.01, deadline - time.monotonic()))
            except queue.Empty:
                break
            if line.startswith(prefix):
                return line
        return None
