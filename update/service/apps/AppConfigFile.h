#pragma once

#include <string>
#include <vector>

#include "platform/ini/IniFile.h"

// The application configuration files of the update service: one INI file per application in the
// configuration folder, named after its key, with the sections Owner, Upper, Lower and one per
// lower application. Nothing is cached: each call reads the file again. Writes go through
// platform::IniFile, which replaces the file under a folder lock, so writers on different threads
// or in different processes lose none of each other's keys.
//
// Where a call takes "file or key", a key names the file `<key>.ini` of the configuration folder
// and must be 40 lower-case hexadecimal digits; a path is taken only when it names a file directly
// in that folder (as the service's own listing gives them). Anything else reads as empty and
// fails to write, with a log line. Any thread.
class AppConfigFile {
 public:
  static constexpr char kOwner[] = "Owner";
  static constexpr char kUpper[] = "Upper";
  static constexpr char kLower[] = "Lower";
  // Owner key: the Debian package an administrator's registration names for a Linux application.
  static constexpr char kDebianPackage[] = "DebianPackage";

  // 40 lower-case hexadecimal digits.
  static bool IsAppKey(const std::string& text);
  // The configuration file of a key or the path itself (see above); empty when refused.
  static std::string ConfigFilePath(const std::string& fileOrKey);
  // The package folder of a key below the download folder; empty when `appKey` is no key.
  static std::string AppDownloadFolder(const std::string& appKey);
  static std::vector<std::string> ListConfigFiles();

  // False when the file cannot be read; true otherwise, with an empty value when the section or
  // key is missing.
  static bool GetIniValue(const std::string& file, const std::string& section, const std::string& key,
                          std::string& value);
  // Upper.ServerPort as a number: 0 when missing or no number.
  static bool GetIniLong(const std::string& file, int& port);

  static std::string GetOwnerAppKey(const std::string& fileOrKey);
  static std::string GetOwnerAppName(const std::string& fileOrKey);
  static std::string GetOwnerVersion(const std::string& fileOrKey);
  static std::string GetOwnerVersionBak(const std::string& fileOrKey);
  static std::string GetOwnerMd5(const std::string& fileOrKey);
  static std::string GetInstallDir(const std::string& fileOrKey);
  static std::string GetOwnerDebianPackage(const std::string& fileOrKey);
  static std::string GetUpperUpdateType(const std::string& fileOrKey);
  static std::string GetUpperServerIp(const std::string& fileOrKey);
  static std::string GetUpperServerAppKey(const std::string& fileOrKey);
  static std::string GetLowerVersion(const std::string& fileOrKey, const std::string& section);
  static std::string GetLowerVersionBak(const std::string& fileOrKey, const std::string& section);

  // Owner.UpdateType is exactly "Immediately".
  static bool IsUpdateImmediately(const std::string& fileOrKey);
  // Owner.IsDeltaUpdate is "true" in any case.
  static bool IsDeltaUpdate(const std::string& fileOrKey);
  // ".deb" when Platform of the section is exactly "Linux", else ".exe".
  static std::string PackageExtension(const std::string& fileOrKey, const std::string& section = kOwner);
  static std::string PackageExtensionOf(const std::string& platform);
  // "Linux" when Owner.Platform (Lower.Platform for `lower`) is exactly "Linux", else "Windows".
  static std::string PlatformName(const std::string& fileOrKey, bool lower);
  // Lower.AppKeys split at "," with spaces trimmed, in file order; pieces that are no key are
  // dropped with a log line.
  static std::vector<std::string> LowerAppKeys(const std::string& fileOrKey);
  static bool IsLowerApp(const std::string& fileOrKey, const std::string& appKey);

  static bool SetIniValue(const std::string& fileOrKey, const std::string& section, const std::string& key,
                          const std::string& value);
  static bool SetOwnerIniValue(const std::string& fileOrKey, const std::string& key, const std::string& value);
  // Several keys set and sections removed with one rewrite of the file.
  static bool SetIniValues(const std::string& fileOrKey, const std::vector<platform::IniFile::Entry>& entries,
                           const std::vector<std::string>& removedSections);
  // The file's section names in file order; empty when it cannot be read.
  static std::vector<std::string> SectionNames(const std::string& fileOrKey);

 private:
  static std::string Read(const std::string& fileOrKey, const std::string& section, const std::string& key);
};
