#include "update/service/apps/AppConfigFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/ini/IniFile.h"
#include "platform/log/Log.h"
#include "update/protocol/UpdateFolders.h"
#include "update/service/common/ServiceFiles.h"

namespace fs = std::filesystem;

namespace {

constexpr char kLinux[] = "Linux";

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool AppConfigFile::IsAppKey(const std::string& text) {
  return text.size() == 40 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string AppConfigFile::ConfigFilePath(const std::string& fileOrKey) {
  const std::string folder = UpdateFolders::ConfigDirectory();
  if (IsAppKey(fileOrKey)) {
    return folder + "/" + fileOrKey + ".ini";
  }
  const fs::path path(fileOrKey);
  if (fileOrKey.find('/') != std::string::npos && path.parent_path() == fs::path(folder) &&
      ServiceFiles::IsPlainName(path.filename().string())) {
    return fileOrKey;
  }
  CLOG(WARNING) << "refused as a configuration file: " << fileOrKey.substr(0, 300);
  return std::string();
}

std::string AppConfigFile::AppDownloadFolder(const std::string& appKey) {
  if (!IsAppKey(appKey)) {
    CLOG(WARNING) << "no application key: " << appKey.substr(0, 300);
    return std::string();
  }
  return UpdateFolders::DownloadDirectory() + "/" + appKey;
}

std::vector<std::string> AppConfigFile::ListConfigFiles() {
  return ServiceFiles::ListDirectoryFiles(UpdateFolders::ConfigDirectory());
}

bool AppConfigFile::GetIniValue(const std::string& file, const std::string& section, const std::string& key,
                                std::string& value) {
  value.clear();
  if (file.empty() || !ServiceFiles::FileExists(file)) {
    return false;
  }
  platform::IniFile::ReadString(file, section, key, value);
  return true;
}

bool AppConfigFile::GetIniLong(const std::string& file, int& port) {
  std::string text;
  const bool read = GetIniValue(file, kUpper, "ServerPort", text);
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  port = (text.empty() || *end != '\0' || number < 0 || number > 65535) ? 0 : static_cast<int>(number);
  return read;
}

std::string AppConfigFile::Read(const std::string& fileOrKey, const std::string& section, const std::string& key) {
  std::string value;
  GetIniValue(ConfigFilePath(fileOrKey), section, key, value);
  return value;
}

std::string AppConfigFile::GetOwnerAppKey(const std::string& f) { return Read(f, kOwner, "AppKey"); }
std::string AppConfigFile::GetOwnerAppName(const std::string& f) { return Read(f, kOwner, "AppName"); }
std::string AppConfigFile::GetOwnerVersion(const std::string& f) { return Read(f, kOwner, "Version"); }
std::string AppConfigFile::GetOwnerVersionBak(const std::string& f) { return Read(f, kOwner, "VersionBak"); }
std::string AppConfigFile::GetOwnerMd5(const std::string& f) { return Read(f, kOwner, "MD5"); }
std::string AppConfigFile::GetInstallDir(const std::string& f) { return Read(f, kOwner, "InstallDir"); }
std::string AppConfigFile::GetOwnerDebianPackage(const std::string& f) { return Read(f, kOwner, kDebianPackage); }
std::string AppConfigFile::GetUpperUpdateType(const std::string& f) { return Read(f, kUpper, "UpdateType"); }
std::string AppConfigFile::GetUpperServerIp(const std::string& f) { return Read(f, kUpper, "ServerIp"); }
std::string AppConfigFile::GetUpperServerAppKey(const std::string& f) { return Read(f, kUpper, "UpdateServerAppKey"); }

std::string AppConfigFile::GetLowerVersion(const std::string& f, const std::string& section) {
  return Read(f, section, "Version");
}

std::string AppConfigFile::GetLowerVersionBak(const std::string& f, const std::string& section) {
  return Read(f, section, "VersionBak");
}

bool AppConfigFile::IsUpdateImmediately(const std::string& f) { return Read(f, kOwner, "UpdateType") == "Immediately"; }

bool AppConfigFile::IsDeltaUpdate(const std::string& f) { return EqualsIgnoringCase(Read(f, kOwner, "IsDeltaUpdate"), "true"); }

std::string AppConfigFile::PackageExtension(const std::string& f, const std::string& section) {
  return PackageExtensionOf(Read(f, section, "Platform"));
}

std::string AppConfigFile::PackageExtensionOf(const std::string& platform) { return platform == kLinux ? ".deb" : ".exe"; }

std::string AppConfigFile::PlatformName(const std::string& f, bool lower) {
  return Read(f, lower ? kLower : kOwner, "Platform") == kLinux ? kLinux : "Windows";
}

std::vector<std::string> AppConfigFile::LowerAppKeys(const std::string& f) {
  std::vector<std::string> keys;
  for (const std::string& key : ServiceFiles::SplitAndTrim(Read(f, kLower, "AppKeys"), ',')) {
    if (IsAppKey(key)) {
      keys.push_back(key);
    } else if (!key.empty()) {
      CLOG(WARNING) << "dropped a lower application key that is no key: " << key.substr(0, 300);
    }
  }
  return keys;
}

bool AppConfigFile::IsLowerApp(const std::string& f, const std::string& appKey) {
  const auto keys = LowerAppKeys(f);
  return std::find(keys.begin(), keys.end(), appKey) != keys.end();
}

bool AppConfigFile::SetIniValue(const std::string& fileOrKey, const std::string& section, const std::string& key,
                                const std::string& value) {
  const std::string file = ConfigFilePath(fileOrKey);
  if (file.empty() || !ServiceFiles::CreateDirectoryIfMissing(fs::path(file).parent_path().string())) {
    return false;
  }
  if (!platform::IniFile::WriteString(file, section, key, value, 0644)) {
    CLOG(ERROR) << "cannot write " << section << "." << key << " of " << file;
    return false;
  }
  return true;
}

bool AppConfigFile::SetIniValues(const std::string& fileOrKey, const std::vector<platform::IniFile::Entry>& entries,
                                 const std::vector<std::string>& removedSections) {
  const std::string file = ConfigFilePath(fileOrKey);
  if (file.empty() || !ServiceFiles::CreateDirectoryIfMissing(fs::path(file).parent_path().string())) {
    return false;
  }
  if (!platform::IniFile::WriteStrings(file, entries, removedSections, 0644)) {
    CLOG(ERROR) << "cannot write " << entries.size() << " keys of " << file;
    return false;
  }
  return true;
}

std::vector<std::string> AppConfigFile::SectionNames(const std::string& fileOrKey) {
  const std::string file = ConfigFilePath(fileOrKey);
  return file.empty() ? std::vector<std::string>() : platform::IniFile::ReadSectionNames(file);
}

bool AppConfigFile::SetOwnerIniValue(const std::string& fileOrKey, const std::string& key, const std::string& value) {
  return SetIniValue(fileOrKey, kOwner, key, value);
}
