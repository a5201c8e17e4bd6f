// The update-info file in the user's configuration folder and the package it names.
#include <filesystem>
#include <fstream>

#include "core/settings/SettingsPaths.h"
#include "core/utils/CommonUtils.h"
#include "platform/log/Log.h"
#include "platform/packages/DebianPackage.h"
#include "platform/paths/KnownFolders.h"
#include "platform/paths/OwnerOnlyPath.h"
#include "update/manager/VeskUpdateManager.h"
#include "update/protocol/UpdateFolders.h"

namespace fs = std::filesystem;

namespace {

constexpr char kUpdateInfoFileName[] = "VeskUpdateInfo.txt";
constexpr size_t kMaxPathLength = 259;

// Per user: the installation's folder belongs to root, and each user's program (and the elevated
// service) keeps its own record of what its checks found.
std::string UpdateInfoFilePath() { return (fs::path(GetConfigDirectoryA()) / kUpdateInfoFileName).string(); }

// Truncates the record and writes `text`; false when the record could not be written whole.
bool WriteRecord(const std::string& text) {
  const std::string path = UpdateInfoFilePath();
  platform::KnownFolders::EnsureDirectory(fs::path(path).parent_path().string());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) {
    CLOG(ERROR) << "cannot write the update record " << path;
    return false;
  }
  return true;
}

// `path` resolved, when it lies strictly below the resolved download folder; empty otherwise.
fs::path ResolveInsideDownloadDirectory(const std::string& path, fs::path& root) {
  std::error_code ec;
  root = fs::canonical(VeskUpdateManager::DownloadDirectory(), ec);
  if (ec || path.empty()) {
    return fs::path();
  }
  const fs::path resolved = fs::canonical(path, ec);
  if (ec) {
    return fs::path();
  }
  auto rootPart = root.begin();
  auto part = resolved.begin();
  for (; rootPart != root.end(); ++rootPart, ++part) {
    if (part == resolved.end() || *part != *rootPart) {
      return fs::path();
    }
  }
  return part == resolved.end() ? fs::path() : resolved;
}

// The package manager installs a Debian package as root, with its dependencies and scripts: only a
// later version of the very package this program was installed from, as the package's control says
// from inside the file, whoever put it in the download folder (an upper service, a download that
// replaced the one offered). A program installed otherwise takes no Debian package.
bool IsOwnNewerPackage(const std::string& package) {
  const std::string own = platform::DebianPackage::OwnerOf(platform::KnownFolders::ExecutablePath());
  std::string refusal = "this program was installed from no package";
  if (own.empty() || !platform::DebianPackage::IsLaterPackageOf(package, own, std::string(), {}, refusal)) {
    CLOG(ERROR) << "refused to install " << package << ": " << refusal;
    return false;
  }
  return true;
}

}  // namespace

std::string VeskUpdateManager::DownloadDirectory() { return UpdateFolders::DownloadDirectory(); }

std::string VeskUpdateManager::ReadUpdateInfoFile() {
  std::ifstream file(UpdateInfoFilePath(), std::ios::binary);
  if (!file) {
    return std::string();
  }
  std::string line(kMaxPathLength, '\0');
  file.read(line.data(), static_cast<std::streamsize>(line.size()));
  line.resize(static_cast<size_t>(file.gcount()));
  return line.substr(0, line.find_first_of(std::string("\n\0", 2)));
}

std::wstring VeskUpdateManager::ReadUpdateInfoFileW() { return CommonUtils::AnsiToWide(ReadUpdateInfoFile()); }

bool VeskUpdateManager::WriteUpdateInfoFile(const std::string& packagePath) { return WriteRecord(packagePath); }

void VeskUpdateManager::ClearUpdateInfoFile() {
  // A record that cannot be cleared names a package the next look finds gone or refuses to run.
  WriteRecord(std::string());
}

bool VeskUpdateManager::PackageExists() {
  const std::string package = ReadUpdateInfoFile();
  std::error_code ec;
  return !package.empty() && fs::exists(package, ec);
}

std::string VeskUpdateManager::GetPackageVersion() {
  // A Debian package says its version in its control; a program in its version marker.
  const std::string package = ReadUpdateInfoFile();
  if (platform::DebianPackage::IsPackageFile(package)) {
    return platform::DebianPackage::Version(package);
  }
  return CommonUtils::WideToAnsi(CommonUtils::GetFileProductVersion(ReadUpdateInfoFileW(), true));
}

void VeskUpdateManager::RemovePackageFolder() {
  // The record comes from outside the program: only a folder inside the download folder goes.
  fs::path root;
  const fs::path package = ResolveInsideDownloadDirectory(ReadUpdateInfoFile(), root);
  const fs::path folder = package.parent_path();
  if (package.empty() || folder == root) {
    CLOG(WARNING) << "the package's folder is not one of the download folder's; kept";
    return;
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
}

bool VeskUpdateManager::RunPackage() {
  const std::string recorded = ReadUpdateInfoFile();
  fs::path root;
  const fs::path package = ResolveInsideDownloadDirectory(recorded, root);
  bool trusted = !package.empty() && platform::OwnerOnlyPath::WritableOnlyByOwner(package, false);
  for (fs::path folder = package.parent_path(); trusted; folder = folder.parent_path()) {
    trusted = platform::OwnerOnlyPath::WritableOnlyByOwner(folder, true);
    if (folder == root) {
      break;
    }
  }
  if (!trusted) {
    CLOG(ERROR) << "refused to start " << recorded
                << ": not a package of the download folder that only its owner can change";
    return false;
  }
  // Installed through the package manager, and waited for: its result decides. A downloaded file is
  // never started as a program: this runs as root in the elevated service.
  if (!IsOwnNewerPackage(package.string())) {
    return false;
  }
  installing_ = true;
  const bool installed = platform::DebianPackage::Install(package.string(), {});
  installing_ = false;
  return installed;
}

bool VeskUpdateManager::HandleStep() {
  CLOG(INFO) << "Do Update.";
  if (!PackageExists()) {
    return false;
  }
  StartPackageAndExit();
  return false;
}
