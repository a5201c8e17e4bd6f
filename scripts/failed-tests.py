#!/usr/bin/env python3
"""Prints, after a failed ctest run, the telling lines of each failed test's output in a few lines each,
so that the end of a CI log says why tests failed and not only which."""

import os
import re
import sys

TELLING = re.compile(r"^(FAIL|ERROR):|Error|error:|Assertion|assert|Expected|Which is|Value of|Actual|"
                     r"Traceback|Timeout|timed out|not ready|Sanitizer|SUMMARY|Failure|\bexit code\b")
PER_TEST = 8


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


def main():
    path = os.path.join(sys.argv[1] if len(sys.argv) > 1 else "build", "Testing", "Temporary", "LastTest.log")
    if not os.path.exists(path):
        return 0
    with open(path, errors="replace") as log:
        failed = [(name, output) for name, passed, output in sections(log) if not passed]
    for name, output in failed[:6]:
        telling = [line[:300] for line in output if TELLING.search(line)] or output
        print(f"== {name}: {len(output)} lines of output, the telling ones last:")
        for line in telling[-PER_TEST:]:
            print("   " + line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
