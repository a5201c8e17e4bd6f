// The upper side of the request logic: a lower update service's query for the package of one of
// the applications this service serves it.
#include "update/service/endpoints/UptodateServerBase.h"

#include <strings.h>

#include <chrono>
#include <cstdint>

#include "core/analytics/UserAnalytics.h"
#include "platform/log/Log.h"
#include "platform/log/LogRateLimit.h"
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

namespace {

// Lower services' requests, which any address on the network can send as fast as it likes: each
// logged on one line, at most kLoggedPerSecond a second, the rest counted.
constexpr int kLoggedPerSecond = 5;

platform::LogRateLimit& LowerRequestLog() {
  static platform::LogRateLimit limit(kLoggedPerSecond, std::chrono::seconds(1));
  return limit;
}

}  // namespace

void UptodateServerBase::PushToClient(const std::string& identity, const std::string& payload, uid_t) {
  UserAnalytics::Accumulate(kUpdateRequestEvent, "");
  AppInfo request;
  // A lower service's request lacks fields the message marks as required: no line of its own.
  request.ParsePartialFromString(payload);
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
  std::string said;
  answer.set_updatecode(LowerAnswer(request, answer, said));
  SendMessage(identity, ProtocolMessage::Serialize(answer), UpdateCommands::UPDATE_CMD_REP);
  uint64_t notLogged = 0;
  if (LowerRequestLog().Admit(notLogged)) {
    CLOG(INFO) << "PushToClient Version=" << Shown(request.version()) << " AppKey=" << Shown(request.appkey())
               << " Platform=" << Shown(request.platform()) << ": " << said
               << (notLogged ? " (" + std::to_string(notLogged) + " lower requests not logged before)" : "");
  }
}

UpdateMessage::UPDATECODE UptodateServerBase::LowerAnswer(const AppInfo& request, UpdateMessage& answer,
                                                          std::string& said) {
  const std::string& lowerAppKey = request.appkey();
  const std::string configFile = AppConfigFile::ConfigFilePath(request.upperappkey());
  // The file is written only when this changes it: a request that repeats the record rewrites nothing.
  AppConfigFile::SetIniValue(configFile, lowerAppKey, "VersionBak", request.version());
  const std::string localVersion = AppConfigFile::GetLowerVersion(configFile, lowerAppKey);
  answer.set_updateversion(localVersion);
  said = "local lower app version " + Shown(localVersion);
  if (localVersion.empty()) {
    said += ", empty: the lower version is used";
    return UpdateMessage::UPPER_VERSION_EMPTY;
  }
  if (!VersionOrder::IsVersionOlder(request.version(), localVersion)) {
    said += ", not greater than the application's";
    return UpdateMessage::UPPER_VERSION_NOT_GREATER_APPLICATION;
  }
  const std::string path = AppConfigFile::AppDownloadFolder(lowerAppKey) + "/" + localVersion +
                           AppConfigFile::PackageExtensionOf(request.platform());
  if (!platform::SafePath::IsPlainName(localVersion) || !ServiceFiles::PathExists(path)) {
    said += ", to update, but the download lower file does not exist: " + Shown(path);
    return UpdateMessage::DOWNLOAD_FILE_NOT_EXIST;
  }
  answer.set_updatefilename(localVersion);
  answer.set_filemd5(PackageDigests::Of(path));
  said += answer.filemd5().empty() ? ", to update, but the file's md5 cannot be read: " + path : ", to update";
  return IsForceInstallSet(lowerAppKey, configFile) ? UpdateMessage::FORCE_UPDATE : UpdateMessage::UPDATE;
}

bool UptodateServerBase::IsForceInstallSet(const std::string& section, const std::string& configFile) {
  std::string value;
  AppConfigFile::GetIniValue(configFile, section, "IsForceInstall", value);
  return ::strcasecmp(value.c_str(), "true") == 0;
}
