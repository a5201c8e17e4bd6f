#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "phone/dispatch/PhoneFeature.h"
#include "phone/network/PhoneLink.h"

// A logged-in phone (10.0.0.2 unless set, the PC's side 10.0.0.1) to which nothing is sent, and a
// feature that takes every act and every byte command and does nothing with them: the dispatcher
// alone under fuzzing and in benchmarks.
class SilentPhone : public PhoneLink {
 public:
  explicit SilentPhone(std::string phoneIp = "10.0.0.2") : phoneIp_(std::move(phoneIp)) {}

  std::string ClientIp() const override { return phoneIp_; }
  std::string LocalIp() const override { return "10.0.0.1"; }
  bool IsClientConnected() const override { return connected; }
  bool SendJson(const std::string&, const std::string&, const std::string&) override { return true; }
  bool AsyncSendJson(const std::string&, const std::string&, const std::string&) override { return true; }
  bool SendUdpBytes(const std::string&, const uint8_t*, uint16_t, const std::string&) override { return true; }
  void UpdateLastBeat() override {}
  void ReplyNotConnected(const std::string&, const std::string&) override {}

  std::atomic<bool> connected{true};

 private:
  const std::string phoneIp_;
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
