#include "libs/camera/sim/SimClock.h"

SimClock::SimClock(std::chrono::microseconds interval)
    : interval_(interval), next_(std::chrono::steady_clock::now()) {}

bool SimClock::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  stopped_.wait_until(lock, next_, [this] { return stop_; });
  next_ += interval_;
  return !stop_;
}

void SimClock::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stop_ = true;
  stopped_.notify_all();
}
