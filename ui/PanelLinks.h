#pragma once

#include <functional>

#include "core/net/Ipv4Address.h"

class HotspotController;

// What the hotspot and connection panels use of the hotspot and of the phone link. Start-up binds
// it to the program's hotspot and link and hands it to the main panel, which passes it on; the
// panels use it on the GUI thread.
struct PanelLinks {
  HotspotController& hotspot;
  // The logged-in phone's address, unspecified while none is.
  std::function<Ipv4Address()> clientIp;
  // Ends the phone's session (the phone is not told).
  std::function<void()> disconnectClient;
  // The connection password changed: the local command peer hears the new status.
  std::function<void()> localStatusChanged;
};
