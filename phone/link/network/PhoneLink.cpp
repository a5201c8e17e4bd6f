#include "phone/link/network/PhoneLink.h"

#include "core/utils/JsonText.h"

bool PhoneLink::IsLoggedInPhone(Ipv4Address peerIp) const {
  const Ipv4Address client = ClientIp();
  return !client.IsUnspecified() && client == peerIp;
}

bool PhoneLink::SendToPhone(const Json::Value& value) { return SendJson(ClientIp(), StyledJson(value), LocalIp()); }

bool PhoneLink::AsyncSendToPhone(const Json::Value& value) {
  return AsyncSendJson(ClientIp(), StyledJson(value), LocalIp());
}
