#include "repair/VersionPruning.h"

#include <climits>
#include <filesystem>
#include <map>
#include <system_error>

#include "core/utils/ParsedVersion.h"
#include "platform/log/Log.h"
#include "repair/FirewallRules.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kVersionsKept = 3;

constexpr char kPrefix[] = "Corvane_";

// The name is the prefix and four dot-separated decimal numbers, and nothing else. A number past
// the int range is refused: it would read as the largest and push real versions out.
bool IsVersionFolderName(const std::string& name, bool& inRange) {
  if (name.compare(0, sizeof kPrefix - 1, kPrefix) != 0) {
    return false;
  }
  inRange = true;
  int parts = 0;
  std::string number;
  for (size_t at = sizeof kPrefix - 1; at <= name.size(); ++at) {
    const char c = at < name.size() ? name[at] : '.';
    if (c >= '0' && c <= '9') {
      number += c;
      continue;
    }
    if (c != '.' || number.empty() || ++parts > 4) {
      return false;
    }
    inRange = inRange && number.size() <= 10 && std::stoull(number) <= static_cast<unsigned long long>(INT_MAX);
    number.clear();
  }
  return parts == 4;
}

// The version folders below the root, by their four numbers; of equal numbers the first found.
// Empty when the root cannot be listed whole.
std::map<ParsedVersion, std::string> VersionFolders(const std::string& installRoot) {
  std::map<ParsedVersion, std::string> folders;
  std::error_code ec;
  for (fs::directory_iterator it(installRoot, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    bool inRange = false;
    if (!IsVersionFolderName(name, inRange)) {
      continue;
    }
    std::error_code statusError;
    if (!fs::is_directory(it->symlink_status(statusError))) {
      CLOG(WARNING) << name << " is not a folder; left alone";
      continue;
    }
    if (!inRange) {
      CLOG(WARNING) << name << " has a number beyond the version range; left alone";
      continue;
    }
    folders.emplace(ParsedVersion(name.substr(name.rfind('_') + 1)), name);
  }
  if (ec) {
    // Without the whole list the newest versions are not known: nothing is removed.
    CLOG(WARNING) << "cannot list " << installRoot << ": " << ec.message();
    return {};
  }
  return folders;
}

}  // namespace

void VersionPruning::PruneOldVersions(const std::string& installRoot, const std::string& ownFolderName) {
  const std::map<ParsedVersion, std::string> folders = VersionFolders(installRoot);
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
