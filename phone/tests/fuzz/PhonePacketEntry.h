#pragma once

#include <cstddef>
#include <cstdint>

#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/dispatch/ZLProtocolHandler.h"
#include "phone/link/packet/CommandPacket.h"
#include "phone/tests/SilentPhone.h"

// The packet parsing and dispatch entry under fuzzing: the first input byte picks the sender
// (the logged-in phone or a stranger), whether a phone is logged in and whether the packet came
// over TCP or in a datagram; the rest is one received
// packet (type byte and payload) as the worker takes it from the queue. One feature takes every
// command and does nothing with it.
inline void DispatchFuzzInput(const uint8_t* data, std::size_t size) {
  static SilentPhone phone;
  static EveryCommand feature;
  static PhoneFeatureRegistry registry(phone);
  static const bool registered = registry.Register(feature, 0);
  static ZLProtocolHandler handler(registry);
  if (size == 0 || !registered) {
    return;
  }
  phone.connected = (data[0] & 2) != 0;
  CommandPacket packet(data + 1, static_cast<int32_t>(size - 1));
  packet.SetPeerIp(Ipv4Address::Parse((data[0] & 1) != 0 ? "10.0.0.2" : "10.0.0.9").value());
  packet.SetLocalIp(Ipv4Address::Parse("10.0.0.1").value());
  packet.SetConnection((data[0] & 4) != 0 ? 1 : CommandPacket::kDatagram);
  handler.ProcessPacket(packet);
  packet.Release();
}
