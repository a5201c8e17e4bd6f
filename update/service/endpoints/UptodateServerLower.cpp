// The upper side of the request logic: a lower update service's query for the package of one of
// the applications this service serves it.
#include "update/service/endpoints/UptodateServerBase.h"

#include <strings.h>

#include "core/analytics/UserAnalytics.h"
#include "platform/log/Log.h"
#include "platform/paths/SafePath.h"
#include "update/protocol/ProtocolMessage.h"
#include "update/protocol/ServerClient.pb.h"
#include "update/protocol/UpdateCommands.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/apps/VersionOrder.h"
#include "update/service/common/ServiceFiles.h"
#include "update/service/endpoints/RefusalLog.h"
#include "update/service/packages/PackageDigests.h"

using veskupdate::server::app::AppInfo;
using veskupdate::server::app::UpdateMessage;

void UptodateServerBase::PushToClient(const std::string& identity, const std::string& payload, uid_t) {
  UserAnalytics::Accumulate(kUpdateRequestEvent, "");
  AppInfo request;
  ProtocolMessage::Parse(payload, request);
  UpdateMessage answer;
  answer.set_appkey(request.appkey());
  answer.set_platform(request.platform());
  // Nothing is written before the upper file is known to serve this lower application; a request
  // that is not served is answered before anything is logged, and counted.
  std::string refusal;
  if (!AppConfigFile::IsAppKey(request.appkey()) || !AppConfigFile::IsAppKey(request.upperappkey())) {
    refusal = "a key is no key: " + Shown(request.appkey()) + " / " + Shown(request.upperappkey());
    answer.set_updatecode(UpdateMessage::UPPER_NOT_EXIST);
  } else if (!ServiceFiles::PathExists(AppConfigFile::ConfigFilePath(request.upperappkey()))) {
    refusal = "config file not exist! file=" + AppConfigFile::ConfigFilePath(request.upperappkey());
    answer.set_updatecode(UpdateMessage::UPPER_NOT_EXIST);
  } else if (!AppConfigFile::IsLowerApp(request.upperappkey(), request.appkey())) {
    refusal = "config file not contain lower info!";
    answer.set_updatecode(UpdateMessage::UPPER_NOT_PROVIDE_UPDATE_FOR_THIS_APPLICATION);
  }
  if (!refusal.empty()) {
    RefusalLog::Note("error, lower service request refused, " + refusal);
    SendMessage(identity, ProtocolMessage::Serialize(answer), UpdateCommands::UPDATE_CMD_REP);
    return;
  }
  LogReceived();
  CLOG(INFO) << "\n=============Being PushToClient=============\n";
  CLOG(INFO) << "PushToClient " << "Version=" << Shown(request.version()) << " AppKey=" << Shown(request.appkey())
             << " Platform=" << Shown(request.platform());
  answer.set_updatecode(LowerAnswer(request, answer));
  SendMessage(identity, ProtocolMessage::Serialize(answer), UpdateCommands::UPDATE_CMD_REP);
  CLOG(INFO) << "\n=============End PushToClient=============\n";
}

UpdateMessage::UPDATECODE UptodateServerBase::LowerAnswer(const AppInfo& request, UpdateMessage& answer) {
  const std::string& lowerAppKey = request.appkey();
  const std::string configFile = AppConfigFile::ConfigFilePath(request.upperappkey());
  // The file is written only when this changes it: a request that repeats the record rewrites nothing.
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
  answer.set_filemd5(PackageDigests::Of(path));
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
