#pragma once

#include "platform/net/Adapters.h"

// What kind of network connection an adapter of the list (`CommonUtils::GetNetworkConnections`,
// read once by the caller) stands for.

// A wired Ethernet adapter: an Ethernet-framed interface that is not 802.11.
bool IsEthernetAdapter(const platform::Adapter& adapter);
// Backed by a hardware device (not a virtual interface).
bool IsPhysicalAdapter(const platform::Adapter& adapter);
