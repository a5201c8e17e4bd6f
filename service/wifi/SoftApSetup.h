#pragma once

#include "platform/softap/SoftApSettings.h"

// The soft access point's backend as the global configuration beside the program names it:
// "SoftApBackend" ("NetworkManager", the default, or "Simulation"), "SoftApNmcli" and "SoftApNft"
// (absolute paths of the programs the NetworkManager backend runs) and "SoftApSimulation" (the
// simulation's folder, an absolute path). Main thread, before InitWiFi.
class SoftApSetup {
 public:
  static platform::SoftApSettings Read();
  static void Apply();
};
