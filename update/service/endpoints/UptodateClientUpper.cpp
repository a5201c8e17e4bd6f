// The exchange of UptodateClientBase with an upper update service: the requests, the bounded
// waits for their answers, and the packages fetched from the upper's package web server.
#include "update/service/endpoints/UptodateClientBase.h"

#include <chrono>

#include "libs/socket/SocketPackage.h"
#include "platform/log/Log.h"
#include "platform/paths/SafePath.h"
#include "update/protocol/ProtocolMessage.h"
#include "update/protocol/ServerClient.pb.h"
#include "update/protocol/UpdateCommands.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/apps/UpdateStop.h"
#include "update/service/apps/VersionOrder.h"
#include "update/service/common/ServiceFiles.h"
#include "update/service/common/VeskUpdateSettings.h"
#include "update/service/packages/PackageCheck.h"
#include "update/service/packages/PackageDownload.h"

using veskupdate::server::app::AppInfo;
using veskupdate::server::app::UpdateMessage;

namespace {

// The wait for the connection: this many polls, kUpperPoll apart.
constexpr int kConnectWaits = 10;
constexpr std::chrono::milliseconds kUpperPoll(500);

}  // namespace

bool UptodateClientBase::UpdateFromUpperServer() {
  Init();
  if (!SendUpdateMessageToService()) {
    CLOG(ERROR) << "SendUpdateMessageToService error, configfile:" << configFile;
    return false;
  }
  for (const std::string& lowerKey : AppConfigFile::LowerAppKeys(configFile)) {
    if (!SendLowerUpdateMessageToService(lowerKey)) {
      CLOG(ERROR) << "SendLowerUpdateMessageToService, Lower AppName:" << lowerKey << " |configfile:" << configFile;
      return false;
    }
  }
  return true;
}

bool UptodateClientBase::SendUpdateMessageToService() {
  const std::string appKey = AppConfigFile::GetOwnerAppKey(configFile);
  CLOG(INFO) << "App Key:" << appKey;
  const std::string version = AppConfigFile::GetOwnerVersionBak(configFile);
  if (version.empty()) {
    CLOG(WARNING) << "GetOwnerVersionBak is empty";
  }
  if (appKey.empty()) {
    CLOG(WARNING) << "appkey is empty, update use server appkey.";
  }
  return Request(appKey, version, AppConfigFile::PlatformName(configFile, false));
}

bool UptodateClientBase::SendLowerUpdateMessageToService(const std::string& lowerKey) {
  const std::string version = AppConfigFile::GetLowerVersionBak(configFile, lowerKey);
  if (version.empty()) {
    CLOG(WARNING) << "GetLowerVersionBak is empty";
  }
  if (lowerKey.empty()) {
    CLOG(WARNING) << "lowerAppKey is empty";
  }
  return Request(lowerKey, version, AppConfigFile::PlatformName(configFile, true));
}

bool UptodateClientBase::Request(const std::string& appKey, const std::string& version, const std::string& platform) {
  const std::string upperAppKey = AppConfigFile::GetUpperServerAppKey(configFile);
  if (upperAppKey.empty()) {
    CLOG(ERROR) << "GetUpperServerAppKey is empty";
    return false;
  }
  if (!AppConfigFile::IsAppKey(appKey) || !AppConfigFile::IsAppKey(upperAppKey)) {
    CLOG(ERROR) << "no request for a key that is none: " << appKey.substr(0, 100) << " / "
                << upperAppKey.substr(0, 100);
    return false;
  }
  AppInfo request;
  request.set_appkey(appKey);
  request.set_version(version);
  request.set_platform(platform);
  request.set_upperappkey(upperAppKey);
  const std::string serialized = ProtocolMessage::Serialize(request);
  {
    std::lock_guard<std::mutex> lock(askedMutex);
    askedKey = appKey;
    replied = false;
    result = false;
  }
  for (int wait = 0; wait < kConnectWaits && state != 1; ++wait) {
    if (UpdateStop::WaitFor(kUpperPoll)) {
      break;
    }
  }
  bool sent = SendData(serialized.data(), serialized.size());
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(VeskUpdateSettings::UpperReplySeconds());
  while (sent && !replied) {
    if (state != 1) {
      CLOG(WARNING) << "connection to the upper service lost while waiting for the answer for " << appKey;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      CLOG(WARNING) << "no answer from the upper service for " << appKey << " in time";
      break;
    }
    if (UpdateStop::WaitFor(kUpperPoll)) {
      break;
    }
  }
  // An answer being handled is waited for; one that comes later finds nobody asking.
  std::lock_guard<std::mutex> lock(askedMutex);
  askedKey.clear();
  return replied && result;
}

bool UptodateClientBase::SendData(const char* data, size_t length) {
  if (state != 1) {
    CLOG(ERROR) << "client is not start, state:" << state.load();
    return false;
  }
  return SendBytes(data, length, UpdateCommands::UPDATE_CMD_CLIENT_REQ);
}

void UptodateClientBase::OnRecieiveMessage(const std::string& package) {
  std::lock_guard<std::mutex> lock(askedMutex);
  SocketNamespace::PackageParts parts;
  SocketNamespace::SocketPackage::Split(reinterpret_cast<const uint8_t*>(package.data()), package.size(), parts);
  UpdateMessage answer;
  const bool parsed = parts.Command() == UpdateCommands::UPDATE_CMD_REP &&
                      ProtocolMessage::Parse(std::string(reinterpret_cast<const char*>(parts.payload),
                                                         parts.payloadLength), answer);
  if (askedKey.empty()) {
    CLOG(WARNING) << "answer from the upper service while nothing is asked, dropped";
    return;
  }
  if (!parsed) {
    CLOG(ERROR) << "answer from the upper service that does not parse, the request for " << askedKey << " fails";
    replied = true;
    return;
  }
  const std::string appKey = answer.appkey();
  if (appKey != askedKey) {
    CLOG(WARNING) << "answer for another key dropped: " << appKey.substr(0, 100) << ", asked " << askedKey;
    return;
  }
  HandleAnswer(answer);
  replied = true;
}

void UptodateClientBase::HandleAnswer(const UpdateMessage& answer) {
  const std::string& appKey = answer.appkey();
  switch (answer.updatecode()) {
    case UpdateMessage::UPDATE:
    case UpdateMessage::FORCE_UPDATE:
      OnReceiveUpdateMessage(appKey, answer);
      break;
    case UpdateMessage::UPDATE_NOT_EXIST:
      break;
    case UpdateMessage::UPPER_NOT_EXIST:
      CLOG(WARNING) << "server not exist app:" << appKey;
      break;
    case UpdateMessage::UPPER_NOT_PROVIDE_UPDATE_FOR_THIS_APPLICATION:
      CLOG(WARNING) << "server not provide update for this app:" << appKey;
      break;
    case UpdateMessage::UPPER_VERSION_EMPTY:
      CLOG(WARNING) << "app in server version is empty, app:" << appKey;
      break;
    case UpdateMessage::UPPER_VERSION_NOT_GREATER_APPLICATION:
      CLOG(INFO) << "server version not greater than local version, app:" << appKey;
      FallBackToInstalledVersion(appKey);
      break;
    case UpdateMessage::DOWNLOAD_FILE_NOT_EXIST:
      CLOG(WARNING) << "server download file not exist, app:" << appKey;
      break;
  }
}

void UptodateClientBase::FallBackToInstalledVersion(const std::string& appKey) {
  const bool owner = IsOwner(appKey);
  const std::string section = owner ? AppConfigFile::kOwner : appKey;
  std::string version;
  AppConfigFile::GetIniValue(configFile, section, "Version", version);
  const std::string extension =
      AppConfigFile::PackageExtension(configFile, owner ? AppConfigFile::kOwner : AppConfigFile::kLower);
  const std::string path = AppConfigFile::AppDownloadFolder(appKey) + "/" + version + extension;
  if (!platform::SafePath::IsPlainName(version) || !ServiceFiles::PathExists(path)) {
    std::string versionBak;
    AppConfigFile::GetIniValue(configFile, section, "VersionBak", versionBak);
    AppConfigFile::SetIniValue(configFile, section, "Version", versionBak);
  }
}

void UptodateClientBase::OnReceiveUpdateMessage(const std::string& appKey, const UpdateMessage& message) {
  CLOG(INFO) << "accept update message: current version is old then do update!"
             << " Update version=" << message.updateversion().substr(0, 100)
             << " Update File Name=" << message.updatefilename().substr(0, 100)
             << " Platform=" << message.platform().substr(0, 100);
  const std::string section = IsOwner(appKey) ? AppConfigFile::kOwner : appKey;
  std::string localVersion;
  AppConfigFile::GetIniValue(configFile, section, "VersionBak", localVersion);
  if (!platform::SafePath::IsPlainName(message.updatefilename()) ||
      !platform::SafePath::IsPlainName(message.updateversion())) {
    CLOG(ERROR) << "refused package name or version from the upper service";
    return;
  }
  // The record's platform decides what kind of package this is, never the upper service's answer.
  const std::string fileName =
      message.updatefilename() +
      AppConfigFile::PackageExtension(configFile, IsOwner(appKey) ? AppConfigFile::kOwner : AppConfigFile::kLower);
  const std::string folder = AppConfigFile::AppDownloadFolder(appKey);
  const std::string path = folder + "/" + fileName;
  if (VersionOrder::IsVersionOlder(message.updateversion(), localVersion) &&
      PackageCheck::CheckFileExist(path, message.filemd5(), true)) {
    CLOG(INFO) << "Update local version:" << localVersion << " > server version, and file exist. don't update.";
    return;
  }
  if (PackageCheck::CheckFileExist(path, message.filemd5(), true)) {
    result = true;
  } else {
    result = DoDownload(UpperPackageUrl(appKey, fileName), folder, fileName, message.updateversion(),
                        message.filemd5(), appKey);
  }
  if (message.updatecode() == UpdateMessage::FORCE_UPDATE) {
    AppConfigFile::SetIniValue(configFile, section, "IsForceInstall", "true");
  }
}

std::string UptodateClientBase::UpperPackageUrl(const std::string& appKey, const std::string& fileName) const {
  return "http://" + AppConfigFile::GetUpperServerIp(configFile) + ":" + std::to_string(kUpperPackagePort) + "/" +
         appKey + "/" + fileName;
}

bool UptodateClientBase::DoDownload(const std::string& url, const std::string& folder, const std::string& fileName,
                                    const std::string& version, const std::string& md5, const std::string& appKey) {
  if (!PackageDownload::DownloadFromUpper(url, folder, fileName, md5)) {
    CLOG(ERROR) << "download error, url:" << url << ", file_dir:" << folder << ", download_filename:" << fileName;
    return false;
  }
  if (IsOwner(appKey)) {
    AppConfigFile::SetOwnerIniValue(configFile, "Version", version);
    AppConfigFile::SetOwnerIniValue(configFile, "MD5", md5);
    return true;
  }
  if (AppConfigFile::IsLowerApp(configFile, appKey)) {
    AppConfigFile::SetIniValue(configFile, appKey, "Version", version);
    return true;
  }
  CLOG(ERROR) << "download error, can not find update appkey:" << appKey;
  return false;
}

bool UptodateClientBase::IsOwner(const std::string& appKey) const {
  return appKey == AppConfigFile::GetOwnerAppKey(configFile);
}
