#include "phone/client/ClientProtocolHandler.h"

#include <json/json.h>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "phone/network/NetworkController.h"
#include "phone/packet/JsonText.h"
#include "phone/server/ClientTcpCommandServer.h"
#include "platform/log/Log.h"

namespace {

constexpr int kNotLoggedIn = 3;

}  // namespace

void ClientProtocolHandler::HandleJsonPacket(const ZLJsonPacket& packet) { CLOG(WARNING) << "not available"; }

void ClientProtocolHandler::HandleBytePacket(const CommandPacket& packet) { CLOG(WARNING) << "not available"; }

void ClientProtocolHandler::ReplyNotConnected(const std::string& peerIp, const std::string& localIp) {
  Json::Value reply;
  reply["act"] = 1;
  reply["cmd"] = 23;
  reply["code"] = kNotLoggedIn;
  reply["uid"] = Singleton<ApplicationSetting>::Instance()->GetGuid();
  Singleton<NetworkController>::Instance()->SendTcpJsonCommand(peerIp, ClientTcpCommandServer::kPort,
                                                               StyledJson(reply), localIp);
}
