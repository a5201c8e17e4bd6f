#pragma once

#include <sys/types.h>

#include <cstdint>

namespace platform {

// The user owning the IPv4 UDP sockets bound to this port on the loopback or any address, from the
// kernel's socket table (/proc/net/udp). False when no such socket is found, or when sockets of
// different users share the port (then nobody can tell which of them sent a datagram).
bool UdpPortOwner(uint16_t port, uid_t& owner);

}  // namespace platform
