#!/usr/bin/python3
"""The case runner ends what a crashed case left running: the shard's output closes as the shard
ends, so that ctest does not wait on a pipe a leftover process still holds. Runs the program given
(CaseLeftRunning.cpp) as ctest runs a shard, its output on a pipe."""
import os
import subprocess
import sys

CASE = "CaseLeftRunning.CrashesWithAProcessOfItsOwnStillRunning"


def main():
    env = dict(os.environ, CORVANE_CASE_SHARD="0/1", CORVANE_CASE_SECONDS="60")
    shard = subprocess.Popen([sys.argv[1]], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
    try:
        # The shard ends within a second; its output closes with it, or when the leftover process ends.
        output, _ = shard.communicate(timeout=90)
    except subprocess.TimeoutExpired:
        shard.kill()
        print("the shard's output stayed open after the case crashed: what the case started still holds it")
        return 1
    text = output.decode(errors="replace")
    expected = f"[  FAILED  ] {CASE} in its own process: ended by signal 6"
    if shard.returncode != 1 or expected not in text:
        print(f"the crash was not reported as a failed case (exit code {shard.returncode}):\n{text}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
