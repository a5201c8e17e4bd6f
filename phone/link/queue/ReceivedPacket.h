#pragma once

#include <cstdint>
#include <memory>

#include "core/net/Ipv4Address.h"
#include "phone/link/packet/CommandPacket.h"

// One received packet waiting for the worker: the bytes after the TCP length field (type byte and
// payload), shared with the server that read them, the sender's and the receiving interface's
// addresses and the connection it came on, as the packet keeps them.
struct ReceivedPacket {
  Ipv4Address peerIp;
  Ipv4Address localIp;
  uint64_t connection = CommandPacket::kDatagram;
  std::shared_ptr<uint8_t[]> data;
  int32_t length = 0;
};

// Where a received packet waits for the worker (ReceivedPacketQueue): the logged-in phone's lane,
// the lane of everyone else, or nowhere (dropped as it came in).
enum class PacketLane { kPhone, kOthers, kDropped };
