#include "repair/MachineSettings.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/ini/IniFile.h"
#include "platform/log/Log.h"
#include "repair/VersionFolders.h"

namespace fs = std::filesystem;

namespace {

constexpr mode_t kSettingsMode = 0644;

// Every key of every section of the file.
std::vector<platform::IniFile::Entry> Entries(const std::string& path) {
  std::vector<platform::IniFile::Entry> entries;
  for (const std::string& section : platform::IniFile::ReadSectionNames(path)) {
    for (const std::string& key : platform::IniFile::ReadKeys(path, section)) {
      std::string value;
      if (platform::IniFile::ReadString(path, section, key, value)) {
        entries.push_back({section, key, value});
      }
    }
  }
  return entries;
}

}  // namespace

void MachineSettings::CarryOver(const std::string& installRoot, const std::string& ownFolderName,
                                const std::string& settings) {
  std::error_code ec;
  const fs::path target = fs::weakly_canonical(settings, ec);
  if (ec) {
    CLOG(WARNING) << "cannot resolve " << settings << ": " << ec.message();
    return;
  }
  for (const auto& version : VersionFolders::List(installRoot)) {
    if (version.second == ownFolderName) {
      continue;
    }
    const fs::path folder = fs::path(installRoot) / version.second;
    const fs::path old = folder / "corvane" / "config.ini";
    if (!fs::is_regular_file(fs::symlink_status(old, ec)) || fs::equivalent(old, target, ec)) {
      continue;
    }
    const std::vector<platform::IniFile::Entry> entries = Entries(old.string());
    if (!entries.empty() && !platform::IniFile::WriteStrings(target.string(), entries, {}, kSettingsMode)) {
      CLOG(ERROR) << "the settings of " << old.string() << " could not go into " << target.string() << "; kept";
      continue;
    }
    CLOG(INFO) << entries.size() << " settings of " << old.string() << " carried over into " << target.string();
    fs::remove(old, ec);
    // Only what is empty goes: the folder of the file, and the version folder when its programs
    // are gone already.
    fs::remove(old.parent_path(), ec);
    fs::remove(folder, ec);
  }
}
