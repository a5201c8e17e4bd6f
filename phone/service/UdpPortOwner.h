#pragma once

#include <sys/types.h>

#include <cstdint>

// The user owning the IPv4 UDP socket bound to this port on the loopback or any address, from the
// kernel's socket table (/proc/net/udp). False when no such socket is found.
bool UdpPortOwner(uint16_t port, uid_t& owner);
