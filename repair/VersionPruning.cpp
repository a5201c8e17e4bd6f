#include "repair/VersionPruning.h"

#include <filesystem>
#include <system_error>

#include "platform/log/Log.h"
#include "repair/FirewallRules.h"
#include "repair/VersionFolders.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kVersionsKept = 3;

}  // namespace

void VersionPruning::PruneOldVersions(const std::string& installRoot, const std::string& ownFolderName) {
  const std::map<ParsedVersion, std::string> folders = VersionFolders::List(installRoot);
  if (folders.size() <= kVersionsKept) {
    return;
  }
  size_t toRemove = folders.size() - kVersionsKept;
  for (auto it = folders.begin(); toRemove > 0; ++it, --toRemove) {
    const std::string& name = it->second;
    if (name == ownFolderName) {
      CLOG(INFO) << name << " is the running version; kept";
      continue;
    }
    const fs::path folder = fs::path(installRoot) / name;
    FirewallRules::DeleteFirewallRule(FirewallRules::kMainProgramRule, (folder / "Corvane").string());
    FirewallRules::DeleteFirewallRule(FirewallRules::kServiceRule, (folder / "CorvaneService").string());
    std::error_code ec;
    fs::remove_all(folder, ec);
    CLOG(INFO) << "old version " << folder.string() << (ec ? " not removed: " + ec.message() : " removed");
  }
}
