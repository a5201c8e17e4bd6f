#pragma once

#include <string>

#include "platform/net/Adapters.h"

// What kind of network connection an adapter name (the connection's GUID text in braces) stands
// for. Safe from any thread; every call by name reads the adapter list anew, the calls on an
// adapter ask one already read.

// A wired Ethernet adapter: an Ethernet-framed interface that is not 802.11. False when not found.
bool IsEthernetAdapter(const std::string& adapterName);
bool IsEthernetAdapter(const platform::Adapter& adapter);
// Backed by a hardware device (not a virtual interface). False when not found.
bool IsPhysicalAdapter(const std::string& adapterName);
bool IsPhysicalAdapter(const platform::Adapter& adapter);
