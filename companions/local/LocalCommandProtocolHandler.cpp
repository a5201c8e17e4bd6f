#include "companions/local/LocalCommandProtocolHandler.h"

#include <json/json.h>

#include <memory>
#include <utility>

#include "companions/local/LocalCommandPacket.h"
#include "companions/local/LocalPacketQueue.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/utils/CommonUtils.h"
#include "core/utils/JsonText.h"
#include "platform/log/Log.h"

namespace {

std::string StyledText(const Json::Value& value) {
  Json::StyledWriter writer;
  return writer.write(value);
}

}  // namespace

LocalCommandProtocolHandler::LocalCommandProtocolHandler(ReplySink reply) : reply_(std::move(reply)) {}

LocalCommandProtocolHandler::~LocalCommandProtocolHandler() { Stop(); }

void LocalCommandProtocolHandler::UseControls(Controls controls) { controls_ = std::move(controls); }

void LocalCommandProtocolHandler::Run(const std::function<void()>& command, const char* name) {
  if (command) {
    command();
  } else {
    CLOG(WARNING) << "nothing was given to " << name << "; command dropped";
  }
}

bool LocalCommandProtocolHandler::Start(LocalPacketQueue* queue, int threadCount) {
  workers_.Start(queue, threadCount, [this](LocalCommandPacket& packet) { ProcessDataPacket(packet); });
  return true;
}

void LocalCommandProtocolHandler::Stop() { workers_.Stop(); }

void LocalCommandProtocolHandler::ProcessDataPacket(const LocalCommandPacket& packet) {
  CLOG(INFO) << "Receive Local Command id : " << packet.id << " data : " << packet.data;
  Json::Value ignored;
  if (!ParseJsonText(packet.data, ignored)) {
    return;
  }
  switch (packet.id) {
    case kHandshake:
      SendHandshakeReply();
      break;
    case kStatusQuery:
      SendStatus();
      break;
    case kOpenHotspot:
      Run(controls_.openHotspot, "open the hotspot");
      break;
    case kCloseHotspot:
      Run(controls_.closeHotspot, "close the hotspot");
      break;
    case kDisconnectClient:
      DisconnectClient();
      break;
    default:
      CLOG(WARNING) << "Illegal local data";
      break;
  }
}

void LocalCommandProtocolHandler::SendHandshakeReply() {
  Json::Value reply(Json::objectValue);
  reply["HandshakeState"] = true;
  reply_(kHandshakeReply, StyledText(reply));
}

void LocalCommandProtocolHandler::DisconnectClient() {
  Run(controls_.kickClient, "disconnect the phone");
  SendStatus();
}

void LocalCommandProtocolHandler::SendStatus() { SendStatusPacket(0); }

void LocalCommandProtocolHandler::SendStatusWithError(int errorCode) { SendStatusPacket(errorCode); }

void LocalCommandProtocolHandler::NotifyStatusChanged() { SendStatus(); }

void LocalCommandProtocolHandler::SendStatusPacket(int errorCode) {
  const HotspotState hotspot = controls_.hotspot ? controls_.hotspot() : HotspotState();
  const std::string clientName = controls_.clientName ? controls_.clientName() : std::string();
  ApplicationSetting* setting = Singleton<ApplicationSetting>::Instance();
  const std::string qrPassword = CommonUtils::WideToUtf8(setting->GetPassword());
  const std::string qrFilePath = CommonUtils::WideToUtf8(setting->GetQRCodeFilePath());
  const bool connected = controls_.isClientConnected && controls_.isClientConnected();
  reply_(kStatus, BuildStatusJson(qrFilePath, qrPassword, connected, clientName, hotspot.opened, hotspot.ssid,
                                  hotspot.password, errorCode));
}

std::string LocalCommandProtocolHandler::BuildStatusJson(const std::string& qrFilePath, const std::string& qrPassword,
                                                         bool connected, const std::string& clientName,
                                                         bool hotspotOpened, const std::string& ssid,
                                                         const std::string& hotspotPassword, int errorCode) {
  Json::Value status(Json::objectValue);
  status["QrFilePath"] = qrFilePath;
  status["QrPassword"] = qrPassword;
  status["HotspotState"] = hotspotOpened;
  if (hotspotOpened) {
    status["HotspotName"] = ssid;
    status["Password"] = hotspotPassword;
  }
  status["ConnectionState"] = connected;
  if (connected) {
    status["ConnectionName"] = clientName;
  }
  if (errorCode != 0) {
    status["ErrorCode"] = errorCode;
  }
  return StyledText(status);
}
