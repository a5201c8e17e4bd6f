"""The elevated service installed for a program test: its info log, the program under test from the
command line, and the service in a program folder of its own with its simulations and texts."""

import argparse
import glob
import os
import platform
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from service_test_support import run_in_own_namespaces, wait_until  # noqa: E402


def service_log(env):
    """The service's info log so far, for the configuration folder of `env`."""
    text = ""
    for path in sorted(glob.glob(os.path.join(env["XDG_CONFIG_HOME"], "Tavix", "CorvaneService", "logs",
                                              "*.info.log"))):
        with open(path, encoding="utf-8", errors="replace") as f:
            text += f.read()
    return text


def service_from_arguments():
    """The absolute path of the program under test (--service) and the arguments left for unittest."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--service", required=True)
    args, rest = parser.parse_known_args()
    return os.path.abspath(args.service), rest


# The program under test, once run_service_script has read it.
SERVICE = None


def run_service_script(script):
    """Reads the program under test into SERVICE and runs the script's cases in namespaces of
    their own (run_in_own_namespaces)."""
    global SERVICE
    SERVICE, rest = service_from_arguments()
    return run_in_own_namespaces(script, rest)


class Installation:
    """The service in a program folder of its own, its simulations, its texts and its user's folders;
    the stand-in device tool (`devtool`) beside it when one is given."""

    def __init__(self, root, service, devtool=None):
        self.root = root
        self.bin = os.path.join(root, "bin")
        self.softap = os.path.join(root, "softap")
        self.devtool = os.path.join(root, "devtool")
        arch = "amd64" if platform.machine() in ("x86_64", "ia64") else "x86"
        for folder in (os.path.join(self.bin, "corvane"), os.path.join(self.bin, "tool", arch),
                       os.path.join(self.bin, "lang"), self.softap, self.devtool):
            os.makedirs(folder)
        self.program = os.path.join(self.bin, "CorvaneService")
        shutil.copy2(service, self.program)
        self.tool = os.path.join(self.bin, "tool", arch, "devtool")
        if devtool is not None:
            os.symlink(devtool, self.tool)
        # The texts of the update offer; without them start-up would ask the user about a missing file.
        with open(os.path.join(self.bin, "lang", "lang_EN.ini"), "w") as f:
            f.write("[General]\ncorvane_update_title=Corvane update\n"
                    "corvane_update_confirm=A new version of Corvane is ready. Install it now?\n")
        with open(os.path.join(self.bin, "corvane", "config.ini"), "w") as f:
            f.write("[GENERAL]\nSoftApBackend=Simulation\nSoftApSimulation=%s\nDeviceTable=%s\n"
                    % (self.softap, os.path.join(self.devtool, "table")))
        self.env = dict(os.environ, HOME=os.path.join(root, "home"), XDG_CONFIG_HOME=os.path.join(root, "config"),
                        XDG_RUNTIME_DIR=os.path.join(root, "run"), CORVANE_SYSTEM_ROOT=os.path.join(root, "system"),
                        TMPDIR=os.path.join(root, "tmp"), ASAN_OPTIONS="detect_leaks=0",
                        CORVANE_FAKE_DEVTOOL=self.devtool)
        for key in ("HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "CORVANE_SYSTEM_ROOT", "TMPDIR"):
            os.makedirs(self.env[key], mode=0o700, exist_ok=True)
        service_config = os.path.join(self.env["XDG_CONFIG_HOME"], "Tavix", "CorvaneService")
        os.makedirs(service_config)
        with open(os.path.join(service_config, "config.ini"), "w") as f:
            f.write("[GENERAL]\nLang=lang_EN\n")
        self.process = None

    def configure(self, line):
        """Adds a line to the global configuration; the service reads it when it starts."""
        with open(os.path.join(self.bin, "corvane", "config.ini"), "a") as f:
            f.write(line + "\n")

    def start(self):
        self.process = subprocess.Popen([self.program], env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def script(self, **results):
        with open(os.path.join(self.softap, "results"), "w") as f:
            f.write("".join("%s=%d\n" % item for item in results.items()))

    def calls(self, folder=None):
        try:
            with open(os.path.join(folder or self.softap, "calls")) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def trigger_stop(self):
        """The simulated hotspot goes down by itself; True once the library took the trigger."""
        path = os.path.join(self.softap, "stop")
        open(path, "w").close()
        return wait_until(lambda: not os.path.exists(path), timeout=10)

    def table(self, text):
        with open(os.path.join(self.devtool, "table"), "w") as f:
            f.write(text)

    def log(self):
        return service_log(self.env)
