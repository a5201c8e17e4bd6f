#include "update/service/packages/InstallCheck.h"

#include <filesystem>
#include <system_error>

#include "platform/log/Log.h"
#include "platform/packages/DebianPackage.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/apps/RecordOwner.h"
#include "update/service/apps/VersionOrder.h"
#include "update/service/cloud/PackageSignature.h"
#include "update/service/common/VeskUpdateSettings.h"

bool InstallCheck::SignatureHolds(const std::string& path) {
  const std::string keyFile = VeskUpdateSettings::PackageKeyFile();
  if (keyFile.empty() || PackageSignature::VerifyKept(path, keyFile)) {
    return true;
  }
  CLOG(ERROR) << "nothing of the package runs: with a package key set, its kept signature must hold: " << path;
  return false;
}

bool InstallCheck::IsNoDowngrade(const std::string& configFile) {
  const std::string installed = AppConfigFile::GetOwnerVersionBak(configFile);
  const std::string offered = AppConfigFile::GetOwnerVersion(configFile);
  if (installed.empty() || !VersionOrder::IsVersionOlder(offered, installed)) {
    return true;
  }
  CLOG(ERROR) << "not installed: version " << offered.substr(0, 100) << " is older than the installed "
              << installed.substr(0, 100);
  return false;
}

bool InstallCheck::IsTheRecordsDebianPackage(const std::string& configFile, const std::string& path) {
  const bool debianRecord = AppConfigFile::PlatformName(configFile, false) == "Linux" ||
                            !AppConfigFile::GetOwnerDebianPackage(configFile).empty();
  if (!debianRecord && !platform::DebianPackage::IsPackageFile(path)) {
    return true;
  }
  std::string refusal;
  if (!RecordOwner::IsRegisteredByRoot(configFile)) {
    refusal = "its record was not registered by root";
  } else if (platform::DebianPackage::IsLaterPackageOf(path, AppConfigFile::GetOwnerDebianPackage(configFile),
                                                       AppConfigFile::GetOwnerVersion(configFile),
                                                       {AppConfigFile::GetOwnerVersionBak(configFile)}, refusal)) {
    return true;
  }
  CLOG(ERROR) << "nothing of the file runs: " << refusal << ": " << path;
  return false;
}

bool InstallCheck::MayInstall(const std::string& configFile, const std::string& path) {
  return IsNoDowngrade(configFile) && SignatureHolds(path) && IsTheRecordsDebianPackage(configFile, path);
}

bool InstallCheck::KeepIfInstallable(const std::string& configFile, const std::string& path) {
  if (MayInstall(configFile, path)) {
    return true;
  }
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  std::filesystem::remove(PackageSignature::FileFor(path), ignored);
  CLOG(WARNING) << "removed " << path << ": it may not be installed, so it is kept for no one";
  return false;
}
