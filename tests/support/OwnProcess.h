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

// For cases that look among all processes for a name the product fixes (programs it watches for):
// the machine's process list holds those of other tests and of the user too, and a PID namespace
// shows its processes to the machine's, not the other way round. As root, outside such a namespace,
// CORVANE_CASE_IN_OWN_PID_NAMESPACE runs the case again (this program with only that case selected)
// as the first process of a PID namespace with a /proc of its own, where it meets only the
// processes it starts, passes its output on and ends the case here: passed when it passed there.
// Without root the case runs here. Called first in the case.

// True as root outside a PID namespace of the case's own.
bool CanRunInOwnPidNamespace();
// Runs the current case in a PID namespace of its own; a fatal failure here when it fails there.
void RunCaseInOwnPidNamespace();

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

#define CORVANE_CASE_IN_OWN_PID_NAMESPACE()                \
  do {                                                     \
    if (::corvane::test::CanRunInOwnPidNamespace()) {      \
      ::corvane::test::RunCaseInOwnPidNamespace();         \
      return;                                              \
    }                                                      \
  } while (0)
