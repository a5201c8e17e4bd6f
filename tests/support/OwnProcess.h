#pragma once

namespace corvane::test {

// For cases built on the program's process-wide singletons, which are made once and live until the
// process ends (a started MCU link, a known update, a worker thread that stays in the network
// namespace it was made in): when this test program runs more than the current case, the case runs
// again in a process of its own (this program with only that case selected), with its output passed
// on and a failure recorded here when it fails. Returns true then, and the caller skips the case in
// this process; false in the process that runs the case itself. Called first in SetUp, before the
// case makes anything.
bool RunCaseInOwnProcess();

}  // namespace corvane::test

// Ends the calling SetUp (or case) when RunCaseInOwnProcess ran the case elsewhere.
#define CORVANE_CASE_IN_OWN_PROCESS()                                      \
  do {                                                                     \
    if (::corvane::test::RunCaseInOwnProcess()) {                          \
      GTEST_SKIP() << "run in a process of its own: its outcome is above"; \
    }                                                                      \
  } while (0)
