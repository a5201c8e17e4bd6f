#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/guid/Guid.h"

// Answers the hotspot controller's and the main panel's questions about the PC's network, and opens
// the desktop's network settings. Every query asks the system afresh and gives its negative answer
// (false or an empty text) on failure. Safe from any thread.
class NetworkUtils {
 public:
  // True when there is at least one wireless interface.
  static bool HasWirelessAdapters();
  // True when the first wireless interface sees at least one network.
  static bool HasAvailableWirelessNetwork();
  // The name of the network the first wireless interface is connected to; empty when none.
  static std::wstring GetConnectedWirelessNetwork();
  // The DNS suffix of the PC's connections; empty when none is configured.
  static std::wstring GetAdapterDnsSuffix();
  // True when an adapter whose default gateway is `gateway` (IPv4 text, any letter case) is physical.
  static bool IsPhysicalAdapterWithGateway(const std::string& gateway);
  // True when `hardwareId` (a device modalias) belongs to a physical network adapter that is not a
  // VMware or Bluetooth one.
  static bool IsPhysicalNetworkDevice(const std::wstring& hardwareId);

  // These start the desktop's settings program (GNOME's settings, else NetworkManager's connection
  // editor) and return at once; it runs on its own. False when no such program could be started.
  static bool OpenWirelessSettings();
  static bool OpenNetworkAndSharingCenter();

  // Starts a program (absolute path) with an argument vector; false when it could not be started.
  using CommandRunner = std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;
  // Lets a test see the programs instead of starting them; null restores the real runner.
  static void SetCommandRunnerForTesting(CommandRunner runner);
};

// The network adapter device class, {4D36E972-E325-11CE-BFC1-08002BE10318}.
const platform::Guid& NetworkAdapterClassGuid();

// The hardware ids (modaliases) of the devices of a device class; only the network adapter class is
// known here. False when the class could not be listed.
bool GetClassHardwareIds(std::set<std::string>& ids, const platform::Guid& classGuid);

// The description (driver name) of the first network device whose hardware id contains `hardwareId`
// (any letter case). Ids shorter than 9 or longer than 259 characters are refused unsearched. A class
// other than the network adapter class knows no devices; null searches every known one.
bool GetDeviceDescription(const std::wstring& hardwareId, std::wstring& description, const platform::Guid* classGuid);
