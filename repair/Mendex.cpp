#include "repair/Mendex.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "core/utils/CommonUtils.h"
#include "core/utils/GlobalConfig.h"
#include "core/utils/ParsedVersion.h"
#include "platform/log/Log.h"
#include "repair/FirewallRules.h"
#include "repair/InstallRegistry.h"
#include "repair/LauncherCommand.h"
#include "repair/MachineSettings.h"
#include "repair/VersionLink.h"
#include "repair/VersionPruning.h"

namespace fs = std::filesystem;

bool Mendex::Run() {
  const std::string own = CommonUtils::GetModuleDirectory();
  if (::chdir(own.c_str()) != 0) {
    CLOG(WARNING) << "cannot change into " << own;
  }
  const std::string installRoot = fs::path(own).parent_path().string();
  const std::string ownName = fs::path(own).filename().string();
  VersionLink::ReplaceLatestVersionLink(installRoot, ownName);
  MachineSettings::CarryOver(installRoot, ownName, GlobalConfig::Path());

  const std::string mainPath = SiblingProgramPath("Corvane");
  const std::string servicePath = SiblingProgramPath("CorvaneService");
  const ParsedVersion version(
      mainPath.empty() ? std::string()
                       : CommonUtils::WideToUtf8(CommonUtils::GetFileProductVersion(CommonUtils::Utf8ToWide(mainPath), true)));
  CLOG(INFO) << "version " << version.Text() << " in " << own;

  FirewallRules::AddFirewallRule(FirewallRules::kMainProgramRule, mainPath);
  FirewallRules::AddFirewallRule(FirewallRules::kServiceRule, servicePath);

  InstallRegistry::DeleteRootPathValue();
  InstallRegistry::WritePathValue(installRoot);
  InstallRegistry::WriteVersionValue(version.Text());
  InstallRegistry::WriteDisplayVersion(version.Text());

  LauncherCommand::RunLauncherCommand(installRoot, false);
  const bool registered = LauncherCommand::RunLauncherCommand(installRoot, true);
  if (!registered) {
    CLOG(ERROR) << "the launcher did not register the log-on tasks of " << own;
  }

  VersionPruning::PruneOldVersions(installRoot, ownName);
  return registered;
}

std::string Mendex::SiblingProgramPath(const std::string& name) {
  const fs::path path = fs::path(CommonUtils::GetModuleDirectory()) / name;
  std::error_code ec;
  return fs::exists(path, ec) ? path.string() : std::string();
}
