#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "phone/link/dispatch/PhoneFeature.h"
#include "phone/link/network/PhoneLink.h"

// A logged-in phone (10.0.0.2 unless set, the PC's side 10.0.0.1) to which nothing is sent, and a
// feature that takes every act and every byte command and does nothing with them: the dispatcher
// alone under fuzzing and in benchmarks.
class SilentPhone : public PhoneLink {
 public:
  explicit SilentPhone(const std::string& phoneIp = "10.0.0.2")
      : phoneIp_(Ipv4Address::Parse(phoneIp).value_or(Ipv4Address())) {}

  Ipv4Address ClientIp() const override { return phoneIp_; }
  Ipv4Address LocalIp() const override { return Ipv4Address::Parse("10.0.0.1").value(); }
  bool IsClientConnected() const override { return connected; }
  bool SendJson(Ipv4Address, const std::string&, Ipv4Address) override { return true; }
  bool AsyncSendJson(Ipv4Address, const std::string&, Ipv4Address) override { return true; }
  bool SendUdpBytes(Ipv4Address, const uint8_t*, uint16_t, Ipv4Address) override { return true; }
  void UpdateLastBeat() override {}
  void ReplyNotConnected(Ipv4Address, Ipv4Address) override {}

  std::atomic<bool> connected{true};

 private:
  const Ipv4Address phoneIp_;
};

class EveryCommand : public PhoneFeature {
 public:
  const char* Name() const override { return "every command"; }
  Claims Takes() const override {
    Claims claims;
    for (int act = 1; act <= 15; ++act) {
      claims.acts.push_back({act, {}});
    }
    claims.bytes.push_back({0x00, 0xFF});
    return claims;
  }
};
