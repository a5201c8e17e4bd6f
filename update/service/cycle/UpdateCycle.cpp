#include "update/service/cycle/UpdateCycle.h"

#include <strings.h>

#include <map>
#include <memory>
#include <mutex>

#include "platform/log/Log.h"
#include "platform/paths/SafePath.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/apps/AppDownloadTable.h"
#include "update/service/apps/RecordOwner.h"
#include "update/service/apps/UpdateStop.h"
#include "update/service/apps/VersionOrder.h"
#include "update/service/endpoints/UptodateSocketClient.h"
#include "update/service/packages/DeltaUpdate.h"
#include "update/service/packages/PackageCheck.h"

namespace {

constexpr char kCloudOnly[] = "CIRROVA";

}  // namespace

void UpdateCycle::DownloadProgram(const std::string& configFile) {
  const std::string appKey = AppConfigFile::GetOwnerAppKey(configFile);
  AppDownloadTable::SetAppDownloading(appKey, true);
  {
    std::lock_guard<std::mutex> lock(OwnersLock(configFile));
    CLOG(INFO) << "----Begin DownloadProgram---- " << configFile;
    if (appKey.empty()) {
      CLOG(WARNING) << "appKey is empty:" << configFile;
    } else if (UpdateStop::IsRequested()) {
      CLOG(INFO) << "stop requested, no update cycle for " << appKey;
    } else {
      Run(configFile, appKey);
    }
  }
  AppDownloadTable::SetAppDownloading(appKey, false);
  CLOG(INFO) << "----End DownloadProgram---- ";
}

std::mutex& UpdateCycle::OwnersLock(const std::string& configFile) {
  // One lock for each owner of records: root and at most RecordLimit::kUsersInAll users.
  static std::mutex guard;
  static std::map<std::string, std::unique_ptr<std::mutex>> locks;
  std::string owner = "0";
  if (!RecordOwner::IsRootRecord(configFile)) {
    AppConfigFile::GetIniValue(configFile, AppConfigFile::kOwner, RecordOwner::kKey, owner);
  }
  std::lock_guard<std::mutex> lock(guard);
  std::unique_ptr<std::mutex>& owners = locks[owner];
  if (!owners) {
    owners = std::make_unique<std::mutex>();
  }
  return *owners;
}

bool UpdateCycle::PackageInPlace(const std::string& configFile) {
  const std::string version = AppConfigFile::GetOwnerVersion(configFile);
  const bool newer = !version.empty() && VersionOrder::IsVersionOlder(AppConfigFile::GetOwnerVersionBak(configFile), version);
  if (AppConfigFile::IsDeltaUpdate(configFile)) {
    CLOG(INFO) << "Is Delta Update";
    if (newer && DeltaUpdate::IsDeltaPrepared(configFile)) {
      CLOG(INFO) << "has prepare DeltaUpdate,stop download";
      return true;
    }
    return false;
  }
  CLOG(INFO) << "Is EXE Update";
  const std::string folder = AppConfigFile::AppDownloadFolder(AppConfigFile::GetOwnerAppKey(configFile));
  if (!version.empty() && !platform::SafePath::IsPlainName(version)) {
    CLOG(ERROR) << "Owner.Version is no plain name: " << version.substr(0, 100);
    return false;
  }
  const std::string path = folder + "/" + version + AppConfigFile::PackageExtension(configFile);
  if (newer && !folder.empty() && PackageCheck::CheckFileExist(path, AppConfigFile::GetOwnerMd5(configFile), false)) {
    CLOG(INFO) << "has download exe,stop download";
    return true;
  }
  return false;
}

void UpdateCycle::Run(const std::string& configFile, const std::string& appKey) {
  CLOG(INFO) << "appKey:" << appKey;
  if (PackageInPlace(configFile)) {
    return;
  }
  UptodateSocketClient client(configFile);
  client.upperIp = AppConfigFile::GetUpperServerIp(configFile);
  int port = 0;
  AppConfigFile::GetIniLong(configFile, port);
  client.upperPort = port == 0 ? kDefaultUpperPort : port;
  CLOG(INFO) << "upperip :" << client.upperIp << " |upperport :" << client.upperPort;
  bool updated = false;
  if (::strcasecmp(AppConfigFile::GetUpperUpdateType(configFile).c_str(), kCloudOnly) != 0 && !client.upperIp.empty()) {
    CLOG(INFO) << "-------------------start update from server----------------------";
    updated = client.UpdateFromUpperServer();
    CLOG(INFO) << "bUpdateFromServer : " << updated;
    CLOG(INFO) << "+++++++++++++++++++end update from server++++++++++++++++++++++++";
  }
  if (!updated) {
    if (UpdateStop::IsRequested()) {
      return;
    }
    CLOG(INFO) << "-------------------start update from cirrova----------------------";
    bool needUpdate = false;
    client.UpdateFromCirrova(needUpdate);
    CLOG(INFO) << "+++++++++++++++++++end update from cirrova++++++++++++++++++++++++";
    if (!needUpdate) {
      CLOG(INFO) << "not need update";
      return;
    }
  }
  if (!UpdateStop::IsRequested()) {
    client.DoUpdate();
  }
}
