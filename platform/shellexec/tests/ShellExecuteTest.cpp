#include <gtest/gtest.h>
#include <sys/stat.h>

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
    root_ = corvane::test::TestRoot();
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

}  // namespace
