// Act -6 against the stand-in device tool (tests/fakes/devtool.py) and a simulated device table.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/utils/CommonUtils.h"
#include "service/CommandContext.h"
#include "service/ServiceCommandPacket.h"
#include "service/devices/DeviceTool.h"
#include "service/tests/ReplyContext.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRoot.h"

namespace {

namespace fs = std::filesystem;

using corvane::test::Reply;
using corvane::test::ReplyContext;

// One act -6: the device table before it, the "hwid" sent (a JSON string's body), the reply code
// and the tool runs it must make.
struct EnablingCase {
  const char* name;
  const char* table;
  const char* hwid;
  int code;
  const char* calls;
};

class DeviceEnablingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = corvane::test::CaseFolder() + "/devtool";
    fs::create_directories(folder_);
    ::setenv("CORVANE_FAKE_DEVTOOL", folder_.c_str(), 1);
    DeviceTool::Configure(std::string(CORVANE_SOURCE_DIR) + "/tests/fakes/devtool.py", folder_ + "/table");
  }
  void TearDown() override { DeviceTool::SetRunLimit(DeviceTool::kRunLimit); }

  void Table(const std::string& lines) { std::ofstream(folder_ + "/table") << lines; }
  std::string Calls() {
    std::ifstream file(folder_ + "/calls");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // The reply to act -6 with `hwid` (a JSON string's body).
  std::string Enable(const std::string& hwid) {
    const std::string datagram = "\x01{\"act\":-6,\"rport\":5000,\"hwid\":\"" + hwid + "\"}";
    ReplyContext context;
    ServiceCommandPacket::FromDatagram(reinterpret_cast<const uint8_t*>(datagram.data()), datagram.size())
        ->ProcessJsonPacket(context);
    return context.replies.size() == 1 ? context.replies[0] : "replies: " + std::to_string(context.replies.size());
  }

  void Expect(const EnablingCase& c) {
    Table(c.table);
    fs::remove(folder_ + "/calls");
    EXPECT_EQ(Enable(c.hwid), Reply(c.code)) << c.name;
    EXPECT_EQ(Calls(), c.calls) << c.name;
  }

  std::string folder_;
};

TEST_F(DeviceEnablingTest, EachIdIsEnabledThenUpdatedAndTheTableDecides) {
  const EnablingCase cases[] = {
      {"a device the tool repairs, asked in lower case", "USB\\VID_1234&PID_0001&REV_0100 problem\n",
       "usb\\\\vid_1234", 1, "enable\tusb\\vid_1234\nupdate\n"},
      {"an id of 8 characters is run, then fails the check", "USB\\VID_1234&PID_0001&REV_0100 ok\n", "VID_1234",
       -1, "enable\tVID_1234\nupdate\n"},
      {"a device the tool cannot repair", "USB\\VID_1234&PID_0001&REV_0100 dead\n", "USB\\\\VID_1234", -1,
       "enable\tUSB\\VID_1234\nupdate\n"},
      {"the first failing id ends the command", "PCI\\VEN_8086&DEV_2723 ok\n", "USB\\\\VID_AAAA;;PCI\\\\VEN_8086", -1,
       "enable\tUSB\\VID_AAAA\nupdate\n"},
      {"two working ids, an empty piece skipped", "PCI\\VEN_8086&DEV_2723 ok\nUSB\\VID_1234&PID_0001 ok\n",
       "PCI\\\\VEN_8086;;USB\\\\VID_1234;", 1, "enable\tPCI\\VEN_8086\nupdate\nenable\tUSB\\VID_1234\nupdate\n"},
      {"the first works, the second is absent", "PCI\\VEN_8086&DEV_2723 ok\n", "PCI\\\\VEN_8086;USB\\\\VID_FFFF",
       -1, "enable\tPCI\\VEN_8086\nupdate\nenable\tUSB\\VID_FFFF\nupdate\n"},
      {"no id", "", "", 1, ""},
      {"a quote in the id", "", "USB\\\\VID_\\\"1234", -1, ""},
      {"a control character in the id", "", "USB\\\\VID_\\u00011234", -1, ""},
      {"a line break in the id", "", "USB\\\\VID_\\n1234", -1, ""},
  };
  for (const EnablingCase& c : cases) {
    Expect(c);
  }
}

TEST_F(DeviceEnablingTest, AnUpdateRunThatCannotStartLeavesTheDecisionToTheCheck) {
  // The tool is a link that its first run removes: the update run after it cannot be started.
  const std::string tool = folder_ + "/devtool";
  std::ofstream(folder_ + "/once").close();
  const EnablingCase cases[] = {
      {"the enable run repaired the device", "USB\\VID_1234&PID_0001 problem\n", "USB\\\\VID_1234", 1,
       "enable\tUSB\\VID_1234\n"},
      {"a device that works anyway", "USB\\VID_1234&PID_0001 ok\n", "USB\\\\VID_1234", 1,
       "enable\tUSB\\VID_1234\n"},
      {"a device the enable run cannot repair", "USB\\VID_1234&PID_0001 dead\n", "USB\\\\VID_1234", -1,
       "enable\tUSB\\VID_1234\n"},
      {"an absent device", "", "USB\\\\VID_1234", -1, "enable\tUSB\\VID_1234\n"},
      {"the next id's enable run cannot start and fails it", "PCI\\VEN_8086&DEV_2723 ok\nUSB\\VID_1234 ok\n",
       "PCI\\\\VEN_8086;USB\\\\VID_1234", -1, "enable\tPCI\\VEN_8086\n"},
  };
  for (const EnablingCase& c : cases) {
    fs::remove(tool);
    fs::create_symlink(std::string(CORVANE_SOURCE_DIR) + "/tests/fakes/devtool.py", tool);
    DeviceTool::Configure(tool, folder_ + "/table");
    Expect(c);
    EXPECT_FALSE(fs::exists(fs::symlink_status(tool))) << c.name << ": the tool did not run";
  }
  fs::remove(folder_ + "/once");
}

TEST_F(DeviceEnablingTest, WithoutTheToolEveryIdFails) {
  DeviceTool::Configure(folder_ + "/no-such-tool", folder_ + "/table");
  Table("USB\\VID_1234&PID_0001 ok\n");
  EXPECT_EQ(Enable("USB\\\\VID_1234"), Reply(-1));
  EXPECT_EQ(Enable(""), Reply(1));
}

TEST_F(DeviceEnablingTest, AHangingToolIsEndedAndItsIdFails) {
  Table("USB\\VID_1234&PID_0001 ok\n");
  std::ofstream(folder_ + "/hang").close();
  // The limit's end is under test, not its length. On a busy machine the tool may be ended before
  // it noted its call, so the log tells which runs were ended.
  DeviceTool::SetRunLimit(std::chrono::seconds(1));
  corvane::test::LogCapture log;
  EXPECT_EQ(Enable("USB\\\\VID_1234;PCI\\\\VEN_8086"), Reply(-1));
  std::vector<std::string> ended;
  for (const std::string& line : log.Lines()) {
    if (line.find("ran out of time") != std::string::npos) ended.push_back(line);
  }
  ASSERT_EQ(ended.size(), 1u) << "the update run and the second id must not follow";
  EXPECT_NE(ended[0].find("(enable)"), std::string::npos) << ended[0];
  const std::string calls = Calls();
  EXPECT_TRUE(calls.empty() || calls == "enable\tUSB\\VID_1234\n") << calls;
}

TEST_F(DeviceEnablingTest, NoToolStartsOnceTheCommandsTimeIsUsedUp) {
  Table("USB\\VID_1234&PID_0001 ok\n");
  const std::string tool = std::string(CORVANE_SOURCE_DIR) + "/tests/fakes/devtool.py";
  EXPECT_FALSE(DeviceTool::RunDevtoolForDevice(tool, "USB\\VID_1234", DeviceTool::Clock::now()));
  EXPECT_EQ(Calls(), "");
  EXPECT_TRUE(
      DeviceTool::RunDevtoolForDevice(tool, "USB\\VID_1234", DeviceTool::Clock::now() + std::chrono::seconds(20)));
}

TEST(DeviceToolPathTest, TheToolFolderFollowsTheMachine) {
  const struct {
    const char* machine;
    const char* path;
  } cases[] = {
      {"x86_64", "/opt/corvane/tool/amd64/devtool"},
      {"ia64", "/opt/corvane/tool/amd64/devtool"},
      {"i686", "/opt/corvane/tool/x86/devtool"},
      {"aarch64", "/opt/corvane/tool/x86/devtool"},
      {"", "/opt/corvane/tool/x86/devtool"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeviceTool::DevtoolPathFor("/opt/corvane", c.machine), c.path) << c.machine;
  }
  // Relative, as the service configures it: below the folder the running program is in now.
  DeviceTool::Configure(DeviceTool::DevtoolPathFor(".", "x86_64"), "");
  EXPECT_EQ(DeviceTool::DevtoolPath(), CommonUtils::GetModuleDirectory() + "/tool/amd64/devtool");
  DeviceTool::Configure("", "");
}

}  // namespace
