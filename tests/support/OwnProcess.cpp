#include "tests/support/OwnProcess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/Waiting.h"

extern char** environ;

namespace corvane::test {
namespace {

// Longer than any case's own bound; a case still running then is taken for hung.
constexpr std::chrono::minutes kCaseBound{5};
constexpr char kUnshare[] = "/usr/bin/unshare";

std::string ThisProgram() {
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  path.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return path;
}

// Runs this program with only the current case selected, after `prefix` (a program and its
// arguments that run the rest); a fatal failure when it fails there.
void RunCase(std::vector<std::string> prefix, const char* where) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(test->test_suite_name()) + "." + test->name();
  const std::string program = ThisProgram();
  prefix.insert(prefix.end(), {program, "--gtest_filter=" + name});
  std::vector<char*> argv;
  for (std::string& argument : prefix) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::cout.flush();
  std::fflush(stdout);
  pid_t pid = 0;
  if (program.empty() || ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    FAIL() << "cannot run " << name << " in " << where;
  }
  int status = 0;
  pid_t reaped = 0;
  const bool ended = PollUntil(
      [&] {
        reaped = ::waitpid(pid, &status, WNOHANG);
        return reaped != 0 && !(reaped < 0 && errno == EINTR);
      },
      kCaseBound, std::chrono::milliseconds(20));
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    FAIL() << name << " did not end within " << kCaseBound.count() << " minutes in " << where;
  }
  if (reaped != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    FAIL() << name << " failed in " << where << " (output above)";
  }
}

}  // namespace

bool RunsMoreThanThisCase() {
  const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
  return unit->current_test_info() != nullptr && unit->test_to_run_count() > 1;
}

void RunCaseInOwnProcess() { RunCase({}, "its own process"); }

bool CanRunInOwnPidNamespace() { return ::getpid() != 1 && ::geteuid() == 0 && ::access(kUnshare, X_OK) == 0; }

void RunCaseInOwnPidNamespace() {
  RunCase({kUnshare, "--pid", "--fork", "--mount-proc", "--kill-child"}, "its own PID namespace");
}

}  // namespace corvane::test
