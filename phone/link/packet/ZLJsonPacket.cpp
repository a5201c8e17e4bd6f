#include "phone/link/packet/ZLJsonPacket.h"

#include <limits>
#include <utility>

#include "core/utils/JsonText.h"
#include "phone/link/packet/CommandPacket.h"

ZLJsonPacket::ZLJsonPacket(Json::Value value, const CommandPacket& source)
    : value_(std::move(value)),
      peerIp_(source.GetPeerIp()),
      localIp_(source.GetLocalIp()),
      connection_(source.Connection()) {}

bool ZLJsonPacket::IsDatagram() const { return connection_ == CommandPacket::kDatagram; }

int32_t ZLJsonPacket::GetAct() const { return ReadInteger("act"); }

int32_t ZLJsonPacket::GetCmd() const { return ReadInteger("cmd"); }

int ZLJsonPacket::GetPeerIpText(std::string& text) const {
  text = PeerIpText();
  return 0;
}

int ZLJsonPacket::GetLocalIpText(std::string& text) const {
  text = LocalIpText();
  return 0;
}

void ZLJsonPacket::Release() { value_ = Json::Value(); }

Json::Value ZLJsonPacket::Parse(const uint8_t* text, int32_t length) {
  Json::Value value;
  if (text == nullptr || length <= 0) {
    return value;
  }
  const char* begin = reinterpret_cast<const char*>(text);
  ParseJsonText(begin, begin + length, value);
  return value;
}

int32_t ZLJsonPacket::ReadInteger(const char* member) const {
  if (!value_.isObject()) {
    return 0;
  }
  const Json::Value& field = value_[member];
  if (field.isNull()) {
    return 0;
  }
  if (field.isInt()) {
    return field.asInt();
  }
  if (field.isDouble()) {
    const double number = field.asDouble();
    if (number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max()) {
      return static_cast<int32_t>(number);
    }
  }
  return -1;
}
