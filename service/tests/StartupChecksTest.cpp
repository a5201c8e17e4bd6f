#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/analytics/UserAnalyticsManager.h"
#include "core/notify/Singleton.h"
#include "core/settings/SettingsPaths.h"
#include "core/tests/AnalyticsServer.h"
#include "core/utils/CommonUtils.h"
#include "core/utils/GlobalConfig.h"
#include "platform/firewall/FirewallRuleStore.h"
#include "platform/firewall/tests/FirewallStandIns.h"
#include "platform/ini/IniFile.h"
#include "platform/process/Process.h"
#include "platform/registry/RegistryStore.h"
#include "platform/servicecontrol/ServiceTable.h"
#include "platform/systemtool/tests/StandInTool.h"
#include "service/checks/ServiceControl.h"
#include "service/checks/StartupChecks.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/TestRoot.h"
#include "tests/support/Waiting.h"

using platform::FirewallRule;
using platform::FirewallRuleStore;
using platform::IniFile;
using platform::ServiceTable;

namespace {

namespace fs = std::filesystem;

constexpr char kInstallKey[] = "SOFTWARE\\tavix\\Corvane";

std::vector<FirewallRule> StoredRules() {
  std::vector<FirewallRule> rules;
  EXPECT_TRUE(FirewallRuleStore::List(rules));
  return rules;
}

void AddRule(const std::string& name, const std::string& program) {
  ASSERT_TRUE(FirewallRuleStore::Add({name, platform::FirewallDirection::In, platform::FirewallAction::Allow, program}));
}

std::string WriteScript(const std::string& name, const std::string& body) {
  const std::string path = corvane::test::TestRoot() + "/" + name;
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

// A copy of sleep under `name`, running once the process list shows it; 0 when it did not come up.
pid_t StartSleeperNamed(const std::string& name) {
  const std::string sleeper = corvane::test::TestRoot() + "/" + name;
  fs::copy_file("/bin/sleep", sleeper, fs::copy_options::overwrite_existing);
  pid_t pid = 0;
  if (!platform::Process::Start(sleeper, {"60"}, pid)) {
    return 0;
  }
  const bool listed = corvane::test::PollUntil([&] {
    for (const platform::ProcessEntry& process : platform::Process::List()) {
      if (process.pid == static_cast<uint32_t>(pid) && process.exeName == name) {
        return true;
      }
    }
    return false;
  });
  return listed ? pid : 0;
}

void EndSleeper(pid_t pid) {
  platform::Process::Kill(static_cast<uint32_t>(pid), SIGKILL);
  int code = 0;
  platform::Process::Wait(pid, 5000, code);
}

// Each case with a fresh rule store, no hotspot marker and no installation folder; nothing reported.
class StartupChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove(FirewallRuleStore::StoreFile());
    fs::remove(fs::path(GetConfigDirectoryA()) / "liebaowifiexist");
    platform::RegistryStore::DeleteValue(platform::RegistryRoot::LocalMachine, kInstallKey, "Path");
  }
};

// As above, each case in a process of its own with the fake analytics service.
class StartupChecksReportTest : public StartupChecksTest {
 protected:
  void SetUp() override {
    CORVANE_CASE_IN_OWN_PROCESS();  // the analytics client keeps the first service it was given
    StartupChecksTest::SetUp();
    server_ = std::make_unique<corvane::test::AnalyticsServer>();
    corvane::test::UseFakeNetwork("52:54:00:00:00:61");
    ASSERT_TRUE(server_->Started());
    server_->Configure();
    manager_.Init();
  }
  void TearDown() override {
    if (!server_) {
      return;
    }
    manager_.UnInit();
    GlobalConfig::SetPathForTesting("");
    corvane::test::UseFakeNetwork("");
  }

  // The events that arrived once those in flight were delivered.
  std::vector<std::string> SettledEvents() {
    manager_.UnInit();
    return server_->EventIds();
  }

  static size_t Count(const std::vector<std::string>& ids, const std::string& id) {
    return static_cast<size_t>(std::count(ids.begin(), ids.end(), id));
  }

  std::unique_ptr<corvane::test::AnalyticsServer> server_;
  UserAnalyticsManager& manager_ = *Singleton<UserAnalyticsManager>::Instance();
};

TEST_F(StartupChecksTest, MissingRulesAreAddedForTheProgramsBesideTheServiceOnce) {
  AddRule("Corvane", "/elsewhere/Corvane");
  StartupChecks::CheckFirewallException();
  auto rules = StoredRules();
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[1].name, "Corvane Service");
  EXPECT_EQ(rules[1].direction, platform::FirewallDirection::In);
  EXPECT_EQ(rules[1].action, platform::FirewallAction::Allow);
  EXPECT_EQ(rules[1].program, CommonUtils::GetModuleDirectory() + "/CorvaneService");

  StartupChecks::CheckFirewallException();
  EXPECT_EQ(StoredRules().size(), 2u) << "a second run adds nothing";
}

TEST_F(StartupChecksTest, RuleNamesCompareWithLetterCase) {
  AddRule("corvane", "/x/Corvane");
  AddRule("Corvane Service ", "/x/CorvaneService");
  EXPECT_FALSE(StartupChecks::IsFirewallExceptionRuleExist("Corvane"));
  StartupChecks::CheckFirewallException();
  const auto rules = StoredRules();
  ASSERT_EQ(rules.size(), 4u);
  EXPECT_EQ(rules[2].name, "Corvane");
  EXPECT_EQ(rules[2].program, CommonUtils::GetModuleDirectory() + "/Corvane");
  EXPECT_EQ(rules[3].name, "Corvane Service");
}

// firewalld and ufw filter by port: the main program's rule is the phone's ports, the service
// needs none, and the rule store stays empty.
TEST_F(StartupChecksTest, APortFirewallOpensThePhonesPortsOnce) {
  struct Case {
    const char* tool;
    const char* body;
    std::vector<const char*> files;
    std::vector<std::string> changes;  // the calls that change the firewall
  };
  const Case cases[] = {
      {"firewall-cmd", corvane::test::kFirewallCmdStandIn, {"firewalld.running", "firewalld.known"},
       {"--permanent --add-service=corvane", "--add-service=corvane"}},
      {"ufw", corvane::test::kUfwStandIn, {"ufw.active", "ufw.known"}, {"allow Corvane"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    corvane::test::StandInTools tools;
    tools.Put(c.tool, c.body);
    for (const char* file : c.files) tools.Write(file, "");
    for (int run = 0; run < 2; ++run) {
      StartupChecks::CheckFirewallException();
    }
    std::vector<std::string> changes;
    for (const std::string& call : tools.Calls(c.tool)) {
      if (call.find("add") != std::string::npos || call.find("allow") != std::string::npos) {
        changes.push_back(call);
      }
    }
    EXPECT_EQ(changes, c.changes) << "the second run finds the ports open";
    EXPECT_TRUE(StartupChecks::IsFirewallExceptionRuleExist("Corvane"));
    EXPECT_TRUE(StoredRules().empty());
    fs::remove_all(tools.Folder());
  }
}

// firewalld runs but does not know our service (the package did not install it): nothing took the
// rule, which the installed copy reports.
TEST_F(StartupChecksReportTest, PortsNoFirewallTookAreReportedFromTheInstalledFolder) {
  corvane::test::StandInTools tools;
  tools.Put("firewall-cmd", corvane::test::kFirewallCmdStandIn);
  tools.Write("firewalld.running", "");
  platform::RegistryStore::WriteString(platform::RegistryRoot::LocalMachine, kInstallKey, "Path",
                                       CommonUtils::GetModuleDirectory());
  StartupChecks::CheckFirewallException();
  const auto ids = server_->WaitForEvents({"Installer_Add_Firewall_Rule_Failed"});
  EXPECT_EQ(Count(ids, "Installer_Add_Firewall_Rule_Failed"), 1u);
  EXPECT_TRUE(StoredRules().empty());
}

TEST_F(StartupChecksReportTest, AMissingRuleIsReportedOnlyFromTheInstalledFolder) {
  platform::RegistryStore::WriteString(platform::RegistryRoot::LocalMachine, kInstallKey, "Path", "/opt/其他");
  EXPECT_FALSE(StartupChecks::IsFirewallExceptionRuleExist("Corvane"));
  EXPECT_EQ(Count(SettledEvents(), "Installer_Add_Firewall_Rule_Failed"), 0u);

  manager_.Init();
  platform::RegistryStore::WriteString(platform::RegistryRoot::LocalMachine, kInstallKey, "Path",
                                       CommonUtils::GetModuleDirectory());
  EXPECT_FALSE(StartupChecks::IsFirewallExceptionRuleExist("Corvane"));
  const auto ids = server_->WaitForEvents({"Installer_Add_Firewall_Rule_Failed"});
  EXPECT_EQ(Count(ids, "Installer_Add_Firewall_Rule_Failed"), 1u);
}

TEST_F(StartupChecksReportTest, AFrozenMachineIsReported) {
  const std::string config = corvane::test::TestRoot() + "/service-config.ini";
  GlobalConfig::SetPathForTesting(config);
  std::ofstream(config) << "[GENERAL]\nDeepFreezeConsole=" << WriteScript("DFC-thawed", "exit 0") << "\n";
  StartupChecks::DeepFreezeAnalytics();
  EXPECT_EQ(Count(SettledEvents(), "DeepFreeze_Freeze"), 0u);

  manager_.Init();
  std::ofstream(config) << "[GENERAL]\nDeepFreezeConsole=" << WriteScript("DFC-frozen", "exit 1") << "\n";
  StartupChecks::DeepFreezeAnalytics();
  EXPECT_EQ(Count(server_->WaitForEvents({"DeepFreeze_Freeze"}), "DeepFreeze_Freeze"), 1u);
}

// The hotspot programs' names are the product's: the cases below would find each other's sleepers
// (and the machine's own programs) among all processes.
TEST_F(StartupChecksReportTest, ARunningLieBaoProgramIsReportedOncePerUser) {
  CORVANE_CASE_IN_OWN_PID_NAMESPACE();
  const std::string marker = GetConfigDirectoryA() + "/liebaowifiexist";
  const pid_t pid = StartSleeperNamed("kwifi");
  ASSERT_NE(pid, 0);

  StartupChecks::LieBaoWiFiAnalytics();
  EXPECT_TRUE(fs::exists(marker));
  StartupChecks::LieBaoWiFiAnalytics();
  server_->WaitForEvents({"Collection_LieBaoWiFi_Setup"});
  EXPECT_EQ(Count(SettledEvents(), "Collection_LieBaoWiFi_Setup"), 1u) << "the marker stops a second report";

  EndSleeper(pid);
}

TEST_F(StartupChecksTest, OnlyExactHotspotProgramNamesCount) {
  CORVANE_CASE_IN_OWN_PID_NAMESPACE();
  const pid_t pid = StartSleeperNamed("KWiFi");
  ASSERT_NE(pid, 0);
  StartupChecks::LieBaoWiFiAnalytics();
  EXPECT_FALSE(fs::exists(GetConfigDirectoryA() + "/liebaowifiexist"));
  EndSleeper(pid);
}

void PutService(const std::string& startType, const std::string& state) {
  std::filesystem::create_directories(std::filesystem::path(ServiceTable::TableFile()).parent_path());
  ASSERT_TRUE(IniFile::WriteString(ServiceTable::TableFile(), "Winmgmt", "StartType", startType));
  ASSERT_TRUE(IniFile::WriteString(ServiceTable::TableFile(), "Winmgmt", "State", state));
}

std::string Setting(const char* key) {
  std::string value;
  IniFile::ReadString(ServiceTable::TableFile(), "Winmgmt", key, value);
  return value;
}

TEST(ServiceControlTest, TheServiceEndsEnabledAndRunning) {
  struct Case {
    const char* startType;
    const char* state;
    bool result;
    const char* startTypeAfter;
    const char* stateAfter;
  };
  const Case cases[] = {
      {"disabled", "stopped", true, "auto", "running"},
      {"demand", "stopped", true, "demand", "running"},
      {"demand", "running", true, "demand", "running"},
      {"disabled", "running", true, "auto", "running"},
      {"auto", "start_pending", true, "auto", "start_pending"},
  };
  for (const Case& c : cases) {
    fs::remove(ServiceTable::TableFile());
    PutService(c.startType, c.state);
    EXPECT_EQ(ServiceControl::EnsureServiceRunning("Winmgmt"), c.result) << c.startType << " " << c.state;
    EXPECT_EQ(Setting("StartType"), c.startTypeAfter) << c.startType << " " << c.state;
    EXPECT_EQ(Setting("State"), c.stateAfter) << c.startType << " " << c.state;
  }
}

// Where systemd runs, the unit is unmasked, enabled and started through systemctl (a recording
// stand-in whose unit changes as systemd's would).
TEST(ServiceControlTest, UnderSystemdTheUnitEndsEnabledAndRunning) {
  struct Case {
    const char* fileState;
    const char* activeState;
    std::vector<std::string> changes;
  };
  const Case cases[] = {
      {"masked", "inactive", {"unmask -- Winmgmt.service", "enable -- Winmgmt.service", "start -- Winmgmt.service"}},
      {"disabled", "failed", {"start -- Winmgmt.service"}},
      {"static", "active", {}},
      {"enabled", "inactive", {"start -- Winmgmt.service"}},
      {"enabled", "activating", {}},
  };
  fs::remove(ServiceTable::TableFile());
  ::setenv("CORVANE_INIT_SYSTEM", "systemd", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fileState) + "/" + c.activeState);
    corvane::test::StandInTools tools;
    tools.Put("systemctl", R"sh(S="$TOOLS/state"
case "$1" in
  show) cat "$S" ;;
  unmask) sed -i 's/^UnitFileState=masked$/UnitFileState=disabled/' "$S" ;;
  enable) sed -i 's/^UnitFileState=.*/UnitFileState=enabled/' "$S" ;;
  start) sed -i 's/^ActiveState=.*/ActiveState=active/' "$S" ;;
esac)sh");
    tools.Write("state", std::string("LoadState=loaded\nUnitFileState=") + c.fileState + "\nActiveState=" +
                             c.activeState + "\nMainPID=0\n");
    EXPECT_TRUE(ServiceControl::EnsureServiceRunning("Winmgmt"));
    std::vector<std::string> changes;
    for (const std::string& call : tools.Calls("systemctl")) {
      if (call.rfind("show ", 0) != 0) {
        changes.push_back(call);
      }
    }
    EXPECT_EQ(changes, c.changes);
    fs::remove_all(tools.Folder());
  }
  ::unsetenv("CORVANE_INIT_SYSTEM");
  EXPECT_FALSE(fs::exists(ServiceTable::TableFile()));
}

TEST(ServiceControlTest, AMissingOrUnreadableServiceIsLeftAlone) {
  fs::remove(ServiceTable::TableFile());
  EXPECT_FALSE(ServiceControl::EnsureServiceRunning("Winmgmt"));
  EXPECT_EQ(ServiceControl::IsServiceDisabled("Winmgmt"), ServiceControl::kUnknown);
  EXPECT_FALSE(fs::exists(ServiceTable::TableFile()));

  PutService("sometimes", "stopped");
  EXPECT_EQ(ServiceControl::IsServiceDisabled("Winmgmt"), ServiceControl::kUnknown);
  PutService("disabled", "stopped");
  EXPECT_EQ(ServiceControl::IsServiceDisabled("Winmgmt"), 1);
  PutService("auto", "stopped");
  EXPECT_EQ(ServiceControl::IsServiceDisabled("Winmgmt"), 0);
}

}  // namespace
