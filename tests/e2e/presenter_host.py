"""PresenterHost driven from a test: started in the PC's namespace with a private home, its
standard output read on a thread, one command at a time answered "OK <command>"; and the run of a
presenter test module's cases from the phone's side against it."""

import argparse
import os
import queue
import shutil
import threading
import time

import e2e_host
import netns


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


def run_tests_from_phone_side(net, program, home, args, keep):
    """Starts PresenterHost on the display that DISPLAY names and runs the test cases from the phone's
    side; `keep` is handed the host first (the cases reach it through their module). The exit status."""
    os.environ["QT_QPA_PLATFORM"] = "xcb"
    # Qt's X11 keyboard set-up hands strndup names that are not NUL-terminated, which the sanitizer's
    # strict string checks take for overreads.
    os.environ["ASAN_OPTIONS"] = os.environ.get("ASAN_OPTIONS", "") + ":strict_string_checks=0"
    os.environ["CORVANE_MAGNIFIER_RECORD"] = os.path.join(home, "magnifier.log")
    host = PresenterHost(net, program, home)
    try:
        keep(host)
        if not host.ready(60):
            print(host.log_tail())
            print("PresenterHost did not start")
            return 1
        return e2e_host.run_tests_from_phone_side(net, args, host.log_path)
    finally:
        host.stop()


def prepare(tools, home_prefix):
    """A presenter test module's start: its --host argument and the rest of its command line, and a
    private home holding a ten-slide deck; None, after saying so, when one of `tools` is missing."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    args, rest = parser.parse_known_args()
    netns.require_root()
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        print(f"SKIP: {', '.join(missing)} not installed")
        return None
    home = e2e_host.temporary_home(home_prefix)
    with open(os.path.join(home, "lesson.pptx"), "wb") as deck:
        deck.write(b"ten slides")
    return args.host, rest, home
