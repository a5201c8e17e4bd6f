#pragma once

#include <condition_variable>
#include <mutex>

// Waits until a count reaches zero. A count built at zero or below lets every wait pass at once.
class CountDownLatch {
 public:
  explicit CountDownLatch(int count);

  // Decrements the count; the step from 1 to 0 wakes every waiter.
  void CountDown();

  // True when the count is at most zero now or becomes so within `timeoutMs`.
  bool Wait(long timeoutMs);

 private:
  std::mutex mutex_;
  std::condition_variable condition_;
  int count_;
};
