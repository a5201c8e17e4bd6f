#include "update/service/UptodateServerBase.h"

#include <strings.h>

#include <set>
#include <vector>

#include "core/analytics/UserAnalytics.h"
#include "platform/log/Log.h"
#include "platform/paths/SafePath.h"
#include "update/protocol/ProtocolMessage.h"
#include "update/protocol/ServerClient.pb.h"
#include "update/protocol/UpdateCommands.h"
#include "update/service/AppConfigFile.h"
#include "update/service/AppDownloadTable.h"
#include "update/service/CloudUrls.h"
#include "update/service/DeltaUpdate.h"
#include "update/service/DownloadThreads.h"
#include "update/service/EnvManager.h"
#include "update/service/InstallFolder.h"
#include "update/service/PackageCheck.h"
#include "update/service/ProgramOptions.h"
#include "update/service/RecordOwner.h"
#include "update/service/ServiceFiles.h"
#include "update/service/VersionOrder.h"
#include "update/service/VeskUpdate.h"

using veskupdate::server::app::AppInfo;
using veskupdate::server::app::RequestMessage;
using veskupdate::server::app::UpdateMessage;

namespace {

constexpr char kUpdateRequestEvent[] = "VU_Update_Request";
constexpr char kAutoUpdate[] = "AutoUpdate";
constexpr char kManualUpdate[] = "ManualUpdate";
constexpr char kPushToAppEnd[] = "\n=============End PushToApp=============\n";
constexpr char kPushToAppLastLine[] = "\n=============End PushToApp=============programThrdID:";
// Texts from a peer are logged at most this long.
constexpr size_t kShownLength = 300;

std::string Shown(const std::string& text) { return text.substr(0, kShownLength); }

// Why a request is refused before anything is recorded; empty when it may be served.
std::string RequestFault(const RequestMessage& request, const std::string& installDir) {
  if (!AppConfigFile::IsAppKey(request.appkey())) {
    return "appKey is no key: " + Shown(request.appkey());
  }
  if (request.app_size() > UptodateServerBase::kMaxLowerApps) {
    return "it lists " + std::to_string(request.app_size()) + " lower applications, at most " +
           std::to_string(UptodateServerBase::kMaxLowerApps) + " are served";
  }
  for (const auto& lower : request.app()) {
    if (!AppConfigFile::IsAppKey(lower.appkey())) {
      return "a lower application's key is no key: " + Shown(lower.appkey());
    }
  }
  const std::string folderFault = InstallFolder::Fault(installDir);
  if (!folderFault.empty()) {
    return "installDir " + Shown(installDir) + " is refused, " + folderFault;
  }
  return std::string();
}

// The request's record in one write. The installation folder and the application name place the
// folders a delta update writes and runs scripts from as root, so only a privileged peer sets them;
// an application registered by a user gets them from the administrator's configuration file.
void RecordApplication(const std::string& configFile, const RequestMessage& request, const std::string& installDir,
                       const std::string& type, uid_t peer) {
  using Entry = platform::IniFile::Entry;
  const std::string owner = AppConfigFile::kOwner;
  std::vector<Entry> entries{{owner, "AppKey", request.appkey()},
                             {owner, "Platform", request.platform()},
                             {owner, "VersionBak", request.version()},
                             {owner, "UpdateType", type}};
  std::string registeredBy;
  AppConfigFile::GetIniValue(configFile, owner, RecordOwner::kKey, registeredBy);
  if (registeredBy.empty()) {
    entries.push_back({owner, RecordOwner::kKey, std::to_string(peer)});
  }
  if (RecordOwner::IsPrivileged(peer)) {
    entries.push_back({owner, "AppName", request.appname()});
    entries.push_back({owner, "InstallDir", installDir});
    if (!request.ip().empty()) {
      entries.push_back({AppConfigFile::kUpper, "ServerIp", request.ip()});
      entries.push_back({AppConfigFile::kUpper, "UpdateServerAppKey", request.upperappkey()});
    }
  } else {
    if (installDir != AppConfigFile::GetInstallDir(configFile) ||
        request.appname() != AppConfigFile::GetOwnerAppName(configFile)) {
      CLOG(WARNING) << "installDir and appName not recorded: only root sets them, the peer is user " << peer;
    }
    if (!request.ip().empty()) {
      CLOG(WARNING) << "upper service address not recorded: only root chooses it, the peer is user " << peer;
    }
  }
  std::vector<std::string> removed;
  if (request.app_size() > 0) {
    std::set<std::string> listed;
    std::string keys;
    for (const auto& lower : request.app()) {
      entries.push_back({lower.appkey(), "Version", lower.version()});
      entries.push_back({lower.appkey(), "VersionBak", lower.version()});
      entries.push_back({lower.appkey(), "Platform", lower.platform()});
      if (listed.insert(lower.appkey()).second) {
        keys += (keys.empty() ? "" : ",") + lower.appkey();
      }
    }
    entries.push_back({AppConfigFile::kLower, "AppKeys", keys});
    // Sections of lower applications no longer listed go, so that a file holds at most one
    // request's worth of them.
    for (const std::string& section : AppConfigFile::SectionNames(configFile)) {
      if (AppConfigFile::IsAppKey(section) && listed.count(section) == 0) {
        removed.push_back(section);
      }
    }
  }
  if (!AppConfigFile::SetIniValues(configFile, entries, removed)) {
    CLOG(ERROR) << "the request's record was not written: " << configFile;
  }
}

}  // namespace

bool UptodateServerBase::Dispatch(const std::string& identity, const std::string& command, const std::string& payload,
                                  uid_t peer, const char* receiveLog) {
  using Handler = void (UptodateServerBase::*)(const std::string&, const std::string&, uid_t);
  const struct {
    const char* id;
    const char* name;
    Handler handler;
  } handlers[] = {
      {UpdateCommands::UPDATE_CMD_APP_REQ, "UPDATE_CMD_APP_REQ", &UptodateServerBase::PushToApp},
      {UpdateCommands::UPDATE_CMD_CLIENT_REQ, "UPDATE_CMD_CLIENT_REQ", &UptodateServerBase::PushToClient},
      {UpdateCommands::UPDATE_CMD_CONFIRM, "UPDATE_CMD_CONFIRM", &UptodateServerBase::HandleUpdateConfirmMessage},
  };
  for (const auto& entry : handlers) {
    if (command == entry.id) {
      CLOG(INFO) << receiveLog << entry.name;
      (this->*entry.handler)(identity, payload, peer);
      return true;
    }
  }
  return false;
}

void UptodateServerBase::PushToApp(const std::string& identity, const std::string& payload, uid_t peer) {
  CLOG(INFO) << "\n=============Being PushToApp=============\n";
  UserAnalytics::Accumulate(kUpdateRequestEvent, "");
  RequestMessage request;
  ProtocolMessage::Parse(payload, request);
  std::string installDir = request.installdir();
  while (installDir.size() > 1 && installDir.back() == '/') {
    installDir.pop_back();
  }
  const std::string type = request.updatetype() == RequestMessage::UPDATE_AUTO ? kAutoUpdate : kManualUpdate;
  CLOG(INFO) << "PushToApp Version=" << Shown(request.version()) << ", AppKey=" << Shown(request.appkey())
             << ", AppName=" << Shown(request.appname()) << ", Platform=" << Shown(request.platform())
             << ", UpdateType=" << type;
  const std::string fault = RequestFault(request, installDir);
  if (!fault.empty()) {
    CLOG(WARNING) << "request refused, " << fault;
    EndPushToAppWithoutUpdate(identity);
    return;
  }
  const std::string appKey = request.appkey();
  const std::string configFile = AppConfigFile::ConfigFilePath(appKey);
  const bool exists = ServiceFiles::PathExists(configFile) || ServiceFiles::EnsureFile(configFile);
  if (!exists || (type == kAutoUpdate && EnvManager::Instance().CheckRestoreSotfwareExist())) {
    CLOG(INFO) << (exists ? "RestoreSoftware exist, donot update it."
                          : "config file not exist, donot update it:" + configFile);
    EndPushToAppWithoutUpdate(identity);
    return;
  }
  const bool mayChange = RecordOwner::MayChange(configFile, peer);
  // An application the administrator registered is checked for every user who asks, as root
  // recorded it: nothing of the request is recorded.
  const bool checked = mayChange || RecordOwner::IsRootRecord(configFile);
  CloudAnswer cloud = CloudAnswer::kUpdate;
  if (mayChange) {
    RecordApplication(configFile, request, installDir, type, peer);
  } else if (checked) {
    CLOG(INFO) << "the record of " << appKey << " is root's: user " << peer
               << " is answered from its check and records nothing";
  } else {
    CLOG(WARNING) << "the record of " << appKey << " belongs to another user: user " << peer
                  << " is answered from it and changes nothing";
  }
  if (checked) {
    cloud = TakeCloudAnswer(configFile);
    if (cloud == CloudAnswer::kNoUpdate) {
      EndPushToAppWithoutUpdate(identity);
      return;
    }
  }
  const std::string newVersion = AppConfigFile::GetOwnerVersion(configFile);
  CLOG(INFO) << "PushToApp New Version:" << newVersion;

  const bool delta = AppConfigFile::IsDeltaUpdate(configFile);
  const bool newer = !newVersion.empty() && VersionOrder::IsVersionOlder(request.version(), newVersion);
  std::string path;
  bool canUpdate = false;
  if (delta) {
    CLOG(INFO) << "Is Delta Update";
    path = DeltaUpdate::NewVersionFolder(configFile);
    canUpdate = newer && DeltaUpdate::IsDeltaPrepared(configFile);
    if (!canUpdate && checked) {
      AppConfigFile::SetOwnerIniValue(configFile, "DeltaReady", "false");
    }
  } else {
    CLOG(INFO) << "Is EXE Update";
    path = InstallerPath(configFile);
    canUpdate = newer && !path.empty() &&
                PackageCheck::CheckFileExist(path, AppConfigFile::GetOwnerMd5(configFile), false);
  }
  CLOG(INFO) << "bAppCanUpdate : " << canUpdate << " |absoluteFilePath : " << path;
  if (canUpdate) {
    UpdateMessage answer;
    std::string force;
    AppConfigFile::GetIniValue(configFile, AppConfigFile::kOwner, "IsForceInstall", force);
    answer.set_updatecode(force == "true" ? UpdateMessage::FORCE_UPDATE : UpdateMessage::UPDATE);
    answer.set_updatefilename(path);
    answer.set_updatefiletype(delta ? UpdateMessage::DELTA : UpdateMessage::INSTALLER);
    answer.set_updateversion(newVersion);
    CLOG(INFO) << "SendData:UPDATE_CMD_REP";
    SendMessage(identity, ProtocolMessage::Serialize(answer), UpdateCommands::UPDATE_CMD_REP);
    CLOG(INFO) << kPushToAppLastLine << "0x{Not-any-thread}";
    return;
  }
  if (cloud == CloudAnswer::kNotAsked) {
    // UPDATE_NOT_EXIST would tell the application it is up to date though nothing was checked; with
    // no answer it ends its wait and reports that the check could not be made. Nothing is
    // downloaded: the cloud that could not be asked would be asked for it.
    CLOG(WARNING) << "the cloud could not be asked and no update is ready: no answer";
    CLOG(INFO) << kPushToAppEnd;
    return;
  }
  SendNotExist(identity);
  std::string threadId = "{Not-any-thread}";
  if (!checked) {
    CLOG(INFO) << "no download for a peer the record does not belong to";
  } else if (AppDownloadTable::IsAppDownloading(appKey)) {
    CLOG(INFO) << "IsRunningProgram:" << appKey;
  } else {
    CLOG(INFO) << "!IsRunningProgram DownloadProgram:" << appKey;
    threadId = downloads_.Start(configFile);
  }
  CLOG(INFO) << kPushToAppLastLine << "0x" << threadId;
}

UptodateServerBase::CloudAnswer UptodateServerBase::TakeCloudAnswer(const std::string& configFile) {
  const std::string appKey = AppConfigFile::GetOwnerAppKey(configFile);
  const std::string url = CloudUrls::CloudUpdateUrlOfConfig(configFile);
  CLOG(INFO) << "PushToApp Cirrova URL:" << url;
  UpdateInfo info;
  if (!VeskUpdate::GetUpdateInfoFromUrl(url, info)) {
    // The packages stay: a cloud that cannot be asked says nothing about them, and one that is
    // ready is still offered.
    CLOG(WARNING) << "update query failed, only a ready update is offered";
    return CloudAnswer::kNotAsked;
  }
  if (!info.hasUpdate) {
    ProgramOptions::RemoveDownLoadPackage(appKey);
    return CloudAnswer::kNoUpdate;
  }
  const std::string packageName = info.delta ? info.originVersionCode + "-" + info.targetVersionCode + ".zip"
                                             : info.targetVersionCode + AppConfigFile::PackageExtension(configFile);
  ProgramOptions::RemoveOlderPackage(appKey, packageName);
  AppConfigFile::SetIniValues(configFile,
                              {{AppConfigFile::kOwner, "Version", info.targetVersionCode},
                               {AppConfigFile::kOwner, "IsDeltaUpdate", info.delta ? "true" : "false"}},
                              {});
  return CloudAnswer::kUpdate;
}

void UptodateServerBase::PushToClient(const std::string& identity, const std::string& payload, uid_t) {
  CLOG(INFO) << "\n=============Being PushToClient=============\n";
  UserAnalytics::Accumulate(kUpdateRequestEvent, "");
  AppInfo request;
  ProtocolMessage::Parse(payload, request);
  CLOG(INFO) << "PushToClient " << "Version=" << Shown(request.version()) << " AppKey=" << Shown(request.appkey())
             << " Platform=" << Shown(request.platform());
  UpdateMessage answer;
  answer.set_appkey(request.appkey());
  answer.set_platform(request.platform());
  answer.set_updatecode(LowerAnswer(request, answer));
  SendMessage(identity, ProtocolMessage::Serialize(answer), UpdateCommands::UPDATE_CMD_REP);
  CLOG(INFO) << "\n=============End PushToClient=============\n";
}

UpdateMessage::UPDATECODE UptodateServerBase::LowerAnswer(const AppInfo& request, UpdateMessage& answer) {
  const std::string& lowerAppKey = request.appkey();
  if (!AppConfigFile::IsAppKey(lowerAppKey) || !AppConfigFile::IsAppKey(request.upperappkey())) {
    CLOG(ERROR) << "error, " << "request refused, a key is no key: " << Shown(lowerAppKey) << " / "
                << Shown(request.upperappkey());
    return UpdateMessage::UPPER_NOT_EXIST;
  }
  // Nothing is written before the upper file is known to serve this lower application.
  const std::string configFile = AppConfigFile::ConfigFilePath(request.upperappkey());
  if (!ServiceFiles::PathExists(configFile)) {
    CLOG(ERROR) << "error, " << "config file not exist! file=" << configFile;
    return UpdateMessage::UPPER_NOT_EXIST;
  }
  if (!AppConfigFile::IsLowerApp(configFile, lowerAppKey)) {
    CLOG(ERROR) << "error, " << "config file not contain lower info!";
    return UpdateMessage::UPPER_NOT_PROVIDE_UPDATE_FOR_THIS_APPLICATION;
  }
  AppConfigFile::SetIniValue(configFile, lowerAppKey, "VersionBak", request.version());
  const std::string localVersion = AppConfigFile::GetLowerVersion(configFile, lowerAppKey);
  answer.set_updateversion(localVersion);
  CLOG(INFO) << "Local Lower App Version: " << Shown(localVersion);
  if (localVersion.empty()) {
    CLOG(INFO) << "Local lowerAppVersion is empty use lower version!";
    return UpdateMessage::UPPER_VERSION_EMPTY;
  }
  if (!VersionOrder::IsVersionOlder(request.version(), localVersion)) {
    CLOG(INFO) << "UpdateMessage_UPDATECODE_UPPER_VERSION_NOT_GREATER_APPLICATION, app=" << lowerAppKey;
    return UpdateMessage::UPPER_VERSION_NOT_GREATER_APPLICATION;
  }
  CLOG(INFO) << "to do update, app=" << lowerAppKey;
  const std::string path = AppConfigFile::AppDownloadFolder(lowerAppKey) + "/" + localVersion +
                           AppConfigFile::PackageExtensionOf(request.platform());
  if (!platform::SafePath::IsPlainName(localVersion) || !ServiceFiles::PathExists(path)) {
    CLOG(ERROR) << "error:" << "Download lower file not exist!, filename=" << Shown(path);
    return UpdateMessage::DOWNLOAD_FILE_NOT_EXIST;
  }
  CLOG(INFO) << "Download lower file exist!";
  answer.set_updatefilename(localVersion);
  answer.set_filemd5(PackageCheck::FileMd5(path));
  if (answer.filemd5().empty()) {
    CLOG(ERROR) << "error" << "Check File Md5 error! FilePath:" << path;
  }
  return IsForceInstallSet(lowerAppKey, configFile) ? UpdateMessage::FORCE_UPDATE : UpdateMessage::UPDATE;
}

bool UptodateServerBase::IsForceInstallSet(const std::string& section, const std::string& configFile) {
  std::string value;
  AppConfigFile::GetIniValue(configFile, section, "IsForceInstall", value);
  return ::strcasecmp(value.c_str(), "true") == 0;
}

std::string UptodateServerBase::InstallerPath(const std::string& configFile) {
  const std::string folder = AppConfigFile::AppDownloadFolder(AppConfigFile::GetOwnerAppKey(configFile));
  const std::string version = AppConfigFile::GetOwnerVersion(configFile);
  if (folder.empty() || !platform::SafePath::IsPlainName(version)) {
    CLOG(ERROR) << "no installer path for version \"" << Shown(version) << "\" in " << configFile;
    return std::string();
  }
  return folder + "/" + version + AppConfigFile::PackageExtension(configFile);
}

void UptodateServerBase::EndPushToAppWithoutUpdate(const std::string& identity) {
  SendNotExist(identity);
  CLOG(INFO) << kPushToAppEnd;
}

void UptodateServerBase::SendNotExist(const std::string& identity) {
  UpdateMessage answer;
  answer.set_updatecode(UpdateMessage::UPDATE_NOT_EXIST);
  CLOG(INFO) << "SendData:UPDATE_CMD_REP";
  SendMessage(identity, ProtocolMessage::Serialize(answer), UpdateCommands::UPDATE_CMD_REP);
}

void UptodateServerBase::SendMessage(const std::string& identity, const std::string& serialized,
                                     const std::string& command) {
  if (!SendData(identity, serialized.data(), serialized.size(), command)) {
    CLOG(WARNING) << "answer not sent";
  }
}
