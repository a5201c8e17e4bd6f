#include "core/notify/CountDownLatch.h"

#include <chrono>

CountDownLatch::CountDownLatch(int count) : count_(count) {}

void CountDownLatch::CountDown() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (--count_ == 0) {
    condition_.notify_all();
  }
}

bool CountDownLatch::Wait(long timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock<std::mutex> lock(mutex_);
  return condition_.wait_until(lock, deadline, [this] { return count_ <= 0; });
}
