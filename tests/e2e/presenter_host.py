"""PresenterHost driven from a test: started in the PC's namespace with a private home, its
standard output read on a thread, one command at a time answered "OK <command>"."""

import os
import queue
import threading
import time

import e2e_host


class PresenterHost:
    def __init__(self, net, program, home, args=()):
        self.home = home
        self.process, self.log_path = e2e_host.start_host(net, program, home, args)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))

    def line(self, prefix, timeout=30):
        """The next output line that starts with `prefix`, or None after `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                return None
            if line.startswith(prefix):
                return line

    def ready(self, timeout=60):
        return self.line("READY", timeout) is not None

    def command(self, text, timeout=30):
        """Sends one command line and waits for its answer; True when it was "OK"."""
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            line = self.line("", deadline - time.monotonic())
            if line in ("OK " + text, "ERR " + text):
                return line.startswith("OK ")
        return False

    def stop(self):
        e2e_host.stop_host(self.process)

    def log_tail(self, size=8000):
        with open(self.log_path, errors="replace") as log:
            return log.read()[-size:]
