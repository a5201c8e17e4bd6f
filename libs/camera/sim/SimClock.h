#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// The pace of a simulated device: one tick per interval, the first at once. Wait belongs to the
// device's reading thread, Stop may come from any thread.
class SimClock {
 public:
  explicit SimClock(std::chrono::microseconds interval);

  // Waits for the next tick; false once Stop was called.
  bool Wait();
  void Stop();

 private:
  const std::chrono::microseconds interval_;
  std::chrono::steady_clock::time_point next_;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;
};
