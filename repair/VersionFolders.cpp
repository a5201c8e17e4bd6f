#include "repair/VersionFolders.h"

#include <climits>
#include <filesystem>
#include <system_error>

#include "platform/log/Log.h"

namespace fs = std::filesystem;

namespace {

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

}  // namespace

std::map<ParsedVersion, std::string> VersionFolders::List(const std::string& installRoot) {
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

