#include "update/service/packages/InstallCheck.h"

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
  if (!platform::DebianPackage::IsPackageFile(path)) {
    if (AppConfigFile::PlatformName(configFile, false) != "Linux" &&
        AppConfigFile::GetOwnerDebianPackage(configFile).empty()) {
      return true;
    }
    CLOG(ERROR) << "nothing of the file runs: a Linux record installs a Debian package and nothing else: " << path;
    return false;
  }
  std::string refusal;
  std::string package;
  std::string version;
  const std::string named = AppConfigFile::GetOwnerDebianPackage(configFile);
  const std::string offered = AppConfigFile::GetOwnerVersion(configFile);
  if (!RecordOwner::IsRegisteredByRoot(configFile)) {
    refusal = "its record was not registered by root";
  } else if (!platform::DebianPackage::IsPackageName(named)) {
    refusal = "its record names no Debian package";
  } else if (!platform::DebianPackage::Fields(path, package, version)) {
    refusal = "its control cannot be read";
  } else if (package != named) {
    refusal = "it is the package " + package.substr(0, 100) + ", the record names " + named;
  } else if (version != offered) {
    refusal = "it is version " + version.substr(0, 100) + ", " + offered.substr(0, 100) + " was offered";
  } else {
    const std::string installed = platform::DebianPackage::InstalledVersion(package);
    const std::string recorded = AppConfigFile::GetOwnerVersionBak(configFile);
    for (const std::string& before : {installed, recorded}) {
      if (!before.empty() && !platform::DebianPackage::IsLater(version, before)) {
        refusal = "version " + version + " is not later than the installed " + before.substr(0, 100);
        break;
      }
    }
  }
  if (refusal.empty()) {
    return true;
  }
  CLOG(ERROR) << "the package is not installed: " << refusal << ": " << path;
  return false;
}

bool InstallCheck::MayInstall(const std::string& configFile, const std::string& path) {
  return IsNoDowngrade(configFile) && SignatureHolds(path) && IsTheRecordsDebianPackage(configFile, path);
}
