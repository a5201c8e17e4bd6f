#include "update/service/cloud/EnvManager.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/analytics/UserAnalytics.h"
#include "core/tests/AnalyticsServer.h"
#include "platform/process/Process.h"
#include "tests/support/FakeSysfs.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/TestRoot.h"
#include "tests/support/Waiting.h"
#include "update/service/tests/ServiceTestData.h"

namespace fs = std::filesystem;
using corvane::test::CaseFolder;

using corvane::test::CountOf;

namespace {

constexpr char kPhysicalMac[] = "52:54:00:12:34:56";

// A copy of sleep under another executable name, running while the object lives.
class RenamedSleep {
 public:
  explicit RenamedSleep(const std::string& name) : path_(CaseFolder() + "/" + name) {
    fs::copy_file("/bin/sleep", path_, fs::copy_options::overwrite_existing);
    fs::permissions(path_, fs::perms::owner_all);
    platform::Process::Start(path_, {"60"}, pid_);
  }
  ~RenamedSleep() {
    if (pid_ > 0) {
      platform::Process::Kill(static_cast<uint32_t>(pid_), SIGKILL);
      int code = 0;
      platform::Process::Wait(pid_, 10000, code);
    }
  }
  bool Started() const { return pid_ > 0; }
  uint32_t Pid() const { return static_cast<uint32_t>(pid_); }

 private:
  std::string path_;
  pid_t pid_ = -1;
};

void WriteTestFile(const std::string& text) {
  std::ofstream(CaseFolder() + "/VeskUpdate.test", std::ios::binary) << text;
}

// The restore programs' names are the product's: other runs of these cases and the machine's own
// programs would be found too.
TEST(EnvManagerTest, RunningRestoreProgramIsFoundAndReportedOnce) {
  CORVANE_CASE_IN_OWN_PID_NAMESPACE();
  corvane::test::AnalyticsServer server;
  ASSERT_TRUE(server.Started());
  server.Configure();
  UserAnalytics::Init("0123456789abcdef0123456789abcdef01234567", "1.0.0.0", 1);
  EnvManager env(CaseFolder());
  EXPECT_FALSE(env.CheckRestoreSotfwareExist());

  RenamedSleep restore("DFServerService.exe");
  ASSERT_TRUE(restore.Started());
  ASSERT_TRUE(corvane::test::PollUntil([&] { return EnvManager::FindProcess("dfserverservice") == restore.Pid(); }));
  EXPECT_TRUE(env.CheckRestoreSotfwareExist());
  const auto ids = server.WaitForEvents({"VU_Restore_Software_Running"});
  EXPECT_EQ(CountOf(ids, "VU_Restore_Software_Running"), 1u);
  UserAnalytics::UnInit();
}

TEST(EnvManagerTest, RestoreProgramsFromTheCloudDocumentAreLookedFor) {
  CORVANE_CASE_IN_OWN_PID_NAMESPACE();
  EnvManager env(CaseFolder());
  const std::string longName(256, 'x');
  EXPECT_TRUE(env.AddRestoreSoftwareNames(
      R"({"restoreSoftware":[{"processName":"还原精灵.exe"},{"processName":"../x"},{"processName":"a/b"},)"
      R"({"processName":")" + longName + R"("}]})"));
  EXPECT_TRUE(env.AddRestoreSoftwareNames(R"({"restoreSoftware":[]})"));
  for (const char* bad : {"", "[]", "<html>", R"({"restoreSoftware":{}})", R"({"restoreSoftware":[{"name":"x"}]})"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(env.AddRestoreSoftwareNames(bad));
  }
  const auto list = env.RestoreSoftwareList();
  ASSERT_EQ(list.size(), 7u);
  EXPECT_EQ(list.front(), "PsFunctionService.exe");
  EXPECT_EQ(list.back(), "还原精灵.exe");

  RenamedSleep restore("还原精灵.exe");
  ASSERT_TRUE(restore.Started());
  ASSERT_TRUE(corvane::test::PollUntil([&] { return EnvManager::FindProcess("还原精灵.EXE") != 0; }));
  EXPECT_TRUE(env.CheckRestoreSotfwareExist());
}

TEST(EnvManagerTest, TestFileSetsTheMac) {
  corvane::test::FakeSysfs sysfs;
  sysfs.Add("eth0", "pci0000:00/0000:00:03.0/net/eth0", kPhysicalMac);
  sysfs.Use();
  WriteTestFile(std::string("AA:BB:CC:DD:EE:FF\0rest", 22));
  EnvManager env(CaseFolder());
  EXPECT_EQ(env.ReadTestID(), "AA:BB:CC:DD:EE:FF");
  EXPECT_EQ(env.GetLocalMac(), "AA:BB:CC:DD:EE:FF");
}

TEST(EnvManagerTest, OversizedTestFileIsIgnored) {
  corvane::test::FakeSysfs sysfs;
  sysfs.Add("eth0", "pci0000:00/0000:00:03.0/net/eth0", "52:54:00:12:34:56");
  sysfs.Use();
  WriteTestFile(std::string(5000, 'A'));
  EnvManager env(CaseFolder());
  EXPECT_EQ(env.ReadTestID(), "");
  EXPECT_TRUE(env.InitLocalMac());
  EXPECT_EQ(env.GetLocalMac(), "52:54:00:12:34:56");
}

struct AdapterCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> adapters;  // name, MAC
  bool physicalPresent;
};

TEST(EnvManagerTest, PhysicalMacIsPreferredElseTheLastConnection) {
  const AdapterCase cases[] = {
      {"physical among virtual", {{"vm0", "00:0c:29:00:00:01"}, {"eth1", kPhysicalMac}, {"vm2", "08:00:27:00:00:02"}}, true},
      {"only virtual machines'", {{"vm0", "00:0c:29:00:00:01"}, {"vm1", "00:50:56:00:00:02"}, {"vm2", "08:00:27:00:00:03"}}, false},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    corvane::test::FakeSysfs sysfs("sys" + std::to_string(round++));
    for (const auto& [name, mac] : c.adapters) {
      sysfs.Add(name, "pci0000:00/0000:00:0" + std::to_string(round) + ".0/net/" + name, mac);
    }
    sysfs.Use();
    const auto connections = EnvManager::ListNetworkConnections();
    ASSERT_EQ(connections.size(), c.adapters.size());
    const std::string mac = EnvManager::SelectPhysicalMac();
    if (c.physicalPresent) {
      EXPECT_EQ(mac, kPhysicalMac);
    } else {
      EXPECT_TRUE(EnvManager::IsVirtualMac(mac)) << mac;
      EXPECT_EQ(mac, EnvManager::FormatAdapterMac(*connections.rbegin()));
      EXPECT_NE(mac, EnvManager::FormatAdapterMac(*connections.begin()));
    }
    EnvManager env(CaseFolder());
    EXPECT_EQ(env.GetLocalMac(), mac);
  }
}

}  // namespace
