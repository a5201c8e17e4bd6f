#include "platform/log/LogRateLimit.h"

namespace platform {

bool LogRateLimit::Admit(uint64_t& skipped, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (now - windowStart_ >= window_) {
    windowStart_ = now;
    used_ = 0;
  }
  if (used_ >= lines_) {
    ++skipped_;
    return false;
  }
  ++used_;
  skipped = skipped_;
  skipped_ = 0;
  return true;
}

}  // namespace platform
