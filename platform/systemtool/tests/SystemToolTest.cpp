#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "platform/systemtool/SystemTool.h"
#include "platform/systemtool/tests/StandInTool.h"

using platform::SystemTool;

namespace {

TEST(SystemToolTest, LooksOnlyInTheToolFoldersNeverOnThePath) {
  corvane::test::StandInTools tools;
  const std::string elsewhere = corvane::test::CaseFolder() + "/path";
  ::mkdir(elsewhere.c_str(), 0755);
  std::ofstream(elsewhere + "/ufw") << "#!/bin/sh\n";
  ::chmod((elsewhere + "/ufw").c_str(), 0755);
  ::setenv("PATH", (elsewhere + ":/usr/bin:/bin").c_str(), 1);
  EXPECT_EQ(SystemTool::Find("ufw"), "");
  EXPECT_EQ(SystemTool::Run("ufw", {"status"}), -1);

  tools.Put("ufw", "exit 0");
  EXPECT_EQ(SystemTool::Find("ufw"), tools.Folder() + "/ufw");
  // Only a plain name: a path would leave the tool folders.
  EXPECT_EQ(SystemTool::Find("../path/ufw"), "");
  EXPECT_EQ(SystemTool::Find(""), "");
}

// A machine root of its own (every test's) has no tools but the stand-ins; the real machine has the
// system's.
TEST(SystemToolTest, APrivateMachineRootHasOnlyTheToolsItIsGiven) {
  ASSERT_NE(std::getenv("CORVANE_SYSTEM_ROOT"), nullptr);
  const std::string machineRoot = std::getenv("CORVANE_SYSTEM_ROOT");
  EXPECT_EQ(SystemTool::Find("sh"), "");
  {
    corvane::test::StandInTools tools;
    tools.Put("sh", "exit 0");
    EXPECT_EQ(SystemTool::Find("sh"), tools.Folder() + "/sh");
  }
  ::unsetenv("CORVANE_SYSTEM_ROOT");
  EXPECT_EQ(SystemTool::Find("sh").rfind("/", 0), 0u);
  EXPECT_NE(SystemTool::Find("sh").find("/sh"), std::string::npos);
  ::setenv("CORVANE_SYSTEM_ROOT", machineRoot.c_str(), 1);
}

TEST(SystemToolTest, SkipsFilesThatCannotRun) {
  corvane::test::StandInTools tools;
  std::ofstream(tools.Folder() + "/firewall-cmd") << "#!/bin/sh\n";
  ::chmod((tools.Folder() + "/firewall-cmd").c_str(), 0644);
  ::mkdir((tools.Folder() + "/systemctl").c_str(), 0755);
  EXPECT_EQ(SystemTool::Find("firewall-cmd"), "");
  EXPECT_EQ(SystemTool::Find("systemctl"), "");
}

TEST(SystemToolTest, RunGivesTheArgumentsUnchangedAndReturnsExitCodeAndOutput) {
  corvane::test::StandInTools tools;
  tools.Put("systemctl", "printf 'ActiveState=active\\n'; exit 3");
  std::string output;
  EXPECT_EQ(SystemTool::Run("systemctl", {"show", "课堂 服务.service", "$HOME;true"}, output), 3);
  EXPECT_EQ(output, "ActiveState=active\n");
  ASSERT_EQ(tools.Calls("systemctl").size(), 1u);
  EXPECT_EQ(tools.Calls("systemctl")[0], "show 课堂 服务.service $HOME;true");
}

}  // namespace
