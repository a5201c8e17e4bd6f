#include "update/service/UptodateServerBase.h"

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
#include "update/service/PackageCheck.h"
#include "update/service/ProgramOptions.h"
#include "update/service/ServiceFiles.h"
#include "update/service/VersionOrder.h"
#include "update/service/VeskUpdate.h"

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
  for (const auto& lower : request.app()) {
    if (!AppConfigFile::IsAppKey(lower.appkey())) {
      return "a lower application's key is no key: " + Shown(lower.appkey());
    }
  }
  if (installDir.empty() || installDir.front() != '/') {
    return "installDir is not absolute: " + Shown(installDir);
  }
  return std::string();
}

void RecordApplication(const std::string& configFile, const RequestMessage& request, const std::string& installDir,
                       const std::string& type) {
  AppConfigFile::SetOwnerIniValue(configFile, "AppKey", request.appkey());
  AppConfigFile::SetOwnerIniValue(configFile, "AppName", request.appname());
  AppConfigFile::SetOwnerIniValue(configFile, "Platform", request.platform());
  AppConfigFile::SetOwnerIniValue(configFile, "VersionBak", request.version());
  AppConfigFile::SetOwnerIniValue(configFile, "InstallDir", installDir);
  AppConfigFile::SetOwnerIniValue(configFile, "UpdateType", type);
  std::string keys;
  for (const auto& lower : request.app()) {
    AppConfigFile::SetIniValue(configFile, lower.appkey(), "Version", lower.version());
    AppConfigFile::SetIniValue(configFile, lower.appkey(), "VersionBak", lower.version());
    AppConfigFile::SetIniValue(configFile, lower.appkey(), "Platform", lower.platform());
    keys += (keys.empty() ? "" : ",") + lower.appkey();
  }
  if (!keys.empty()) {
    AppConfigFile::SetIniValue(configFile, AppConfigFile::kLower, "AppKeys", keys);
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
  RecordApplication(configFile, request, installDir, type);

  const std::string url = CloudUrls::CloudUpdateUrlOfConfig(configFile);
  CLOG(INFO) << "PushToApp Cirrova URL:" << url;
  UpdateInfo info;
  if (!VeskUpdate::GetUpdateInfoFromUrl(url, info)) {
    // The packages stay: a cloud that cannot be asked says nothing about them.
    CLOG(WARNING) << "update query failed, no update offered";
    EndPushToAppWithoutUpdate(identity);
    return;
  }
  if (!info.hasUpdate) {
    ProgramOptions::RemoveDownLoadPackage(appKey);
    EndPushToAppWithoutUpdate(identity);
    return;
  }
  const std::string packageName = info.delta ? info.originVersionCode + "-" + info.targetVersionCode + ".zip"
                                             : info.targetVersionCode + AppConfigFile::PackageExtension(configFile);
  ProgramOptions::RemoveOlderPackage(appKey, packageName);
  AppConfigFile::SetOwnerIniValue(configFile, "Version", info.targetVersionCode);
  AppConfigFile::SetOwnerIniValue(configFile, "IsDeltaUpdate", info.delta ? "true" : "false");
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
    if (!canUpdate) {
      AppConfigFile::SetOwnerIniValue(configFile, "DeltaReady", "false");
    }
  } else {
    CLOG(INFO) << "Is EXE Update";
    path = InstallerPath(configFile);
    canUpdate = newer && !path.empty() &&
                PackageCheck::CheckFileExist(path, AppConfigFile::GetOwnerMd5(configFile), false);
  }
  CLOG(INFO) << "bAppCanUpdate : " << canUpdate << " |absoluteFilePath : " << path;
  if (!request.ip().empty()) {
    if (peer == 0) {
      AppConfigFile::SetIniValue(configFile, AppConfigFile::kUpper, "ServerIp", request.ip());
      AppConfigFile::SetIniValue(configFile, AppConfigFile::kUpper, "UpdateServerAppKey", request.upperappkey());
    } else {
      CLOG(WARNING) << "upper service address not recorded: only root chooses it, the peer is user " << peer;
    }
  }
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
  SendNotExist(identity);
  std::string threadId = "{Not-any-thread}";
  if (AppDownloadTable::IsAppDownloading(appKey)) {
    CLOG(INFO) << "IsRunningProgram:" << appKey;
  } else {
    CLOG(INFO) << "!IsRunningProgram DownloadProgram:" << appKey;
    threadId = downloads_.Start(configFile);
  }
  CLOG(INFO) << kPushToAppLastLine << "0x" << threadId;
}

void UptodateServerBase::PushToClient(const std::string&, const std::string&, uid_t) {
  CLOG(WARNING) << "serving lower update services not available";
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
