#!/usr/bin/python3
"""Prints, after a ctest run, the telling lines of each failed test's output in a few lines each, so
that the end of a CI log says why tests failed and not only which; also of each test that failed and
then passed when ctest ran it again, so that an intermittent fault is seen."""

import os
import re
import sys

TELLING = re.compile(r"^(FAIL|ERROR):|^\[  FAILED  \]|Error|error:|Assertion|assert|Expected|Which is|Value of|"
                     r"Actual|Traceback|Timeout|timed out|not ready|Sanitizer|SUMMARY|Failure|\bexit code\b")
PER_TEST = 8
# What the programs an end-to-end test starts said of their end: their exit status and their glog
# errors.
PROGRAM = re.compile(r"\bexit status\b|^[EF]\d{8} \d\d:\d\d:\d\d")
PER_PROGRAM = 6
# The stack of a program's exit with a failure status (tests/support/ExitTrace.cpp) or of its crash
# (the crash report's signal, address, thread and backtrace): its first lines.
EXIT_TRACE = re.compile(r"^exit\(-?\d+\) called from:|^Signal: SIG")
EXIT_FRAMES = 14


def sections(log):
    """(name, passed, output lines) of each test in ctest's LastTest.log."""
    name, output, inside = None, [], False
    for line in log:
        line = line.rstrip("\n")
        start = re.match(r'^"(.+)" start time:', line)
        if start:
            name, output, inside = start.group(1), [], False
        elif line == "Output:":
            inside = True
        elif line.startswith("<end of output>"):
            inside = False
        elif inside and not line.startswith("-" * 20):
            output.append(line)
        elif name and line in ("Test Passed.", "Test Failed.") or line.startswith("Test Failed"):
            yield name, line == "Test Passed.", output
            name = None


def print_telling(header, output):
    telling = [i for i, line in enumerate(output) if TELLING.search(line)] or list(range(len(output)))
    program = [i for i, line in enumerate(output) if PROGRAM.search(line)]
    traces = [j for i, line in enumerate(output) if EXIT_TRACE.search(line)
              for j in range(i, min(i + 1 + EXIT_FRAMES, len(output)))]
    print(f"== {header}: {len(output)} lines of output, the telling ones last:")
    for i in sorted(set(telling[-PER_TEST:] + program[-PER_PROGRAM:] + traces[:2 * (1 + EXIT_FRAMES)])):
        print("   " + output[i][:300])


def main():
    path = os.path.join(sys.argv[1] if len(sys.argv) > 1 else "build", "Testing", "Temporary", "LastTest.log")
    if not os.path.exists(path):
        return 0
    # A failed test is run once more: its last run decides, and an earlier failure is still shown.
    last, first_failure = {}, {}
    with open(path, errors="replace") as log:
        for name, passed, output in sections(log):
            last[name] = (passed, output)
            if not passed:
                first_failure.setdefault(name, output)
    failed = [(name, output) for name, (passed, output) in last.items() if not passed]
    again = [(name, first_failure[name]) for name, (passed, _) in last.items() if passed and name in first_failure]
    for name, output in again[:6]:
        print_telling(f"{name} failed, then passed when run again", output)
    for name, output in failed[:6]:
        print_telling(name, output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
