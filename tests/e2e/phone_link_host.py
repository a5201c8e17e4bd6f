"""The PhoneLinkHost program inside the PC's namespace, with a private home and its own Xvfb."""

import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import e2e_host  # noqa: E402
import xvfb_server  # noqa: E402


class Xvfb:
    """A private X server on a display number of its own (tests/support/xvfb_server.py)."""

    def __init__(self, size="1280x800"):
        self.size = size
        self.process = None
        self.display = None

    def start(self):
        if not os.access(xvfb_server.XVFB, os.X_OK):
            raise RuntimeError("Xvfb is not installed")
        self.process, self.display = xvfb_server.start_xvfb(self.size)
        return self

    def stop(self):
        if self.process is not None:
            xvfb_server.stop(self.process)


class Host:
    """PhoneLinkHost in the PC's namespace; its log is kept in a file."""

    def __init__(self, net, path, display):
        self.net = net
        self.path = path
        self.display = display
        self.process = None
        self.log_path = None
        self.home = e2e_host.temporary_home("phonelinkhost-home-")

    def environment(self):
        env = dict(os.environ)
        for name, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                          ("XDG_RUNTIME_DIR", "runtime"), ("TMPDIR", "tmp"), ("CORVANE_SYSTEM_ROOT", "system")):
            folder = os.path.join(self.home, sub)
            os.makedirs(folder, mode=0o700, exist_ok=True)
            env[name] = folder
        env["DISPLAY"] = self.display
        return env

    def spawn(self, args=(), descriptor_limit=None):
        """Starts a host process, with at most `descriptor_limit` open descriptors when given;
        returns (process, log path)."""
        log = tempfile.NamedTemporaryFile(prefix="phonelinkhost-", suffix=".log", delete=False)

        def limit_descriptors():
            resource.setrlimit(resource.RLIMIT_NOFILE, (descriptor_limit, descriptor_limit))

        process = subprocess.Popen(self.net.pc_command([self.path, *args]), stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=log, text=True, env=self.environment(),
                                   preexec_fn=limit_descriptors if descriptor_limit else None)
        return process, log.name

    def start(self, args=(), timeout=60, descriptor_limit=None):
        self.process, self.log_path = self.spawn(args, descriptor_limit)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            line = self.process.stdout.readline()
            if line.strip() == "READY":
                return True
            if not line and self.process.poll() is not None:
                return False
        return False

    def log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def alive(self):
        return self.process is not None and self.process.poll() is None

    def stop(self):
        if self.process is None:
            return
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()
        os.unlink(self.log_path)
        self.process = None

    def cleanup(self):
        self.stop()
        shutil.rmtree(self.home, ignore_errors=True)
