#include "core/notify/NotifyEvent.h"

#include <chrono>

void NotifyEvent::Notify() {
  std::lock_guard<std::mutex> lock(mutex_);
  signalled_ = true;
  condition_.notify_one();
}

bool NotifyEvent::Wait(long timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (signalled_) {
    return true;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  if (!condition_.wait_until(lock, deadline, [this] { return signalled_; })) {
    return false;
  }
  signalled_ = false;
  return true;
}

void NotifyEvent::SetData(std::any value) {
  std::lock_guard<std::mutex> lock(mutex_);
  data_ = std::move(value);
}

std::any NotifyEvent::GetData() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return data_;
}
