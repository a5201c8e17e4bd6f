#include "phone/commands/PhoneReplies.h"

#include <limits>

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

bool ReadIntMember(const Json::Value& value, const char* name, int& out) {
  if (!value.isObject()) {
    return false;
  }
  const Json::Value& member = value[name];
  if (member.isInt()) {
    out = member.asInt();
    return true;
  }
  if (member.isDouble() && member.asDouble() >= std::numeric_limits<int>::min() &&
      member.asDouble() <= std::numeric_limits<int>::max()) {
    out = static_cast<int>(member.asDouble());
    return true;
  }
  return false;
}
