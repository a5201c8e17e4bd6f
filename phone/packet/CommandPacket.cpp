#include "phone/packet/CommandPacket.h"

#include <arpa/inet.h>

#include <cstring>

CommandPacket::CommandPacket(const uint8_t* data, int32_t count) {
  if (data == nullptr || count < 1) {
    return;
  }
  type_ = data[0] == 0 ? kByteCommand : data[0] == 1 ? kJsonCommand : kInvalid;
  length_ = count - 1;
  if (length_ > 0) {
    payload_ = std::make_unique<uint8_t[]>(length_);
    std::memcpy(payload_.get(), data + 1, length_);
  }
}

std::string CommandPacket::PeerIpText() const { return Ipv4ToText(peerIp_); }

std::string CommandPacket::LocalIpText() const { return Ipv4ToText(localIp_); }

void CommandPacket::Release() {
  payload_.reset();
  length_ = 0;
}

std::string Ipv4ToText(uint32_t address) {
  in_addr in{};
  in.s_addr = address;
  char text[INET_ADDRSTRLEN] = {};
  // inet_ntop instead of inet_ntoa: the worker and the senders may convert at the same time.
  if (inet_ntop(AF_INET, &in, text, sizeof text) == nullptr) {
    return std::string();
  }
  return text;
}

uint32_t Ipv4FromText(const std::string& text) { return inet_addr(text.c_str()); }
