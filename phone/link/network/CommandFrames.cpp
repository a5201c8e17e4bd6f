#include "phone/link/network/CommandFrames.h"

bool BuildTcpFrame(uint8_t type, const uint8_t* payload, std::size_t count, std::vector<uint8_t>& frame) {
  frame.clear();
  if (count > kMaxTcpPayload) {
    return false;
  }
  const std::size_t length = count + 3;
  frame.reserve(length);
  frame.push_back(static_cast<uint8_t>(length >> 8));
  frame.push_back(static_cast<uint8_t>(length & 0xFF));
  frame.push_back(type);
  frame.insert(frame.end(), payload, payload + count);
  return true;
}

std::vector<uint8_t> BuildUdpDatagram(uint8_t type, const uint8_t* payload, std::size_t count) {
  std::vector<uint8_t> datagram;
  datagram.reserve(count + 1);
  datagram.push_back(type);
  datagram.insert(datagram.end(), payload, payload + count);
  return datagram;
}
