#pragma once

#include <ctime>
#include <string>

// The texts that name a device, a moment and a record in analytics envelopes. Any thread.
class AnalyticsIdentity {
 public:
  // Local time as "2024-3-5 9:7:3" (no leading zeros); "0-0-0 -1:-1:-1" when it cannot be had.
  static std::string DateTimeText(std::time_t when);
  static std::string DateTimeText();
  // MD5 of the first network connection's MAC address and the key; 32 zeros without a connection.
  static std::string DeviceId(const std::string& appKey);
  // MD5 of MAC, key and the date-time text of this moment; 32 zeros without a connection.
  static std::string SessionId(const std::string& appKey);

 private:
  // The MAC address (twelve upper-case digits) of the first connection in GUID order; false
  // when the machine has no network connection.
  static bool FirstConnectionMac(std::string& mac);
};
