#pragma once

#include "phone/network/PhoneLink.h"

// The program's phone link: the session of ClientController and the senders of
// NetworkController to the phone's ports. No state; any thread.
class NetworkPhoneLink : public PhoneLink {
 public:
  // The process-wide link, made on first use and never destroyed (ProgramPhoneLink.cpp).
  static NetworkPhoneLink* Instance();

  std::string ClientIp() const override;
  std::string LocalIp() const override;
  bool IsClientConnected() const override;
  bool SendJson(const std::string& destination, const std::string& json, const std::string& local) override;
  bool AsyncSendJson(const std::string& destination, const std::string& json, const std::string& local) override;
  bool SendUdpBytes(const std::string& destination, const uint8_t* bytes, uint16_t count,
                    const std::string& local) override;
  void UpdateLastBeat() override;
  void ReplyNotConnected(const std::string& peerIp, const std::string& localIp) override;
};
