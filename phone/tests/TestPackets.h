#pragma once

#include <string>
#include <vector>

#include "phone/link/packet/CommandPacket.h"
#include "phone/link/packet/ZLJsonPacket.h"

// The TCP connection test packets come on unless a test says otherwise.
constexpr uint64_t kTestConnection = 1;

// A packet as the worker builds it: raw bytes (type byte first), peer and local text, and the
// connection it came on (CommandPacket::kDatagram for a datagram).
inline CommandPacket MakePacket(const std::vector<uint8_t>& bytes, const std::string& peer,
                                const std::string& local = "10.0.0.1", uint64_t connection = kTestConnection) {
  CommandPacket packet(bytes.data(), static_cast<int32_t>(bytes.size()));
  packet.SetPeerIp(Ipv4Address::Parse(peer).value_or(Ipv4Address()));
  packet.SetLocalIp(Ipv4Address::Parse(local).value_or(Ipv4Address()));
  packet.SetConnection(connection);
  return packet;
}

inline CommandPacket MakeJsonPacket(const std::string& text, const std::string& peer,
                                    uint64_t connection = kTestConnection) {
  std::vector<uint8_t> bytes{1};
  bytes.insert(bytes.end(), text.begin(), text.end());
  return MakePacket(bytes, peer, "10.0.0.1", connection);
}

// A JSON command as a feature is handed it.
inline ZLJsonPacket MakeJsonCommand(const std::string& text, const std::string& peer) {
  const CommandPacket packet = MakeJsonPacket(text, peer);
  return ZLJsonPacket(ZLJsonPacket::Parse(packet.Payload(), packet.Length()), packet);
}
