#include "service/checks/StartupChecks.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/analytics/AnalyticsEventNames.h"
#include "core/analytics/UserAnalyticsManager.h"
#include "core/notify/Singleton.h"
#include "core/settings/SettingsPaths.h"
#include "core/utils/CommonUtils.h"
#include "platform/firewall/ProgramFirewall.h"
#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"
#include "platform/process/Process.h"

namespace {

struct ProgramRule {
  const char* name;
  const char* program;  // relative to the executable's folder
  bool phonePorts;      // the program takes the phone's traffic; the service only local commands
};

constexpr std::array<ProgramRule, 2> kProgramRules = {{
    {"Corvane", "Corvane", true},
    {"Corvane Service", "CorvaneService", false},
}};

// The other maker's hotspot programs, by executable name without ".exe", compared exactly.
constexpr std::array<const char*, 5> kLieBaoPrograms = {"kwifi", "kwassistlaunch", "kwifiguard", "kwifiguard64",
                                                        "knatsvc"};

constexpr char kLieBaoMarker[] = "liebaowifiexist";

void SendEvent(const std::string& eventName) { Singleton<UserAnalyticsManager>::Instance()->SendEvent(eventName); }

bool TakesPhoneTraffic(const std::string& ruleName) {
  return std::any_of(kProgramRules.begin(), kProgramRules.end(),
                     [&ruleName](const ProgramRule& rule) { return rule.phonePorts && ruleName == rule.name; });
}

bool IsLieBaoProgram(const std::string& exeName) {
  return std::find(kLieBaoPrograms.begin(), kLieBaoPrograms.end(), exeName) != kLieBaoPrograms.end();
}

// Whether the running program is the installation's, not a build run from its source tree.
bool RunsFromInstallation() {
  return CommonUtils::ReadInstallRegistryValue("Path") == CommonUtils::GetModuleDirectory();
}

}  // namespace

void StartupChecks::CheckFirewallException() {
  for (const ProgramRule& rule : kProgramRules) {
    if (!IsFirewallExceptionRuleExist(rule.name)) {
      const std::wstring program = ResolveExeRelativePath(CommonUtils::AnsiToWide(rule.program));
      AddFirewallExceptionRule(rule.name, CommonUtils::WideToAnsi(program));
    }
  }
}

bool StartupChecks::IsFirewallExceptionRuleExist(const std::string& ruleName) {
  if (platform::ProgramFirewall::RuleExists(ruleName, TakesPhoneTraffic(ruleName))) {
    CLOG(INFO) << "Firewall rule found.";
    return true;
  }
  if (RunsFromInstallation()) {
    SendEvent(AnalyticsEventNames::kInstallerAddFirewallRuleFailed);
  }
  return false;
}

void StartupChecks::AddFirewallExceptionRule(const std::string& ruleName, const std::string& program) {
  if (platform::ProgramFirewall::AddRule(
          {ruleName, platform::FirewallDirection::In, platform::FirewallAction::Allow, program},
          TakesPhoneTraffic(ruleName))) {
    CLOG(INFO) << "Add firewall rule result: 0";
  } else if (RunsFromInstallation()) {
    CLOG(WARNING) << "Add firewall rule failed.";
  }
}

void StartupChecks::DeepFreezeAnalytics() {
  if (CommonUtils::QueryDeepFreezeState() == 1) {
    SendEvent(AnalyticsEventNames::kDeepFreezeFreeze);
  }
}

void StartupChecks::LieBaoWiFiAnalytics() {
  const std::filesystem::path marker = std::filesystem::path(GetConfigDirectoryA()) / kLieBaoMarker;
  std::error_code ec;
  if (std::filesystem::exists(marker, ec)) {
    return;
  }
  std::vector<platform::ProcessEntry> processes;
  if (!platform::Process::TryList(processes) && processes.empty()) {
    CLOG(WARNING) << "CreateToolhelp32Snapshot (of processes)";
    return;
  }
  bool found = false;
  for (const platform::ProcessEntry& process : processes) {
    found = found || IsLieBaoProgram(process.exeName);
  }
  if (!found) {
    return;
  }
  SendEvent(AnalyticsEventNames::kCollectionLieBaoWiFiSetup);
  platform::KnownFolders::EnsureDirectory(marker.parent_path().string());
  std::ofstream(marker).close();
  CLOG(INFO) << "LiebaoWiFi exists.";
}
