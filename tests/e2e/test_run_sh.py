#!/usr/bin/python3
"""End-to-end: the README's first command. run.sh builds the release build (in the folder the test
names) and starts the main program, which then accepts a phone's connection on its command port
and, ended, has logged no error: what a build tree lacks by design is said as information.
Everything runs in network, PID and mount namespaces of the test's own, with a private /tmp (for
run.sh's virtual display) and a fresh home and machine root, so nothing of the machine is shared.
The build runs at the lowest priority: beside the other tests it takes the time they leave idle.
Needs root to start the program; without root it builds run.sh's release build only (a failed
configuration or build still fails) and then reports the start as skipped (exit 77)."""

import argparse
import glob
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))

from private_tmp import enter_private_tmp  # noqa: E402
import waiting  # noqa: E402

SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
INSIDE = "CORVANE_RUN_SH_INSIDE"
COMMAND_PORT = 7991
# A cold release build on two busy cores, at the lowest priority, and the program's start.
BUILD_AND_START_SECONDS = 2700


def accepts(port):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.settimeout(2)
        try:
            probe.connect(("127.0.0.1", port))
            return True
        except OSError:
            return False


def log_tail(path, size=6000):
    with open(path, errors="replace") as log:
        return log.read()[-size:]


def error_lines(paths):
    """The ERROR lines in the files at `paths`, each once."""
    lines = []
    for path in paths:
        with open(path, errors="replace") as text:
            lines += [line.rstrip("\n") for line in text if re.match(r"E\d{8} ", line)]
    return sorted(set(lines))


def run_inside(build_dir):
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    # run.sh's virtual display keeps its socket in /tmp; the clone and the build stay in sight.
    enter_private_tmp(keep=[SOURCE, os.path.dirname(os.path.abspath(build_dir))])
    root = tempfile.mkdtemp(prefix="corvane-run-sh-")
    home = os.path.join(root, "家")
    env = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")}
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_RUNTIME_DIR=os.path.join(root, "run"), CORVANE_SYSTEM_ROOT=os.path.join(root, "machine"),
               CORVANE_RELEASE_DIR=os.path.abspath(build_dir))
    for folder in (env["XDG_CONFIG_HOME"], env["XDG_RUNTIME_DIR"], env["CORVANE_SYSTEM_ROOT"]):
        os.makedirs(folder, mode=0o700)
    log = os.path.join(os.path.abspath(build_dir) + ".log")
    os.makedirs(os.path.dirname(log), exist_ok=True)
    with open(log, "w") as output:
        process = subprocess.Popen(["nice", "-n", "19", os.path.join(SOURCE, "run.sh")], cwd=SOURCE, env=env,
                                   stdout=output, stderr=subprocess.STDOUT, start_new_session=True)
    try:
        up = waiting.wait_until(lambda: process.poll() is not None or accepts(COMMAND_PORT),
                                BUILD_AND_START_SECONDS, 0.5)
        if not up or process.poll() is not None:
            print(f"run.sh ended with exit code {process.poll()} before the program took a connection"
                  if up else "run.sh did not start the program in time")
            print(log_tail(log))
            return 1
        print(f"the program started by run.sh accepts connections on {COMMAND_PORT}")
        # run.sh stops its virtual display when the program ends.
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            print("run.sh did not end within 60 s of SIGTERM")
            print(log_tail(log))
            return 1
        errors = error_lines([log] + glob.glob(os.path.join(env["XDG_CONFIG_HOME"], "Tavix", "*", "logs", "*.info.log")))
        if errors:
            # What a build tree lacks by design (an installation, its update service) is no fault.
            print("a start and end from run.sh logged errors a newcomer takes for faults:")
            print("\n".join(errors))
            return 1
        return 0
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True, help="the release build's folder")
    args = parser.parse_args()
    if os.geteuid() != 0:
        built = subprocess.run(["nice", "-n", "19", os.path.join(SOURCE, "scripts", "build-release.sh"),
                                args.build_dir]).returncode
        if built != 0:
            print(f"run.sh's release build failed (exit code {built})")
            return 1
        print("skipped: the release build is made; starting the program in namespaces needs root")
        return 77
    if os.environ.get(INSIDE) != "1":
        env = dict(os.environ, **{INSIDE: "1"})
        return subprocess.run(["unshare", "--net", "--pid", "--fork", "--mount-proc", "--propagation", "private",
                               sys.executable, os.path.abspath(__file__), *sys.argv[1:]], env=env).returncode
    return run_inside(args.build_dir)


if __name__ == "__main__":
    sys.exit(main())
