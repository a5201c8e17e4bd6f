#pragma once

#include "phone/link/network/PhoneLink.h"

// The program's phone link: the session of ClientController and the senders of
// NetworkController to the phone's ports. No state; any thread.
class NetworkPhoneLink : public PhoneLink {
 public:
  // The process-wide link, made on first use and never destroyed (ProgramPhoneLink.cpp).
  static NetworkPhoneLink* Instance();

  Ipv4Address ClientIp() const override;
  Ipv4Address LocalIp() const override;
  bool IsClientConnected() const override;
  bool SendJson(Ipv4Address destination, const std::string& json, Ipv4Address local) override;
  bool AsyncSendJson(Ipv4Address destination, const std::string& json, Ipv4Address local) override;
  bool SendUdpBytes(Ipv4Address destination, const uint8_t* bytes, uint16_t count, Ipv4Address local) override;
  void UpdateLastBeat() override;
  void ReplyNotConnected(Ipv4Address peerIp, Ipv4Address localIp) override;
};
