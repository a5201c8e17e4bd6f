#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "phone/link/dispatch/PhoneFeature.h"
#include "phone/link/packet/CommandPacket.h"
#include "phone/link/packet/ZLJsonPacket.h"

// A feature that writes down every call it gets as "<name> <cmd>", "<name> <first byte in hex>",
// "<name> logging in" and "<name> gone".
class RecordingFeature : public PhoneFeature {
 public:
  RecordingFeature(std::string name, Claims claims, std::vector<std::string>& calls)
      : name_(std::move(name)), claims_(std::move(claims)), calls_(calls) {}

  const char* Name() const override { return name_.c_str(); }
  Claims Takes() const override { return claims_; }
  void OnJsonCommand(const ZLJsonPacket& packet) override {
    calls_.push_back(name_ + " " + std::to_string(packet.GetCmd()));
  }
  void OnByteCommand(const CommandPacket& packet) override {
    char first[8];
    std::snprintf(first, sizeof first, "%02X", packet.Payload()[0]);
    calls_.push_back(name_ + " " + first);
  }
  void OnPhoneLoggingIn() override { calls_.push_back(name_ + " logging in"); }
  void OnPhoneGone() override { calls_.push_back(name_ + " gone"); }

 private:
  const std::string name_;
  const Claims claims_;
  std::vector<std::string>& calls_;
};
