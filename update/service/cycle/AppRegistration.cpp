#include "update/service/cycle/AppRegistration.h"

#include <vector>

#include "platform/ini/IniFile.h"
#include "platform/log/Log.h"
#include "platform/packages/DebianPackage.h"
#include "platform/paths/SafePath.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/apps/RecordOwner.h"
#include "update/service/apps/VersionOrder.h"
#include "update/service/packages/InstallFolder.h"

namespace {

std::string Fault(const std::string& appKey, const std::string& version, const std::string& installDir,
                  const std::string& appName, const std::string& platform, const std::string& debianPackage) {
  if (!AppConfigFile::IsAppKey(appKey)) {
    return "the application key is no key";
  }
  if (!platform::SafePath::IsPlainName(version) || !VersionOrder::IsVersion(version)) {
    return "the version is no version";
  }
  const std::string folderFault = InstallFolder::Fault(installDir);
  if (!folderFault.empty()) {
    return "the installation folder is refused: " + folderFault;
  }
  if (!platform::SafePath::IsPlainName(appName)) {
    return "the application name is no plain name";
  }
  if (platform != "Linux" && platform != "Windows") {
    return "the platform is neither Linux nor Windows";
  }
  if (platform == "Linux" && !platform::DebianPackage::IsPackageName(debianPackage)) {
    return "a Linux application names the Debian package it was installed from";
  }
  if (platform != "Linux" && !debianPackage.empty()) {
    return "only a Linux application names a Debian package";
  }
  return std::string();
}

}  // namespace

std::string AppRegistration::Register(const std::string& appKey, const std::string& version,
                                      const std::string& installDir, const std::string& appName,
                                      const std::string& platform, const std::string& debianPackage) {
  const std::string fault = Fault(appKey, version, installDir, appName, platform, debianPackage);
  if (!fault.empty()) {
    CLOG(ERROR) << "registration refused: " << fault;
    return fault;
  }
  const std::string configFile = AppConfigFile::ConfigFilePath(appKey);
  std::vector<std::string> removed;
  std::string registeredBy;
  AppConfigFile::GetIniValue(configFile, AppConfigFile::kOwner, RecordOwner::kKey, registeredBy);
  if (!registeredBy.empty() && registeredBy != "0") {
    // Whatever another user recorded goes: nothing of it was the administrator's.
    removed = AppConfigFile::SectionNames(configFile);
    CLOG(WARNING) << "the record of " << appKey << " was a user's: replaced whole";
  }
  const std::string owner = AppConfigFile::kOwner;
  const std::vector<platform::IniFile::Entry> entries{{owner, "AppKey", appKey},
                                                      {owner, "VersionBak", version},
                                                      {owner, "InstallDir", installDir},
                                                      {owner, "AppName", appName},
                                                      {owner, "Platform", platform},
                                                      {owner, AppConfigFile::kDebianPackage, debianPackage},
                                                      {owner, RecordOwner::kKey, "0"}};
  if (!AppConfigFile::SetIniValues(configFile, entries, removed)) {
    CLOG(ERROR) << "registration not written: " << configFile;
    return "the record could not be written";
  }
  CLOG(INFO) << "registered " << appKey << " version " << version << " in " << installDir << " as root's";
  return std::string();
}
