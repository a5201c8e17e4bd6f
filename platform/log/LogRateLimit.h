#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace platform {

// Bounds the log lines that outside traffic can cause: at most `lines` per `window`. The lines
// held back are counted, and the next line let through says how many there were. Any thread.
class LogRateLimit {
 public:
  using Clock = std::chrono::steady_clock;

  LogRateLimit(int lines, std::chrono::milliseconds window) : lines_(lines), window_(window) {}

  // True when a line may be written at `now`; `skipped` is then the count held back before it.
  bool Admit(uint64_t& skipped, Clock::time_point now = Clock::now());

 private:
  const int lines_;
  const std::chrono::milliseconds window_;
  std::mutex mutex_;
  Clock::time_point windowStart_{};
  int used_ = 0;
  uint64_t skipped_ = 0;
};

}  // namespace platform
