#include "companions/LocalCommandProtocolHandler.h"

#include <json/json.h>

#include <memory>
#include <utility>

#include "companions/LocalCommandPacket.h"
#include "companions/LocalPacketQueue.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/utils/CommonUtils.h"
#include "core/utils/JsonText.h"
#include "phone/hotspot/HotspotController.h"
#include "phone/link/client/ClientController.h"
#include "platform/log/Log.h"

namespace {

std::string StyledText(const Json::Value& value) {
  Json::StyledWriter writer;
  return writer.write(value);
}

}  // namespace

LocalCommandProtocolHandler::LocalCommandProtocolHandler(ReplySink reply) : reply_(std::move(reply)) {}

LocalCommandProtocolHandler::~LocalCommandProtocolHandler() { Stop(); }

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
      Singleton<HotspotController>::Instance()->OpenHotspot(true);
      break;
    case kCloseHotspot:
      Singleton<HotspotController>::Instance()->CloseHotspot();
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
  Singleton<ClientController>::Instance()->KickClient();
  SendStatus();
}

void LocalCommandProtocolHandler::SendStatus() { SendStatusPacket(0); }

void LocalCommandProtocolHandler::SendStatusWithError(int errorCode) { SendStatusPacket(errorCode); }

void LocalCommandProtocolHandler::NotifyStatusChanged() { SendStatus(); }

void LocalCommandProtocolHandler::SendStatusPacket(int errorCode) {
  HotspotController* hotspot = Singleton<HotspotController>::Instance();
  ClientController* client = Singleton<ClientController>::Instance();
  ApplicationSetting* setting = Singleton<ApplicationSetting>::Instance();
  const std::string hotspotPassword = hotspot->GetPassword();
  const std::string ssid = hotspot->GetSsid();
  const std::string clientName = CommonUtils::WideToUtf8(client->GetClientName());
  const std::string qrPassword = CommonUtils::WideToUtf8(setting->GetPassword());
  const std::string qrFilePath = CommonUtils::WideToUtf8(setting->GetQRCodeFilePath());
  const bool hotspotOpened = hotspot->GetHotspotState() == HotspotController::Opened;
  const bool connected = client->IsClientConnected();
  reply_(kStatus, BuildStatusJson(qrFilePath, qrPassword, connected, clientName, hotspotOpened, ssid,
                                  hotspotPassword, errorCode));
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
