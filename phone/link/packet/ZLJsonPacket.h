#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>

#include "core/net/Ipv4Address.h"

class CommandPacket;

// One JSON command parsed from a command packet: the JSON value with the packet's two addresses
// and its connection (CommandPacket::kDatagram for a UDP datagram).
// Lives on the dispatching worker's stack for one dispatch; handlers copy what they keep.
class ZLJsonPacket {
 public:
  ZLJsonPacket(Json::Value value, const CommandPacket& source);

  // "act" and "cmd" as integers: a missing member (or a text that was not JSON) reads 0, a member
  // that is not a number within the integer range reads -1, so no handler takes it.
  int32_t GetAct() const;
  int32_t GetCmd() const;

  // The addresses as dotted text, for log lines.
  std::string PeerIpText() const { return peerIp_.ToString(); }
  int GetPeerIpText(std::string& text) const;
  std::string LocalIpText() const { return localIp_.ToString(); }
  int GetLocalIpText(std::string& text) const;
  Ipv4Address GetPeerIp() const { return peerIp_; }
  Ipv4Address GetLocalIp() const { return localIp_; }
  uint64_t Connection() const { return connection_; }
  bool IsDatagram() const;

  // The parsed command; handlers read their further members from it.
  const Json::Value& Value() const { return value_; }

  // Drops the JSON value.
  void Release();

  // The payload text parsed with comments allowed; anything that is not JSON gives a null value.
  static Json::Value Parse(const uint8_t* text, int32_t length);

 private:
  int32_t ReadInteger(const char* member) const;

  Json::Value value_;
  Ipv4Address peerIp_;
  Ipv4Address localIp_;
  uint64_t connection_;
};
