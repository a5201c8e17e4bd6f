#pragma once

#include <string>

#include "platform/softap/SoftApSettings.h"

// The soft access point library: the PC's own Wi-Fi hotspot. Results are 0 for success; CS_AP_Run
// gives 1 when the Wi-Fi radio is off or no Wi-Fi device is ready, 3 when the machine cannot have
// an access point at all (no NetworkManager, no Wi-Fi device, none that can be an access point)
// and -1 otherwise (also for a name or password a WPA2 access point does not take, and before
// CS_AP_Init). Any thread; the calls are serialised. The stop callback runs on a thread
// of the library when a hotspot that it started goes down without CS_AP_Stop.
using SoftApStoppedCallback = void (*)();

int CS_AP_Init(std::string logFolder);
int CS_AP_RegisterSoftAPCallBack(SoftApStoppedCallback callback);
int CS_AP_EnableDHCPServer();
int CS_AP_EnableICS();
int CS_AP_DisableICS();
// The password never reaches a log or a command line.
int CS_AP_Run(std::string ssid, std::string password);
int CS_AP_Stop();
int CS_AP_UnInit();

namespace platform {

// The choice of backend, made before CS_AP_Init (later changes wait for CS_AP_UnInit).
class SoftApLibrary {
 public:
  static void Configure(const SoftApSettings& settings);
  // Called by a backend when its hotspot went down on its own.
  static void ReportStopped();
};

}  // namespace platform
