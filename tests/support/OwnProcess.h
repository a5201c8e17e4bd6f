#pragma once

namespace corvane::test {

// For cases built on the program's process-wide singletons, which are made once and live until the
// process ends (a started MCU link, a known update, the application object, a worker thread that
// stays in the network namespace it was made in). When this test program runs more than the current
// case, CORVANE_CASE_IN_OWN_PROCESS runs the case again in a process of its own (this program with
// only that case selected), passes its output on, and ends the case here: skipped when it passed
// there, failed when it failed. In the process that runs the case alone it does nothing. Called first
// in SetUp (or the case), before anything is made.

// True when this program runs more than the current case.
bool RunsMoreThanThisCase();
// Runs the current case in a process of its own; a fatal failure here when it fails there.
void RunCaseInOwnProcess();

}  // namespace corvane::test

#define CORVANE_CASE_IN_OWN_PROCESS()                                          \
  do {                                                                         \
    if (::corvane::test::RunsMoreThanThisCase()) {                             \
      ::corvane::test::RunCaseInOwnProcess();                                  \
      if (!::testing::Test::HasFatalFailure()) {                               \
        GTEST_SKIP() << "run in a process of its own: it passed there, above"; \
      }                                                                        \
      return;                                                                  \
    }                                                                          \
  } while (0)
