#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

// A first-in, first-out queue of JSON texts holding at most kCapacity; a full queue blocks the
// producer, an empty one the consumer that asks to wait. Any thread.
class BoundedBlockingQueue {
 public:
  static constexpr std::size_t kCapacity = 1000;

  void Push(const std::string& text);
  // The oldest text; false when the queue is stopped, or empty and `wait` is false.
  bool Pop(std::string& out, bool wait);
  // Every waiting and later Pop returns false; a waiting Push returns without queueing.
  void Stop();

 private:
  std::deque<std::string> texts_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> stopped_{false};
};
