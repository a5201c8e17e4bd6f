"""What the elevated service's end-to-end tests share: the styled JSON of a reply code, a bounded
wait, and running a script's cases in a network and PID namespace of their own."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))

import waiting  # noqa: E402

INSIDE = "CORVANE_SERVICE_TEST_NAMESPACE"


def styled(code):
    return "{\n   \"code\" : %d\n}\n" % code


def wait_until(predicate, timeout=20.0, step=0.05):
    return waiting.wait_until(predicate, timeout, step)


def run_in_own_namespaces(script, rest):
    """Runs the script's unittest cases (with the unittest arguments `rest`) again inside a network
    and PID namespace of their own, with loopback up, so that port 7989 and the process list are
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
