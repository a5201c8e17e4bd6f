"""Runs a test script's cases in a network and PID namespace of their own, for programs with fixed
ports and process names."""

import os
import subprocess
import sys
import unittest

INSIDE = "CORVANE_TEST_OWN_NAMESPACES"


def run_in_own_namespaces(script, rest):
    """Runs the script's unittest cases (with the unittest arguments `rest`) again inside a network
    and PID namespace of their own, with loopback up, so that the loopback ports and the process list are
    theirs alone. Returns the exit code; 77 (skipped) when not root."""
    if os.geteuid() != 0:
        print("SKIP: needs root for a network and PID namespace of its own")
        return 77
    if os.environ.get(INSIDE) != "1":
        env = dict(os.environ, **{INSIDE: "1"})
        return subprocess.run(["unshare", "--net", "--pid", "--fork", "--mount-proc", sys.executable,
                               os.path.abspath(script), *sys.argv[1:]], env=env).returncode
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    program = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1
