#include "core/settings/SettingsPaths.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/identity/MachineCode.h"
#include "core/notify/Singleton.h"
#include "core/utils/CommonUtils.h"
#include "core/utils/FillOnceCache.h"
#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"
#include "platform/text/TextCodec.h"

namespace fs = std::filesystem;

namespace {

constexpr char kBrandFolder[] = "Tavix";

bool CreateFileWithParents(const fs::path& path) {
  std::error_code error;
  if (path.has_parent_path() && !fs::exists(path.parent_path(), error)) {
    if (!platform::KnownFolders::EnsureDirectory(path.parent_path().string())) {
      CLOG(WARNING) << "cannot create the folder of " << path.string() << ", errno " << errno;
    }
  }
  // Appending never truncates a file that exists after all.
  std::ofstream file(path, std::ios::out | std::ios::app | std::ios::binary);
  return static_cast<bool>(file);
}

bool Exists(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  return !error && status.type() != fs::file_type::not_found && status.type() != fs::file_type::none;
}

}  // namespace

std::string GetAppDataDirectoryA() {
  static FillOnceCache<std::string> cache;
  return cache.Get([] {
    // Made for this user alone when it is missing; the user's own one keeps its mode.
    const std::string folder = platform::KnownFolders::RoamingAppData();
    if (!platform::KnownFolders::EnsureDirectory(folder, 0700)) {
      CLOG(WARNING) << "cannot create " << folder;
    }
    return folder;
  });
}

std::string GetExeStemA() {
  static FillOnceCache<std::string> cache;
  return cache.Get([] { return fs::path(platform::KnownFolders::ExecutablePath()).stem().string(); });
}

std::wstring GetExeStemW() {
  static FillOnceCache<std::wstring> cache;
  return cache.Get([] { return CommonUtils::Utf8ToWide(GetExeStemA()); });
}

std::string GetConfigDirectoryA() {
  static FillOnceCache<std::string> cache;
  return cache.Get([] {
    // The brand's and the program's folders hold the settings and logs: this user's alone, so that
    // no other account lists them or holds anything of them open.
    fs::path folder(GetAppDataDirectoryA());
    for (const std::string& level : {std::string(kBrandFolder), GetExeStemA()}) {
      folder /= level;
      if (!platform::KnownFolders::EnsurePrivateDirectory(folder.string())) {
        CLOG(WARNING) << "cannot make " << folder.string() << " this user's alone, errno " << errno;
      }
    }
    return folder.string();
  });
}

std::wstring GetConfigDirectoryW() {
  static FillOnceCache<std::wstring> cache;
  return cache.Get([] { return platform::TextCodec::PathToWide(fs::path(GetConfigDirectoryA())); });
}

std::wstring ResolveExeRelativePath(const std::wstring& path) {
  const fs::path given = platform::TextCodec::WideToPath(path);
  if (given.empty() && !path.empty()) {
    return std::wstring();  // refused: anything else would name another file
  }
  return platform::TextCodec::PathToWide(CommonUtils::ResolveModulePath(given.native()));
}

bool PathExists(const std::wstring& path) { return Exists(platform::TextCodec::WideToPath(path)); }

bool PathExistsA(const std::string& path) { return Exists(fs::path(path)); }

bool CreateEmptyFile(const std::wstring& path) {
  const fs::path file = platform::TextCodec::WideToPath(path);
  return !file.empty() && CreateFileWithParents(file);
}

bool CreateEmptyFileA(const std::string& path) { return CreateFileWithParents(fs::path(path)); }

std::string GetMachineCodeText() { return Singleton<MachineCode>::Instance()->GetMachineCode(); }
