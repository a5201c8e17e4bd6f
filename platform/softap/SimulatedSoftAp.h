#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/softap/SoftApBackend.h"

namespace platform {

// A soft access point for tests, driven through files in its folder:
//   "calls"   every call appended as a line: its name, then its arguments, tab-separated; the
//             password only as its length;
//   "results" lines "<call>=<code>" scripting the results (a call not named there gives 0);
//   "stop"    created by a test: from Init to UnInit the library's own thread removes it and
//             reports a stop, as when the hotspot goes down by itself.
// Calls come under the library's lock; the trigger thread is its own.
class SimulatedSoftAp : public SoftApBackend {
 public:
  explicit SimulatedSoftAp(std::string folder);
  ~SimulatedSoftAp() override;

  int Init(const std::string& logFolder) override;
  int EnableDHCPServer() override;
  int EnableICS() override;
  int DisableICS() override;
  int Run(const std::string& ssid, const std::string& password) override;
  int Stop() override;
  int UnInit() override;

 private:
  int Call(const std::string& name, const std::string& arguments = std::string());
  void WatchTrigger();
  void EndTriggerThread();

  std::string folder_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool ending_ = false;
  std::thread trigger_;
};

}  // namespace platform
