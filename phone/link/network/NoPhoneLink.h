#pragma once

#include <atomic>

#include "phone/link/network/PhoneLink.h"

// The link of a feature or file server that was not given one: no phone is logged in, and what
// is sent is dropped, with one warning for the process. A feature may be asked before start-up
// registers it; it must not reach a link it was not given. Never destroyed. Any thread.
class NoPhoneLink : public PhoneLink {
 public:
  static NoPhoneLink& Instance();

  Ipv4Address ClientIp() const override { return Ipv4Address(); }
  Ipv4Address LocalIp() const override { return Ipv4Address(); }
  bool IsClientConnected() const override { return false; }

  bool SendJson(Ipv4Address destination, const std::string& json, Ipv4Address local) override;
  bool AsyncSendJson(Ipv4Address destination, const std::string& json, Ipv4Address local) override;
  bool SendUdpBytes(Ipv4Address destination, const uint8_t* bytes, uint16_t count, Ipv4Address local) override;

  void UpdateLastBeat() override {}
  void ReplyNotConnected(Ipv4Address peerIp, Ipv4Address localIp) override;

 private:
  NoPhoneLink() = default;

  // False, after the process's one warning.
  bool Drop() const;

  mutable std::atomic<bool> warned_{false};
};
