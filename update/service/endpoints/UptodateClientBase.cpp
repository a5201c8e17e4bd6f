#include "update/service/endpoints/UptodateClientBase.h"

#include "platform/log/Log.h"
#include "platform/paths/SafePath.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/apps/UpdateStop.h"
#include "update/service/cloud/CloudUrls.h"
#include "update/service/cloud/VeskUpdate.h"
#include "update/service/packages/DeltaUpdate.h"
#include "update/service/packages/InstallCheck.h"
#include "update/service/packages/PackageCheck.h"
#include "update/service/packages/PackageDownload.h"
#include "update/service/packages/PackageRunner.h"
#include "update/service/packages/ProgramOptions.h"

namespace {

const char* TrueOrFalse(bool value) { return value ? "true" : "false"; }

// A version from the cloud that can stand in a file name.
bool PlainVersion(const std::string& version) {
  if (platform::SafePath::IsPlainName(version)) {
    return true;
  }
  CLOG(ERROR) << "refused version from the cloud: " << version.substr(0, 100);
  return false;
}

}  // namespace

std::string UptodateClientBase::PackageFileName(const UpdateInfo& info) const {
  if (!PlainVersion(info.targetVersionCode) || (info.delta && !PlainVersion(info.originVersionCode))) {
    return std::string();
  }
  return info.delta ? info.originVersionCode + "-" + info.targetVersionCode + ".zip"
                    : info.targetVersionCode + AppConfigFile::PackageExtension(configFile);
}

bool UptodateClientBase::UpdateFromCirrova(bool& needUpdate) {
  const std::string url = CloudUrls::CloudUpdateUrlOfConfig(configFile);
  CLOG(INFO) << "UpdateFromCirrova Cirrova URL:" << url;
  UpdateInfo info;
  if (!VeskUpdate::GetUpdateInfoFromUrl(url, info)) {
    CLOG(ERROR) << "GetUpdateInfoFromUrl error URL:" << url;
    return false;
  }
  needUpdate = info.hasUpdate;
  if (info.hasUpdate) {
    HandleOwnerUpdate(info);
  } else {
    ProgramOptions::RemoveDownLoadPackage(AppConfigFile::GetOwnerAppKey(configFile));
  }
  if (!UpdateStop::IsRequested()) {
    DownloadUpdatePackageForLowerClient();
  }
  return true;
}

void UptodateClientBase::HandleOwnerUpdate(const UpdateInfo& info) {
  const std::string appKey = AppConfigFile::GetOwnerAppKey(configFile);
  const std::string fileName = PackageFileName(info);
  const std::string folder = AppConfigFile::AppDownloadFolder(appKey);
  if (fileName.empty() || folder.empty()) {
    return;
  }
  const std::string path = folder + "/" + fileName;
  ProgramOptions::RemoveOlderPackage(appKey, fileName);
  AppConfigFile::SetOwnerIniValue(configFile, "IsForceInstall", TrueOrFalse(info.isForceInstall));
  if (!PackageCheck::CheckFileExist(path, info.fileMd5, true) && !UpdateStop::IsRequested()) {
    DownloadUpdatePackage(info);
  }
  AppConfigFile::SetOwnerIniValue(configFile, "IsDeltaUpdate", TrueOrFalse(info.delta));
  if (UpdateStop::IsRequested() || !PackageCheck::CheckFileExist(path, info.fileMd5, true)) {
    return;
  }
  AppConfigFile::SetOwnerIniValue(configFile, "Version", info.targetVersionCode);
  AppConfigFile::SetOwnerIniValue(configFile, "MD5", info.fileMd5);
  if (info.delta && !DeltaUpdate::IsDeltaPrepared(configFile)) {
    AppConfigFile::SetOwnerIniValue(configFile, "DeltaReady", "false");
    DeltaUpdate::PrepareDeltaUpdate(configFile);
  }
}

bool UptodateClientBase::DownloadUpdatePackage(const UpdateInfo& info) {
  const std::string appKey = AppConfigFile::GetOwnerAppKey(configFile);
  if (appKey.empty()) {
    CLOG(ERROR) << "appkey is empty";
    return false;
  }
  const std::string fileName = PackageFileName(info);
  CLOG(INFO) << "Need download :" << TrueOrFalse(info.hasUpdate) << " |Download file name:" << fileName;
  std::string path;
  if (fileName.empty() || !PackageDownload::DownloadFromCirrova(info, fileName, path, appKey)) {
    CLOG(ERROR) << "Can't download app package from cirrova:";
    return false;
  }
  CLOG(INFO) << "Download file from Cirrova success: " << path;
  AppConfigFile::SetOwnerIniValue(configFile, "MD5", info.fileMd5);
  AppConfigFile::SetOwnerIniValue(configFile, "Version", info.targetVersionCode);
  return true;
}

void UptodateClientBase::DownloadUpdatePackageForLowerClient() {
  for (const std::string& lowerKey : AppConfigFile::LowerAppKeys(configFile)) {
    if (UpdateStop::IsRequested()) {
      return;
    }
    UpdateLowerApp(lowerKey);
  }
}

void UptodateClientBase::UpdateLowerApp(const std::string& lowerKey) {
  const std::string lowerVersion = AppConfigFile::GetLowerVersionBak(configFile, lowerKey);
  if (lowerVersion.empty()) {
    CLOG(WARNING) << "Lower App Version Is Empty,Ignore Update!!";
    return;
  }
  UpdateInfo info;
  if (!VeskUpdate::GetUpdateInfoFromUrl(CloudUrls::CloudUpdateUrl(lowerVersion, lowerKey), info)) {
    CLOG(ERROR) << "Get Lower App Update Info From Cirrova Failed!";
    return;
  }
  if (!info.hasUpdate) {
    CLOG(INFO) << "Lower App Need Not Update";
    return;
  }
  if (!PlainVersion(info.targetVersionCode)) {
    return;
  }
  const std::string fileName = info.targetVersionCode + AppConfigFile::PackageExtension(configFile, lowerKey);
  const std::string path = AppConfigFile::AppDownloadFolder(lowerKey) + "/" + fileName;
  AppConfigFile::SetIniValue(configFile, lowerKey, "IsForceInstall", TrueOrFalse(info.isForceInstall));
  std::string downloaded;
  if (PackageCheck::CheckFileExist(path, info.fileMd5, true)) {
    CLOG(INFO) << lowerKey << " , Download file is exist!";
  } else {
    CLOG(INFO) << "Begin DownLoad app:" << lowerKey;
    if (!PackageDownload::DownloadFromCirrova(info, fileName, downloaded, lowerKey)) {
      CLOG(ERROR) << "Download file from Cirrova faild:" << lowerKey;
      return;
    }
    CLOG(INFO) << "Download file from Cirrova success:" << downloaded;
  }
  AppConfigFile::SetIniValue(configFile, lowerKey, "Version", info.targetVersionCode);
  AppConfigFile::SetIniValue(configFile, lowerKey, "MD5", info.fileMd5);
}

void UptodateClientBase::DoUpdate() {
  if (!AppConfigFile::IsUpdateImmediately(configFile)) {
    CLOG(INFO) << "IsUpdateImmediately return false";
    return;
  }
  const std::string appKey = AppConfigFile::GetOwnerAppKey(configFile);
  const std::string version = AppConfigFile::GetOwnerVersion(configFile);
  const std::string md5 = AppConfigFile::GetOwnerMd5(configFile);
  const std::string folder = AppConfigFile::AppDownloadFolder(appKey);
  if (folder.empty() || !platform::SafePath::IsPlainName(version)) {
    CLOG(ERROR) << "no installer for version " << version.substr(0, 100);
    return;
  }
  const std::string path = folder + "/" + version + AppConfigFile::PackageExtension(configFile);
  CLOG(INFO) << "version:" << version << " |md5:" << md5 << " |filePath:" << path;
  if (!PackageCheck::CheckFileExist(path, md5, true)) {
    CLOG(WARNING) << "CheckFileExist return false";
    return;
  }
  if (InstallCheck::KeepIfInstallable(configFile, path)) {
    PackageRunner::DoExecSilent(path);
  }
}
