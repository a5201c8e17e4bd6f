#include "phone/commands/PhoneReplies.h"

#include "core/notify/Singleton.h"
#include "phone/client/ClientController.h"
#include "phone/network/NetworkController.h"
#include "phone/packet/JsonText.h"
#include "phone/server/ClientTcpCommandServer.h"
#include "phone/server/ClientUdpCommandServer.h"

PhoneReplies PhoneReplies::Product() {
  PhoneReplies r;
  r.clientIp = [] { return Singleton<ClientController>::Instance()->GetClientIp(); };
  r.localIp = [] { return Singleton<ClientController>::Instance()->GetLocalIp(); };
  r.sendJson = [](const std::string& destination, const std::string& json, const std::string& local) {
    return Singleton<NetworkController>::Instance()->SendTcpJsonCommand(destination, ClientTcpCommandServer::kPort,
                                                                        json, local);
  };
  r.asyncSendJson = [](const std::string& destination, const std::string& json, const std::string& local) {
    return Singleton<NetworkController>::Instance()->AsynSendTcpJsonCommand(
        destination, ClientTcpCommandServer::kPort, json, local);
  };
  r.sendUdpBytes = [](const std::string& destination, const uint8_t* bytes, uint16_t count,
                      const std::string& local) {
    return Singleton<NetworkController>::Instance()->SendUdpByteCommand(destination, ClientUdpCommandServer::kPort,
                                                                        bytes, count, local);
  };
  return r;
}

bool PhoneReplies::SendToPhone(const Json::Value& value) const {
  return sendJson(clientIp(), StyledJson(value), localIp());
}

bool PhoneReplies::AsyncSendToPhone(const Json::Value& value) const {
  return asyncSendJson(clientIp(), StyledJson(value), localIp());
}
