#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/shellexec/ShellExecute.h"
#include "platform/tasks/AutostartEntry.h"
#include "platform/tasks/TaskStore.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TestRoot.h"
#include "tests/support/Waiting.h"

using platform::AutostartEntry;
using platform::TaskDefinition;
using platform::TaskRunLevel;
using platform::TaskStore;
using platform::TaskTrigger;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class TaskStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = corvane::test::CaseFolder();
    ::setenv("XDG_CONFIG_DIRS", (folder_ + "/xdg:/etc/xdg").c_str(), 1);
    ::unsetenv("SUDO_UID");
    ::unsetenv("PKEXEC_UID");
    platform::SetElevationCommand("/usr/bin/提权");
  }
  void TearDown() override { platform::SetElevationCommand(platform::kDefaultElevationCommand); }

  TaskDefinition Logon(const std::string& path) const {
    TaskDefinition definition;
    definition.author = "Tavix";
    definition.principalId = "Principal1";
    definition.triggerId = "Trigger1";
    definition.actionPath = path;
    return definition;
  }

  std::string folder_;
};

TEST(AutostartEntryTest, ExecValuesFollowTheDesktopEntryQuoting) {
  struct Case {
    std::vector<std::string> argv;
    std::string exec;
  };
  const Case cases[] = {
      {{"/opt/课堂/Corvane", "-toTray"}, "/opt/课堂/Corvane -toTray"},
      {{"/opt/课堂 软件/Corvane"}, "\"/opt/课堂 软件/Corvane\""},
      {{"/opt/a\"b$c`d/x"}, "\"/opt/a\\\\\"b\\\\$c\\\\`d/x\""},
      {{"/opt/back\\slash/x"}, "\"/opt/back\\\\\\\\slash/x\""},
      {{"/opt/100%/x", "50%"}, "/opt/100%%/x 50%%"},
      {{"/opt/x", ""}, "/opt/x \"\""},
      {{"/opt/a;b&c|d/x"}, "\"/opt/a;b&c|d/x\""},
      {{"/opt/line\nbreak/x"}, ""},
      {{"/opt/x", "tab\there"}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AutostartEntry::ExecValue(c.argv), c.exec) << c.argv.front();
  }
}

TEST_F(TaskStoreTest, ALogOnTaskIsARecordAndAnAutostartEntry) {
  TaskDefinition limited = Logon("/opt/课堂 软件/Corvane");
  limited.arguments = "-toTray";
  limited.delaySeconds = 10;
  ASSERT_TRUE(TaskStore::Register("课堂任务", limited));
  TaskDefinition elevated = Logon("/opt/课堂 软件/CorvaneService");
  elevated.runLevel = TaskRunLevel::Highest;
  ASSERT_TRUE(TaskStore::Register("课堂服务", elevated));

  TaskDefinition read;
  ASSERT_TRUE(TaskStore::Read("课堂任务", read));
  EXPECT_EQ(read.actionPath, limited.actionPath);
  EXPECT_EQ(read.arguments, "-toTray");
  EXPECT_EQ(read.delaySeconds, 10);
  EXPECT_EQ(read.runLevel, TaskRunLevel::LeastPrivilege);
  EXPECT_EQ(read.trigger, TaskTrigger::Logon);
  EXPECT_EQ(read.principalId, "Principal1");
  EXPECT_EQ(read.logonType, "InteractiveToken");
  EXPECT_EQ(AutostartEntry::PathFor("课堂任务"), folder_ + "/xdg/autostart/课堂任务.desktop");
  const std::string limitedEntry = ReadFile(AutostartEntry::PathFor("课堂任务"));
  EXPECT_NE(limitedEntry.find("Exec=\"/opt/课堂 软件/Corvane\" -toTray\n"), std::string::npos) << limitedEntry;
  EXPECT_NE(limitedEntry.find("X-GNOME-Autostart-Delay=10\n"), std::string::npos) << limitedEntry;
  const std::string elevatedEntry = ReadFile(AutostartEntry::PathFor("课堂服务"));
  EXPECT_NE(elevatedEntry.find("Exec=/usr/bin/提权 \"/opt/课堂 软件/CorvaneService\"\n"), std::string::npos)
      << elevatedEntry;
  EXPECT_EQ(elevatedEntry.find("Delay"), std::string::npos) << elevatedEntry;

  // Registering again replaces; deleting removes both.
  limited.arguments.clear();
  ASSERT_TRUE(TaskStore::Register("课堂任务", limited));
  ASSERT_TRUE(TaskStore::Read("课堂任务", read));
  EXPECT_EQ(read.arguments, "");
  EXPECT_TRUE(TaskStore::Delete("课堂任务"));
  EXPECT_FALSE(TaskStore::Read("课堂任务", read));
  EXPECT_FALSE(std::filesystem::exists(AutostartEntry::PathFor("课堂任务")));
  EXPECT_TRUE(TaskStore::Delete("课堂任务"));
}

TEST_F(TaskStoreTest, TasksThatCannotBeKeptAreRefusedAndLeaveTheOldOne) {
  ASSERT_TRUE(TaskStore::Register("课堂任务", Logon("/opt/old")));
  struct Case {
    const char* what;
    std::string name;
    std::string path;
    std::string arguments;
  };
  const Case cases[] = {
      {"empty action path", "课堂任务", "", ""},
      {"relative action path", "课堂任务", "Corvane", ""},
      {"line break in the path", "课堂任务", "/opt/x\n[Task]", ""},
      {"line break in the arguments", "课堂任务", "/opt/x", "a\rb"},
      {"name with a separator", "../课堂任务", "/opt/x", ""},
      {"empty name", "", "/opt/x", ""},
  };
  for (const Case& c : cases) {
    TaskDefinition definition = Logon(c.path);
    definition.arguments = c.arguments;
    EXPECT_FALSE(TaskStore::Register(c.name, definition)) << c.what;
  }
  TaskDefinition read;
  ASSERT_TRUE(TaskStore::Read("课堂任务", read));
  EXPECT_EQ(read.actionPath, "/opt/old");
  EXPECT_EQ(ReadFile(AutostartEntry::PathFor("课堂任务")).find("/opt/x"), std::string::npos);
}

TEST_F(TaskStoreTest, ARegistrationTaskRunsAtOnceAsTheDesktopUserAndHasNoAutostartEntry) {
  const std::string mark = folder_ + "/运行者";
  const std::string program = folder_ + "/程序";
  std::ofstream(program) << "#!/bin/sh\nid -u > '" << mark << ".tmp' && mv '" << mark << ".tmp' '" << mark << "'\n";
  ::chmod(program.c_str(), 0755);
  ASSERT_TRUE(TaskStore::Register("课堂一次", Logon(program)));
  TaskDefinition once = Logon(program);
  once.trigger = TaskTrigger::Registration;
  uid_t expected = ::geteuid();
  if (expected == 0) {
    // Root runs it for the user who asked for the elevation, never as itself.
    const struct passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    expected = nobody->pw_uid;
    corvane::test::OtherUser::OpenTestRootPath(folder_);
    ::chmod(folder_.c_str(), 0777);
    ::setenv("SUDO_UID", std::to_string(expected).c_str(), 1);
  }
  ASSERT_TRUE(TaskStore::Register("课堂一次", once));
  EXPECT_TRUE(corvane::test::PollUntil([&] { return !ReadFile(mark).empty(); }, std::chrono::seconds(30)));
  EXPECT_EQ(ReadFile(mark), std::to_string(expected) + "\n");
  EXPECT_FALSE(std::filesystem::exists(AutostartEntry::PathFor("课堂一次")));
  ::unsetenv("SUDO_UID");
}

}  // namespace
