#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/shellexec/ShellExecute.h"
#include "tests/support/TestRoot.h"

namespace {

std::string WriteScript(const std::string& name, const std::string& body) {
  const std::string path = corvane::test::TestRoot() + "/" + name;
  std::ofstream(path) << "#!/bin/sh\n" << body;
  ::chmod(path.c_str(), 0700);
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits (bounded) until the file has content.
std::string WaitForFile(const std::string& path) {
  for (int i = 0; i < 1000; ++i) {
    const std::string text = ReadFile(path);
    if (!text.empty()) {
      return text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::string();
}

class ShellExecuteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = corvane::test::CaseFolder();
    // The program under elevation writes its arguments, then lives a little, as a service does.
    program_ = WriteScript("program", "echo \"$@\" > " + root_ + "/program.args\nsleep 2\n");
  }
  void TearDown() override { platform::SetElevationCommand(platform::kDefaultElevationCommand); }

  std::string root_;
  std::string program_;
};

TEST_F(ShellExecuteTest, RunasGoesThroughTheElevationCommandWithTheArgumentVector) {
  platform::SetElevationCommand(WriteScript("elevate", "echo \"$@\" > " + root_ + "/elevate.args\nexec \"$@\"\n"));
  EXPECT_TRUE(platform::ShellExecuteExW({"runas", program_, {program_}}));
  EXPECT_EQ(WaitForFile(root_ + "/elevate.args"), program_ + " " + program_ + "\n");
  EXPECT_EQ(WaitForFile(root_ + "/program.args"), program_ + "\n");
}

TEST_F(ShellExecuteTest, StartFailsWithoutRunningTheProgram) {
  struct Case {
    const char* name;
    std::string elevation;
    std::string verb;
    std::string file;
  };
  const Case cases[] = {
      {"elevation refused", WriteScript("refuse", "exit 126\n"), "runas", program_},
      {"elevation command missing", root_ + "/no-such-command", "runas", program_},
      {"program missing", WriteScript("elevate", "exec \"$@\"\n"), "runas", root_ + "/no-such-program"},
      {"relative program path", WriteScript("elevate", "exec \"$@\"\n"), "open", "program"},
      {"unknown verb", WriteScript("elevate", "exec \"$@\"\n"), "print", program_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::SetElevationCommand(c.elevation);
    EXPECT_FALSE(platform::ShellExecuteExW({c.verb, c.file, {}}));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(ReadFile(root_ + "/program.args"), "");
}

TEST_F(ShellExecuteTest, OpenStartsTheProgramItself) {
  platform::SetElevationCommand(WriteScript("refuse", "exit 126\n"));
  EXPECT_TRUE(platform::ShellExecuteExW({"open", program_, {"a b", "c"}}));
  EXPECT_EQ(WaitForFile(root_ + "/program.args"), "a b c\n");
}

TEST_F(ShellExecuteTest, TheWaitingFormReturnsWhenTheProgramHasEnded) {
  const std::string done = root_ + "/完成";
  const std::string waiting = WriteScript("等待", "sleep 0.2\necho \"$@\" > '" + done + "'\nexit \"$1\"\n");
  const std::string fifo = root_ + "/管道";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string blocked = WriteScript("阻塞", "cat '" + fifo + "' > /dev/null\n");
  const std::string grant = WriteScript("elevate", "exec \"$@\"\n");
  const std::string refuse = WriteScript("refuse", "exit 126\n");
  struct Case {
    const char* name;
    std::string elevation;
    platform::ShellExecuteInfo info;
    bool ended;
    std::string recorded;
    std::chrono::milliseconds limit{60000};  // ample for a program that ends
  };
  const Case cases[] = {
      {"runas, ended well", grant, {"runas", waiting, {"0", "课堂"}}, true, "0 课堂\n"},
      {"open, ended well", refuse, {"open", waiting, {"0"}}, true, "0\n"},
      {"open, ended with a failure", refuse, {"open", waiting, {"3"}}, false, "3\n"},
      {"runas refused", refuse, {"runas", waiting, {"0"}}, false, ""},
      {"still running at the limit", grant, {"runas", blocked, {}}, false, "", std::chrono::milliseconds(200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(done);
    platform::SetElevationCommand(c.elevation);
    EXPECT_EQ(platform::ShellExecuteAndWait(c.info, c.limit), c.ended);
    // Whatever the program wrote is there once the wait returned.
    EXPECT_EQ(ReadFile(done), c.recorded);
  }
  std::ofstream(fifo) << "end\n";  // lets the blocked program end
}

#ifdef CORVANE_SETUID_ELEVATE
// pkexec runs the program as root: the user who asked may no longer read the process's executable
// link, and must still see the start succeed instead of waiting its full limit.
TEST_F(ShellExecuteTest, ASetuidElevationCommandCountsAsStartedForAUser) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to install a setuid-root elevation command";
  }
  constexpr uid_t kNobody = 65534;
  // A folder the unprivileged caller can reach (the test root is private to root).
  std::string folder = "/tmp/corvane-setuid-XXXXXX";
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  ::chmod(folder.c_str(), 0755);
  const std::string elevate = folder + "/elevate";
  std::filesystem::copy_file(CORVANE_SETUID_ELEVATE, elevate);
  ASSERT_EQ(::chown(elevate.c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(elevate.c_str(), 04755), 0);
  const std::string program = folder + "/program";
  std::ofstream(program) << "#!/bin/sh\nid -u > " << folder << "/program.uid\nsleep 3\n";
  ::chmod(program.c_str(), 0755);

  const pid_t caller = ::fork();
  if (caller == 0) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(2);
    }
    platform::SetElevationCommand(elevate);
    ::_exit(platform::ShellExecuteExW({"runas", program, {program}}) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(caller, &status, 0), caller);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the start was not seen";
  EXPECT_EQ(WaitForFile(folder + "/program.uid"), "0\n");
  std::filesystem::remove_all(folder);
}
#endif

}  // namespace
