#pragma once

#include <string>

// What kind of network connection an adapter name (the connection's GUID text in braces) stands
// for. Safe from any thread; every call reads the adapter list anew.

// A wired Ethernet adapter: an Ethernet-framed interface that is not 802.11. False when not found.
bool IsEthernetAdapter(const std::string& adapterName);
// Backed by a hardware device (not a virtual interface). False when not found.
bool IsPhysicalAdapter(const std::string& adapterName);
