#include "launcher/NewestInstalledFile.h"

#include <filesystem>
#include <system_error>

#include "core/utils/CommonUtils.h"
#include "core/utils/ParsedVersion.h"
#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"
#include "platform/paths/OwnerOnlyPath.h"

namespace fs = std::filesystem;

namespace {

ParsedVersion ProductVersionOf(const std::string& path) {
  return ParsedVersion(CommonUtils::WideToUtf8(CommonUtils::GetFileProductVersion(CommonUtils::Utf8ToWide(path), true)));
}

}  // namespace

std::string NewestInstalledFile::GetSearchRoot() {
  return fs::path(platform::KnownFolders::ExecutablePath()).parent_path().parent_path().string();
}

std::vector<std::string> NewestInstalledFile::FindFilesNamed(const std::string& root, const std::string& name) {
  std::vector<std::string> found;
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(root, ec))) {
    return found;
  }
  fs::recursive_directory_iterator walk(root, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && walk != fs::recursive_directory_iterator(); walk.increment(ec)) {
    const fs::directory_entry& entry = *walk;
    std::error_code statusError;
    if (entry.path().filename() != name || !fs::is_regular_file(entry.symlink_status(statusError))) {
      continue;
    }
    if (!platform::OwnerOnlyPath::OwnedUpToRoot(entry.path(), false)) {
      CLOG(WARNING) << entry.path().string() << " is ignored: another user could have placed or changed it";
      continue;
    }
    found.push_back(entry.path().string());
  }
  if (ec) {
    CLOG(WARNING) << "the search below " << root << " stopped early: " << ec.message();
  }
  return found;
}

std::string NewestInstalledFile::FindNewestInstalledFile(const std::string& name) {
  const std::vector<std::string> files = FindFilesNamed(GetSearchRoot(), name);
  if (files.empty()) {
    CLOG(WARNING) << "no " << name << " below " << GetSearchRoot();
    return std::string();
  }
  std::string best = files.front();
  ParsedVersion bestVersion = ProductVersionOf(best);
  for (size_t i = 1; i < files.size(); ++i) {
    const ParsedVersion version = ProductVersionOf(files[i]);
    if (bestVersion < version) {
      best = files[i];
      bestVersion = version;
    }
  }
  CLOG(INFO) << "newest " << name << ": " << best << " (" << bestVersion.Text() << ")";
  return best;
}

std::string NewestInstalledFile::NewestMainProgramPath() { return FindNewestInstalledFile("Corvane"); }

std::string NewestInstalledFile::NewestServiceProgramPath() { return FindNewestInstalledFile("CorvaneService"); }
