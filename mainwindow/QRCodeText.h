#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/Adapters.h"

// The text the phone app reads from the main panel's QR code, built from plain values so that the
// rules can be checked without a network. Any thread.
class QRCodeText {
 public:
  struct Hotspot {
    std::string ssid;
    std::string password;
  };

  // The addresses the phone may reach this PC at, as IPv4 addresses in network byte order: the
  // board's first (when not 0), then each adapter's first address, adapters in name order, leaving
  // out 0.0.0.0, loopback, link-local and, when `skipMappingNet`, the panel's 192.168.53.0/24.
  static std::vector<uint32_t> LocalIpTable(uint32_t boardIp, std::vector<platform::Adapter> adapters,
                                            bool skipMappingNet);

  // The raw form: "i" + Base64 of the packed addresses, then "s"/"p" of an open hotspot or else "w"
  // of the Wi-Fi network (when any), then "u" + the guid suffix; each line ends with "\n".
  static std::string BuildRaw(const std::vector<uint32_t>& addresses, const std::optional<Hotspot>& hotspot,
                              const std::string& wirelessNetwork, const std::string& guidSuffix);

  // The download address with the raw text as its only query parameter "qr". An empty address
  // gives the raw text, as does one that does not parse (logged).
  static std::string BuildUrl(const std::string& rawText, const std::string& downloadUrl);

  // The text as it may be logged, on one line: its lines separated by spaces, the value of the
  // password line replaced by "***".
  static std::string MaskedForLog(const std::string& rawText);
};
