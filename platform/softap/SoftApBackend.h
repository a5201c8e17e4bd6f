#pragma once

#include <string>

namespace platform {

// One way of making the soft access point. Calls come from the library under its lock; a backend
// reports a stop it notices on its own through the stop handler it was given.
class SoftApBackend {
 public:
  virtual ~SoftApBackend() = default;

  virtual int Init(const std::string& logFolder) = 0;
  virtual int EnableDHCPServer() = 0;
  virtual int EnableICS() = 0;
  virtual int DisableICS() = 0;
  // The name and password are checked already.
  virtual int Run(const std::string& ssid, const std::string& password) = 0;
  virtual int Stop() = 0;
  virtual int UnInit() = 0;
};

}  // namespace platform
