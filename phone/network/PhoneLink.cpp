#include "phone/network/PhoneLink.h"

#include "core/utils/JsonText.h"

bool PhoneLink::IsLoggedInPhone(const std::string& peerIp) const {
  const std::string client = ClientIp();
  return !client.empty() && client == peerIp;
}

bool PhoneLink::SendToPhone(const Json::Value& value) { return SendJson(ClientIp(), StyledJson(value), LocalIp()); }

bool PhoneLink::AsyncSendToPhone(const Json::Value& value) {
  return AsyncSendJson(ClientIp(), StyledJson(value), LocalIp());
}
