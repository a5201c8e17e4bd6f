#pragma once

#include <boost/circular_buffer.hpp>

#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "companions/LocalCommandPacket.h"

// The bounded queue between the local command server's I/O thread and the local command workers.
// Any thread may push and pop; all state is guarded by the queue's mutex.
class LocalPacketQueue {
 public:
  static constexpr std::size_t kCapacity = 1000;

  explicit LocalPacketQueue(std::size_t capacity = kCapacity);

  // Appends the packet, waiting while the queue is full so that no command is lost.
  // False (and the packet is dropped) once the queue has been stopped.
  bool Push(LocalCommandPacket packet);

  // Moves the oldest packet into `out`; with `wait` blocks while the queue is empty. False when
  // nothing was taken (stopped, or empty without waiting).
  bool Pop(LocalCommandPacket& out, bool wait);

  // Wakes every waiter; from then on Push drops and Pop returns false.
  void Stop();

 private:
  std::mutex mutex_;
  std::condition_variable condition_;
  boost::circular_buffer_space_optimized<LocalCommandPacket> packets_;
  bool stopped_ = false;
};
