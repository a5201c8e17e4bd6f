#pragma once

#include <json/json.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class CommandContext;

// One datagram of the command socket: made by the receiving loop, run and freed by the command
// thread. Byte 0 of the datagram is the kind; the payload holds bytes 1 to 1023, zero beyond what
// arrived, so a short byte command reads its missing bytes as zero.
class ServiceCommandPacket {
 public:
  static constexpr std::size_t kDatagramSize = 1024;
  static constexpr std::size_t kPayloadSize = kDatagramSize - 1;
  enum Kind : int32_t { kByteCommand = 0, kJsonCommand = 1, kOtherKind = -1 };

  // From the received bytes (at most kDatagramSize are looked at; none makes a packet of kind -1).
  // A JSON command's text ends at its first zero byte; text that does not parse leaves the json
  // null, which carries no command.
  static std::unique_ptr<ServiceCommandPacket> FromDatagram(const uint8_t* data, std::size_t size);

  int32_t Kind() const { return kind_; }
  const std::array<uint8_t, kPayloadSize>& Payload() const { return payload_; }
  const Json::Value& Json() const { return json_; }

  // The JSON command's members as text; empty when missing or not a string.
  std::string Hwid() const;
  std::string Ssid() const;
  std::string Password() const;
  std::string Key() const;

  // Runs a byte command on the command thread; no reply. Always true.
  bool ProcessBytePacket(CommandContext& context) const;
  // Runs a JSON command and sends its reply to the reply address; an unknown act has no effect and
  // gets no reply. Always true.
  bool ProcessJsonPacket(CommandContext& context) const;

  // The address of the socket the datagram came from; empty when it had none.
  void SetReplyAddress(std::string address) { replyAddress_ = std::move(address); }

 private:
  ServiceCommandPacket() = default;

  std::array<uint8_t, kPayloadSize> payload_{};
  Json::Value json_;
  int32_t kind_ = kOtherKind;
  std::string replyAddress_;
};
