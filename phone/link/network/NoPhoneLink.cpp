#include "phone/link/network/NoPhoneLink.h"

#include "platform/log/Log.h"

NoPhoneLink& NoPhoneLink::Instance() {
  static NoPhoneLink* const link = new NoPhoneLink();
  return *link;
}

bool NoPhoneLink::SendJson(Ipv4Address, const std::string&, Ipv4Address) { return Drop(); }

bool NoPhoneLink::AsyncSendJson(Ipv4Address, const std::string&, Ipv4Address) { return Drop(); }

bool NoPhoneLink::SendUdpBytes(Ipv4Address, const uint8_t*, uint16_t, Ipv4Address) { return Drop(); }

void NoPhoneLink::ReplyNotConnected(Ipv4Address, Ipv4Address) { Drop(); }

bool NoPhoneLink::Drop() const {
  if (!warned_.exchange(true)) {
    CLOG(WARNING) << "no phone link was given: what is sent to the phone is dropped";
  }
  return false;
}
