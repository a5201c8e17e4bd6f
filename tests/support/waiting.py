"""The bounded wait of the test scripts."""

import time


def wait_until(predicate, timeout, step=0.05):
    """The first true value of `predicate`, asked every `step` seconds; after `timeout` seconds, its
    last value."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return predicate()
