// A test program for the case runner (CaseProcesses): its one case starts a process that holds the
// shard's output, as a case's X server does, and crashes before it could stop it.
// test_case_processes.py runs it as ctest runs a shard.
#include <gtest/gtest.h>
#include <spawn.h>

#include <cstdlib>

extern "C" char** environ;

TEST(CaseLeftRunning, CrashesWithAProcessOfItsOwnStillRunning) {
  char program[] = "/bin/sleep";
  char seconds[] = "120";
  char* argv[] = {program, seconds, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);
  std::abort();
}
