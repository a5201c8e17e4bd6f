#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

// Starts the elevated service again whenever it is gone, at most twice within five minutes: the
// third loss within five minutes of the first of two restarts ends the watch for good. The
// installation's system service is woken through its socket whenever it is gone, uncounted: it ends
// at every switch of user at the screen, and systemd bounds its starts. Start and
// Stop belong to the main thread; the watch runs on a thread of its own. Stop ends the watch and
// joins it: once the program is shutting down (or has handed over to an update) the service is
// meant to be gone and must not come back.
class ServiceWatchdog {
 public:
  static constexpr std::chrono::milliseconds kPollInterval{1000};
  static constexpr std::chrono::milliseconds kRestartWindow{300000};

  // `pollInterval`: how long the watch waits between two looks; tests shorten it.
  explicit ServiceWatchdog(std::chrono::milliseconds pollInterval = kPollInterval) : pollInterval_(pollInterval) {}
  ~ServiceWatchdog();
  ServiceWatchdog(const ServiceWatchdog&) = delete;
  ServiceWatchdog& operator=(const ServiceWatchdog&) = delete;

  void Start();
  void Stop();
  // True while the watch runs (it ends by itself after too many restarts).
  bool Running();

 private:
  void ServiceWatchdogThread();
  // Waits one poll interval; false when asked to stop.
  bool Pause();

  const std::chrono::milliseconds pollInterval_;
  std::mutex mutex_;
  std::condition_variable stopRequested_;
  bool stopping_ = false;
  bool running_ = false;
  std::thread thread_;
  // Launch times in milliseconds of the steady clock, oldest first, at most two; the watch
  // thread's own.
  std::deque<uint64_t> history_;
};
