#pragma once

#include <boost/circular_buffer.hpp>

#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "phone/queue/ReceivedPacket.h"

// The bounded queue between the command servers' I/O threads (producers) and the packet workers
// (consumers). Any thread may push and pop; all state is guarded by the queue's mutex.
class ReceivedPacketQueue {
 public:
  static constexpr std::size_t kLimit = 1000;

  explicit ReceivedPacketQueue(std::size_t limit = kLimit);

  // Appends the entry, waiting while the queue is full so that no packet is ever dropped.
  // False (and the entry is dropped) only once the queue has been stopped.
  bool Push(ReceivedPacket entry);

  // Moves the front entry into `entry`; with `wait` blocks while the queue is empty. False when
  // nothing was taken (stopped, or empty without waiting).
  bool Pop(ReceivedPacket& entry, bool wait);

  // Wakes every waiter; from then on Push drops and Pop returns false.
  void Stop();

  std::size_t Size();

 private:
  std::mutex mutex_;
  std::condition_variable condition_;
  boost::circular_buffer_space_optimized<ReceivedPacket> entries_;
  bool stopped_ = false;
};
