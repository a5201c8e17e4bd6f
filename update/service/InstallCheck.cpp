#include "update/service/InstallCheck.h"

#include "platform/log/Log.h"
#include "update/service/AppConfigFile.h"
#include "update/service/PackageSignature.h"
#include "update/service/VersionOrder.h"
#include "update/service/VeskUpdateSettings.h"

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

bool InstallCheck::MayInstall(const std::string& configFile, const std::string& path) {
  return IsNoDowngrade(configFile) && SignatureHolds(path);
}
