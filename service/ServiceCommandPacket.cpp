#include "service/ServiceCommandPacket.h"

#include <algorithm>
#include <cstring>

#include "platform/json/JsonMembers.h"
#include "platform/json/JsonTextReader.h"

std::unique_ptr<ServiceCommandPacket> ServiceCommandPacket::FromDatagram(const uint8_t* data, std::size_t size) {
  std::unique_ptr<ServiceCommandPacket> packet(new ServiceCommandPacket());
  size = std::min(size, kDatagramSize);
  if (size == 0) {
    return packet;
  }
  std::copy(data + 1, data + size, packet->payload_.begin());
  if (data[0] == kByteCommand) {
    packet->kind_ = kByteCommand;
  } else if (data[0] == kJsonCommand) {
    packet->kind_ = kJsonCommand;
    const char* text = reinterpret_cast<const char*>(packet->payload_.data());
    const std::size_t length = ::strnlen(text, kPayloadSize);
    Json::Value parsed;
    if (JsonTextReader::Parse(text, text + length, parsed)) {
      packet->json_ = std::move(parsed);
    }
  }
  return packet;
}

std::string ServiceCommandPacket::Hwid() const { return MemberText(json_, "hwid"); }
std::string ServiceCommandPacket::Ssid() const { return MemberText(json_, "ssid"); }
std::string ServiceCommandPacket::Password() const { return MemberText(json_, "password"); }
std::string ServiceCommandPacket::Key() const { return MemberText(json_, "key"); }
