#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/process/Process.h"
#include "tests/support/DescriptorExhaustion.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessEnded.h"
#include "tests/support/Waiting.h"

using platform::Process;

TEST(ProcessTest, ExecutableNamesCompareWithoutCaseOrExe) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Corvane", "Corvane.exe", true},  {"corvane.EXE", "CORVANE", true}, {"Corvane", "CorvaneService", false},
      {"Corvane.exe", "Corvane.ex", false}, {"", "", false},               {".exe", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Process::SameExecutableName(c.a, c.b), c.same) << c.a << " / " << c.b;
  }
}

TEST(ProcessTest, ListFindsAStartedChildByName) {
  pid_t pid = 0;
  ASSERT_TRUE(Process::Start("/bin/sleep", {"30"}, pid));
  const auto list = Process::List();
  const bool found = std::any_of(list.begin(), list.end(), [pid](const platform::ProcessEntry& e) {
    return e.pid == static_cast<uint32_t>(pid) && e.exeName == "sleep";
  });
  EXPECT_TRUE(found);
  EXPECT_TRUE(Process::Kill(static_cast<uint32_t>(pid), SIGKILL));
  int code = 0;
  EXPECT_EQ(Process::Wait(pid, 5000, code), Process::WaitResult::kExited);
  EXPECT_EQ(code, 128 + SIGKILL);
}

TEST(ProcessTest, TryListSaysWhenItCouldNotLook) {
  // A child that has ended but is not waited for yet has no executable link: its name comes from
  // its files, which take descriptors of their own.
  pid_t child = 0;
  ASSERT_TRUE(Process::Start("/bin/true", {}, child));
  siginfo_t ended{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT), 0);
  std::vector<platform::ProcessEntry> list;
  // None left: /proc itself cannot be opened. One left: /proc opens, the child's files do not.
  for (const std::size_t left : {0, 1}) {
    bool complete = true;
    {
      corvane::test::DescriptorExhaustion exhausted(256, left);
      complete = Process::TryList(list);
    }
    // Checked with the descriptors given back: a failed check's message needs some of its own.
    EXPECT_FALSE(complete) << "a list read with " << left << " descriptors left is no answer";
  }
  EXPECT_TRUE(Process::TryList(list));
  const bool named = std::any_of(list.begin(), list.end(), [child](const platform::ProcessEntry& e) {
    return e.pid == static_cast<uint32_t>(child) && e.exeName == "true";
  });
  EXPECT_TRUE(named) << "the ended child is listed under the name its files give";
  int code = 0;
  EXPECT_EQ(Process::Wait(child, 5000, code), Process::WaitResult::kExited);
}

TEST(ProcessTest, StartRunsAnArgumentVectorWithoutAShell) {
  struct Case {
    std::vector<std::string> args;
    int expected;
  } cases[] = {
      {{"-c", "exit 7"}, 7},
      {{"-c", "exit $#", "x", "a b", "$(false); exit 99"}, 2},
  };
  for (const auto& c : cases) {
    pid_t pid = 0;
    ASSERT_TRUE(Process::Start("/bin/sh", c.args, pid));
    int code = -1;
    ASSERT_EQ(Process::Wait(pid, -1, code), Process::WaitResult::kExited);
    EXPECT_EQ(code, c.expected);
  }
}

TEST(ProcessTest, StartRefusesRelativeAndMissingPrograms) {
  pid_t pid = 0;
  EXPECT_FALSE(Process::Start("sh", {"-c", "true"}, pid));
  EXPECT_FALSE(Process::Start("/nonexistent/program", {}, pid));
}

TEST(ProcessTest, StartWithDescriptorsHandsOnTheGivenOnesAndNoOther) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  // Not closed on exec: a program started otherwise would have it.
  const int stray = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(stray, 0);
  // Descriptor 0 is /dev/null, 1 the pipe, 2 the pipe again; `stray` and the pipe's own numbers
  // are not open.
  const std::string check = "[ -p /proc/self/fd/1 ] && [ -p /proc/self/fd/2 ] && [ -c /proc/self/fd/0 ] && " +
                            std::string("[ ! -e /proc/self/fd/") + std::to_string(stray) + " ] && [ ! -e /proc/self/fd/" +
                            std::to_string(ends[1]) + " ] && echo handed";
  pid_t pid = 0;
  ASSERT_TRUE(Process::StartWithDescriptors("/bin/sh", {"-c", check}, {-1, ends[1], ends[1]}, pid));
  ::close(ends[1]);
  int code = -1;
  ASSERT_EQ(Process::Wait(pid, -1, code), Process::WaitResult::kExited);
  char said[16] = {};
  EXPECT_EQ(::read(ends[0], said, sizeof(said) - 1), 7);
  EXPECT_STREQ(said, "handed\n");
  EXPECT_EQ(code, 0);
  ::close(ends[0]);
  ::close(stray);
}

// A forked child, holding a descriptor without close-on-exec, ignoring SIGPIPE and blocking SIGTERM
// as a program's exit sequence may leave them, replaces itself: the program that follows keeps the
// process id and the output, gets no other descriptor, ignores and blocks no signal.
TEST(ProcessTest, ReplaceSelfKeepsTheProcessAndHandsOnNothingElse) {
  const corvane::test::ForkedEnd end = corvane::test::RunForked([](int report) {
    ::dup2(report, STDOUT_FILENO);
    const int stray = ::open("/dev/null", O_RDONLY);
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
    const std::string check = "echo $$; ls /proc/self/fd | tr '\\n' ' '; echo; "
                              "grep -E '^Sig(Blk|Ign):' /proc/self/status; [ -e /proc/self/fd/" +
                              std::to_string(stray) + " ] && echo stray";
    Process::ReplaceSelf("/bin/sh", {"-c", check});
    return 127;
  });
  const std::string& said = end.said;
  ASSERT_TRUE(end.ended);
  EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 1) << said;  // the last test found no stray
  EXPECT_EQ(said.substr(0, said.find('\n')), std::to_string(end.pid));
  // ls's own directory descriptor (3) besides 0, 1 and 2.
  EXPECT_NE(said.find("\n0 1 2 3 \n"), std::string::npos) << said;
  EXPECT_NE(said.find("SigBlk:\t0000000000000000\n"), std::string::npos) << said;
  EXPECT_NE(said.find("SigIgn:\t0000000000000000\n"), std::string::npos) << said;
  EXPECT_EQ(said.find("stray"), std::string::npos) << said;
}

TEST(ProcessTest, ReplaceSelfSaysWhenTheProgramCannotRun) {
  // In a child of its own: the descriptors it closes are the test program's. The report's goes with
  // them, so the child reports on its standard output, which stays.
  const corvane::test::ForkedEnd end = corvane::test::RunForked([](int report) {
    corvane::test::LogCapture log;
    ::dup2(report, STDOUT_FILENO);
    if (Process::ReplaceSelf("/nonexistent/program", {})) {
      return 0;
    }
    for (const std::string& line : log.Lines()) {
      (void)!::write(STDOUT_FILENO, (line + "\n").data(), line.size() + 1);
    }
    return 3;
  });
  EXPECT_TRUE(end.ended && WIFEXITED(end.status) && WEXITSTATUS(end.status) == 3);
  EXPECT_NE(end.said.find("cannot run /nonexistent/program: No such file or directory"), std::string::npos)
      << end.said;
}

TEST(ProcessTest, WaitTimesOutAndLeavesTheChildRunning) {
  pid_t pid = 0;
  ASSERT_TRUE(Process::Start("/bin/sleep", {"30"}, pid));
  int code = 0;
  EXPECT_EQ(Process::Wait(pid, 50, code), Process::WaitResult::kTimedOut);
  EXPECT_TRUE(Process::Kill(static_cast<uint32_t>(pid), SIGTERM));
  EXPECT_EQ(Process::Wait(pid, 5000, code), Process::WaitResult::kExited);
  EXPECT_FALSE(Process::Kill(0, SIGTERM));
}

TEST(ProcessTest, StartSetsTheGivenEnvironmentOverOurs) {
  ::setenv("CORVANE_PROCESS_TEST_KEPT", "ours", 1);
  ::setenv("CORVANE_PROCESS_TEST_REPLACED", "ours", 1);
  struct Case {
    const char* check;
    int expected;
  } cases[] = {
      {R"(test "$CORVANE_PROCESS_TEST_KEPT" = ours)", 0},
      {R"(test "$CORVANE_PROCESS_TEST_REPLACED" = given)", 0},
      {R"(test "$CORVANE_PROCESS_TEST_NEW" = "a=b c")", 0},
      {R"x(test "$(env | grep -c '^CORVANE_PROCESS_TEST_REPLACED=')" = 1)x", 0},
      {R"(test "$CORVANE_PROCESS_TEST_REPLACED" = ours)", 1},
  };
  for (const auto& c : cases) {
    pid_t pid = 0;
    ASSERT_TRUE(Process::Start("/bin/sh", {"-c", c.check},
                               {"CORVANE_PROCESS_TEST_REPLACED=given", "CORVANE_PROCESS_TEST_NEW=a=b c"}, pid));
    int code = -1;
    ASSERT_EQ(Process::Wait(pid, -1, code), Process::WaitResult::kExited);
    EXPECT_EQ(code, c.expected) << c.check;
  }
  ::unsetenv("CORVANE_PROCESS_TEST_KEPT");
  ::unsetenv("CORVANE_PROCESS_TEST_REPLACED");
}

namespace {

TEST(ProcessTest, StartInGroupRunsInItsFolderAndKillGroupEndsWhatItStarted) {
  char pattern[] = "/tmp/corvane-process-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = std::filesystem::path(pattern) / "课件 脚本";
  std::filesystem::create_directory(folder);
  pid_t pid = 0;
  ASSERT_TRUE(Process::StartInGroup("/bin/sh", {"-c", "pwd > here; sleep 60 & echo $! > child; wait"},
                                    folder.string(), pid));
  pid_t child = 0;
  for (int i = 0; i < 500 && child == 0; ++i) {
    std::ifstream in(folder / "child");
    if (!(in >> child)) {
      child = 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ASSERT_GT(child, 0);
  EXPECT_EQ(::getpgid(child), pid);
  std::string here;
  std::getline(std::ifstream(folder / "here"), here);
  EXPECT_EQ(here, folder.string());
  EXPECT_TRUE(Process::KillGroup(pid, SIGKILL));
  int code = 0;
  EXPECT_EQ(Process::Wait(pid, 5000, code), Process::WaitResult::kExited);
  EXPECT_EQ(code, 128 + SIGKILL);
  EXPECT_TRUE(corvane::test::PollUntil([&] { return corvane::test::ProcessEnded(child); }));
  EXPECT_FALSE(Process::KillGroup(0, SIGKILL));
  std::filesystem::remove_all(pattern);
}

}  // namespace

// A daemon keeps nothing of its starter's terminal or output: an installer that reads the output of
// its scripts to the end (apt-get install ... | cat) is not held up by a service they started.
TEST(ProcessTest, ADaemonKeepsNoneOfItsStartersOutputOpen) {
  int output[2];
  int told[2];
  ASSERT_EQ(::pipe(output), 0);
  ASSERT_EQ(::pipe(told), 0);
  const pid_t starter = ::fork();
  ASSERT_GE(starter, 0);
  if (starter == 0) {
    ::dup2(output[1], STDOUT_FILENO);
    ::dup2(output[1], STDERR_FILENO);
    ::close(output[0]);
    ::close(output[1]);
    pid_t daemon = 0;
    const bool started = Process::StartDaemon("/bin/sleep", {"30"}, "/", daemon);
    (void)!::write(told[1], &daemon, sizeof daemon);
    ::_exit(started ? 0 : 1);
  }
  ::close(output[1]);
  ::close(told[1]);
  pid_t daemon = 0;
  ASSERT_EQ(::read(told[0], &daemon, sizeof daemon), static_cast<ssize_t>(sizeof daemon));
  int status = 0;
  ASSERT_EQ(::waitpid(starter, &status, 0), starter);
  EXPECT_EQ(status, 0);
  // The starter has ended: its output ends too, the daemon running on.
  pollfd ready{output[0], POLLIN, 0};
  ASSERT_EQ(::poll(&ready, 1, 5000), 1) << "the daemon holds the starter's output open";
  char byte;
  EXPECT_EQ(::read(output[0], &byte, 1), 0);
  EXPECT_EQ(::kill(daemon, 0), 0);
  EXPECT_EQ(::getsid(daemon), daemon);
  ::kill(daemon, SIGKILL);
  ::close(output[0]);
  ::close(told[0]);
}
