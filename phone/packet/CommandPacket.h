#pragma once

#include <cstdint>
#include <memory>
#include <string>

// One raw command packet from the phone: a type byte, then the payload, with the sender's and
// the receiving interface's IPv4 addresses (network byte order). Made and used by one packet
// worker thread for one dispatch; never shared between threads.
class CommandPacket {
 public:
  enum Type : int32_t { kInvalid = -1, kByteCommand = 0, kJsonCommand = 1 };

  // Takes the bytes after the TCP length field (or a whole datagram). Fewer than one byte gives an
  // invalid packet without payload. Both addresses start at 0.
  CommandPacket(const uint8_t* data, int32_t count);

  CommandPacket(CommandPacket&&) = default;
  CommandPacket& operator=(CommandPacket&&) = default;
  CommandPacket(const CommandPacket&) = delete;
  CommandPacket& operator=(const CommandPacket&) = delete;

  int32_t Type() const { return type_; }
  const uint8_t* Payload() const { return payload_.get(); }
  int32_t Length() const { return length_; }

  uint32_t GetPeerIp() const { return peerIp_; }
  uint32_t GetLocalIp() const { return localIp_; }
  void SetPeerIp(uint32_t address) { peerIp_ = address; }
  void SetLocalIp(uint32_t address) { localIp_ = address; }
  std::string PeerIpText() const;
  std::string LocalIpText() const;

  // Frees the payload; the packet is then empty.
  void Release();

 private:
  std::unique_ptr<uint8_t[]> payload_;
  int32_t length_ = 0;
  int32_t type_ = kInvalid;
  uint32_t peerIp_ = 0;
  uint32_t localIp_ = 0;
};

// Dotted text of an IPv4 address in network byte order, and back. An unparsable text gives the
// all-ones address, as inet_addr does.
std::string Ipv4ToText(uint32_t address);
uint32_t Ipv4FromText(const std::string& text);
