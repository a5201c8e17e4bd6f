#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/net/Ipv4Address.h"

// One raw command packet from the phone: a type byte, then the payload, with the sender's and
// the receiving interface's IPv4 addresses and the way it came: a TCP connection or a datagram.
// Made and used by one packet worker thread for one dispatch; never shared between threads.
class CommandPacket {
 public:
  enum Type : int32_t { kInvalid = -1, kByteCommand = 0, kJsonCommand = 1 };

  // The connection of a packet that came as a UDP datagram. TCP connections are numbered from 1
  // and never numbered again while the program runs. A datagram's sender address is whatever its
  // sender wrote; a TCP connection's was answered by the sender itself.
  static constexpr uint64_t kDatagram = 0;
  // The byte command that keeps a session, sent both ways every few seconds.
  static constexpr uint8_t kHeartbeat = 0x00;

  // Takes the bytes after the TCP length field (or a whole datagram). Fewer than one byte gives an
  // invalid packet without payload. Both addresses start at 0, the connection at kDatagram.
  CommandPacket(const uint8_t* data, int32_t count);

  CommandPacket(CommandPacket&&) = default;
  CommandPacket& operator=(CommandPacket&&) = default;
  CommandPacket(const CommandPacket&) = delete;
  CommandPacket& operator=(const CommandPacket&) = delete;

  int32_t Type() const { return type_; }
  const uint8_t* Payload() const { return payload_.get(); }
  int32_t Length() const { return length_; }

  Ipv4Address GetPeerIp() const { return peerIp_; }
  Ipv4Address GetLocalIp() const { return localIp_; }
  void SetPeerIp(Ipv4Address address) { peerIp_ = address; }
  void SetLocalIp(Ipv4Address address) { localIp_ = address; }
  uint64_t Connection() const { return connection_; }
  void SetConnection(uint64_t connection) { connection_ = connection; }
  bool IsDatagram() const { return connection_ == kDatagram; }
  // The addresses as dotted text, for log lines.
  std::string PeerIpText() const { return peerIp_.ToString(); }
  std::string LocalIpText() const { return localIp_.ToString(); }

  // Frees the payload; the packet is then empty.
  void Release();

 private:
  std::unique_ptr<uint8_t[]> payload_;
  int32_t length_ = 0;
  int32_t type_ = kInvalid;
  Ipv4Address peerIp_;
  Ipv4Address localIp_;
  uint64_t connection_ = kDatagram;
};
