#include "update/service/endpoints/UptodateServerBase.h"

#include <strings.h>

#include <set>
#include <vector>

#include "core/analytics/UserAnalytics.h"
#include "platform/log/Log.h"
#include "platform/paths/SafePath.h"
#include "platform/session/ActiveSession.h"
#include "update/protocol/ProtocolMessage.h"
#include "update/protocol/ServerClient.pb.h"
#include "update/protocol/UpdateCommands.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/apps/AppDownloadTable.h"
#include "update/service/apps/RecordLimit.h"
#include "update/service/apps/RecordOwner.h"
#include "update/service/apps/VersionOrder.h"
#include "update/service/cloud/CloudUrls.h"
#include "update/service/cloud/EnvManager.h"
#include "update/service/cloud/VeskUpdate.h"
#include "update/service/common/ServiceFiles.h"
#include "update/service/endpoints/RefusalLog.h"
#include "update/service/packages/DeltaUpdate.h"
#include "update/service/packages/DownloadThreads.h"
#include "update/service/packages/InstallCheck.h"
#include "update/service/packages/InstallFolder.h"
#include "update/service/packages/PackageCheck.h"
#include "update/service/packages/ProgramOptions.h"

using veskupdate::server::app::AppInfo;
using veskupdate::server::app::RequestMessage;
using veskupdate::server::app::UpdateMessage;

namespace {

constexpr char kAutoUpdate[] = "AutoUpdate";
constexpr char kManualUpdate[] = "ManualUpdate";
constexpr char kPushToAppEnd[] = "\n=============End PushToApp=============\n";
constexpr char kPushToAppLastLine[] = "\n=============End PushToApp=============programThrdID:";

// What Dispatch received, to log once the request is to be served; a request runs on one thread.
thread_local std::vector<std::string> receivedLines;

// Why a request is refused before anything is recorded; empty when it may be served.
std::string RequestFault(const RequestMessage& request, const std::string& installDir) {
  if (!AppConfigFile::IsAppKey(request.appkey())) {
    return "appKey is no key: " + UptodateServerBase::Shown(request.appkey());
  }
  if (request.app_size() > UptodateServerBase::kMaxLowerApps) {
    return "it lists " + std::to_string(request.app_size()) + " lower applications, at most " +
           std::to_string(UptodateServerBase::kMaxLowerApps) + " are served";
  }
  for (const auto& lower : request.app()) {
    if (!AppConfigFile::IsAppKey(lower.appkey())) {
      return "a lower application's key is no key: " + UptodateServerBase::Shown(lower.appkey());
    }
  }
  const std::string folderFault = InstallFolder::Fault(installDir);
  if (!folderFault.empty()) {
    return "installDir " + UptodateServerBase::Shown(installDir) + " is refused, " + folderFault;
  }
  return std::string();
}

// The request's record in one write. The installation folder and the application name place the
// folders a delta update writes and runs scripts from as root, and the platform decides whether the
// package manager installs the package as root, so only a privileged peer sets them; an application
// registered by a user gets them from the administrator's configuration file.
void RecordApplication(const std::string& configFile, const RequestMessage& request, const std::string& installDir,
                       const std::string& type, uid_t peer) {
  using Entry = platform::IniFile::Entry;
  const std::string owner = AppConfigFile::kOwner;
  std::vector<Entry> entries{{owner, "AppKey", request.appkey()},
                             {owner, "VersionBak", request.version()},
                             {owner, "UpdateType", type}};
  std::string registeredBy;
  AppConfigFile::GetIniValue(configFile, owner, RecordOwner::kKey, registeredBy);
  if (registeredBy.empty()) {
    entries.push_back({owner, RecordOwner::kKey, std::to_string(peer)});
  }
  if (RecordOwner::IsPrivileged(peer)) {
    entries.push_back({owner, "Platform", request.platform()});
    entries.push_back({owner, "AppName", request.appname()});
    entries.push_back({owner, "InstallDir", installDir});
    if (!request.ip().empty()) {
      entries.push_back({AppConfigFile::kUpper, "ServerIp", request.ip()});
      entries.push_back({AppConfigFile::kUpper, "UpdateServerAppKey", request.upperappkey()});
    }
  } else {
    std::string platform;
    AppConfigFile::GetIniValue(configFile, owner, "Platform", platform);
    if (installDir != AppConfigFile::GetInstallDir(configFile) ||
        request.appname() != AppConfigFile::GetOwnerAppName(configFile) || request.platform() != platform) {
      CLOG(WARNING) << "installDir, appName and platform not recorded: only root sets them, the peer is user " << peer;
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

std::string UptodateServerBase::Shown(const std::string& text) { return text.substr(0, kShownLength); }

bool UptodateServerBase::Dispatch(const std::string& identity, const std::string& command, const std::string& payload,
                                  uid_t peer, const char* receiveLog, const std::vector<std::string>& arrival) {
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
      receivedLines = arrival;
      receivedLines.push_back(receiveLog + std::string(entry.name));
      (this->*entry.handler)(identity, payload, peer);
      receivedLines.clear();
      return true;
    }
  }
  RefusalLog::Note("message dropped: no handler for its command " + Shown(command).substr(0, 64));
  return false;
}

void UptodateServerBase::LogReceived() {
  for (const std::string& line : receivedLines) {
    CLOG(INFO) << line;
  }
  receivedLines.clear();
}

void UptodateServerBase::PushToApp(const std::string& identity, const std::string& payload, uid_t peer) {
  UserAnalytics::Accumulate(kUpdateRequestEvent, "");
  RequestMessage request;
  ProtocolMessage::Parse(payload, request);
  std::string installDir = request.installdir();
  while (installDir.size() > 1 && installDir.back() == '/') {
    installDir.pop_back();
  }
  // What changes nothing is answered before anything is logged: refusals are counted instead.
  const std::string fault = RequestFault(request, installDir);
  if (!fault.empty()) {
    RefusalLog::Note("request of user " + std::to_string(peer) + " refused, " + fault);
    SendNotExist(identity, true);
    return;
  }
  const std::string appKey = request.appkey();
  const std::string configFile = AppConfigFile::ConfigFilePath(appKey);
  bool existed = ServiceFiles::PathExists(configFile);
  if (!existed && !RecordOwner::IsPrivileged(peer)) {
    // A user's new record is made theirs at once, within the bound of records users may make.
    std::string why;
    if (!RecordLimit::Claim(configFile, peer, platform::ActiveSession::IsActiveLocalUser(peer), why)) {
      RefusalLog::Note("request of user " + std::to_string(peer) + " for the new record " + appKey + " refused, " +
                       why);
      SendNotExist(identity, true);
      return;
    }
    existed = true;
  }
  const bool mayChange = !existed || RecordOwner::MayChange(configFile, peer);
  // An application the administrator registered is checked for every user who asks, as root
  // recorded it: nothing of the request is recorded.
  const bool checked = mayChange || RecordOwner::IsRootRecord(configFile);
  const std::string type = request.updatetype() == RequestMessage::UPDATE_AUTO ? kAutoUpdate : kManualUpdate;
  if (!checked) {
    RefusalLog::Note("request of user " + std::to_string(peer) + " answered from the record of " + appKey +
                     ", which belongs to another user: nothing changed");
    const bool frozen = type == kAutoUpdate && EnvManager::Instance().CheckRestoreSotfwareExist();
    if (frozen || !OfferReadyUpdate(identity, request.version(), configFile, false, true)) {
      SendNotExist(identity, true);
    }
    return;
  }
  LogReceived();
  CLOG(INFO) << "\n=============Being PushToApp=============\n";
  CLOG(INFO) << "PushToApp Version=" << Shown(request.version()) << ", AppKey=" << Shown(appKey)
             << ", AppName=" << Shown(request.appname()) << ", Platform=" << Shown(request.platform())
             << ", UpdateType=" << type;
  const bool exists = existed || ServiceFiles::EnsureFile(configFile);
  if (!exists || (type == kAutoUpdate && EnvManager::Instance().CheckRestoreSotfwareExist())) {
    CLOG(INFO) << (exists ? "RestoreSoftware exist, donot update it."
                          : "config file not exist, donot update it:" + configFile);
    EndPushToAppWithoutUpdate(identity);
    return;
  }
  if (mayChange) {
    RecordApplication(configFile, request, installDir, type, peer);
  } else {
    CLOG(INFO) << "the record of " << appKey << " is root's: user " << peer
               << " is answered from its check and records nothing";
  }
  const CloudAnswer cloud = TakeCloudAnswer(configFile);
  if (cloud == CloudAnswer::kNoUpdate) {
    EndPushToAppWithoutUpdate(identity);
    return;
  }
  if (OfferReadyUpdate(identity, request.version(), configFile, true, false)) {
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
  SendNotExist(identity, false);
  std::string threadId = "{Not-any-thread}";
  if (AppDownloadTable::IsAppDownloading(appKey)) {
    CLOG(INFO) << "IsRunningProgram:" << appKey;
  } else {
    CLOG(INFO) << "!IsRunningProgram DownloadProgram:" << appKey;
    threadId = downloads_.Start(configFile);
    if (threadId.empty()) {
      return;  // refused: no thread for its download now; the next request asks again
    }
  }
  CLOG(INFO) << kPushToAppLastLine << "0x" << threadId;
}

bool UptodateServerBase::OfferReadyUpdate(const std::string& identity, const std::string& version,
                                          const std::string& configFile, bool checked, bool quiet) {
  const std::string newVersion = AppConfigFile::GetOwnerVersion(configFile);
  const bool delta = AppConfigFile::IsDeltaUpdate(configFile);
  const bool newer = !newVersion.empty() && VersionOrder::IsVersionOlder(version, newVersion);
  std::string path;
  bool canUpdate = false;
  if (newer && delta) {
    path = DeltaUpdate::NewVersionFolder(configFile);
    canUpdate = DeltaUpdate::IsDeltaPrepared(configFile);
  } else if (newer) {
    path = InstallerPath(configFile);
    const std::string md5 = AppConfigFile::GetOwnerMd5(configFile);
    canUpdate = !path.empty() && (quiet ? !md5.empty() && PackageCheck::FileMd5(path) == md5
                                        : PackageCheck::CheckFileExist(path, md5, false));
    // A file the service would refuse to install as root is no update to offer: the elevated
    // service installs what it is offered.
    canUpdate = canUpdate && InstallCheck::KeepIfInstallable(configFile, path);
  }
  if (delta && !canUpdate && checked) {
    AppConfigFile::SetOwnerIniValue(configFile, "DeltaReady", "false");
  }
  if (!quiet) {
    CLOG(INFO) << "PushToApp New Version:" << newVersion;
    CLOG(INFO) << (delta ? "Is Delta Update" : "Is EXE Update");
    CLOG(INFO) << "bAppCanUpdate : " << canUpdate << " |absoluteFilePath : " << path;
  }
  if (!canUpdate) {
    return false;
  }
  UpdateMessage answer;
  std::string force;
  AppConfigFile::GetIniValue(configFile, AppConfigFile::kOwner, "IsForceInstall", force);
  answer.set_updatecode(force == "true" ? UpdateMessage::FORCE_UPDATE : UpdateMessage::UPDATE);
  answer.set_updatefilename(path);
  answer.set_updatefiletype(delta ? UpdateMessage::DELTA : UpdateMessage::INSTALLER);
  answer.set_updateversion(newVersion);
  if (!quiet) {
    CLOG(INFO) << "SendData:UPDATE_CMD_REP";
  }
  SendMessage(identity, ProtocolMessage::Serialize(answer), UpdateCommands::UPDATE_CMD_REP);
  return true;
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
  SendNotExist(identity, false);
  CLOG(INFO) << kPushToAppEnd;
}

void UptodateServerBase::SendNotExist(const std::string& identity, bool quiet) {
  UpdateMessage answer;
  answer.set_updatecode(UpdateMessage::UPDATE_NOT_EXIST);
  if (!quiet) {
    CLOG(INFO) << "SendData:UPDATE_CMD_REP";
  }
  SendMessage(identity, ProtocolMessage::Serialize(answer), UpdateCommands::UPDATE_CMD_REP);
}

void UptodateServerBase::SendMessage(const std::string& identity, const std::string& serialized,
                                     const std::string& command) {
  if (!SendData(identity, serialized.data(), serialized.size(), command)) {
    CLOG(WARNING) << "answer not sent";
  }
}
