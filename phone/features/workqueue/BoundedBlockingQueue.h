#pragma once

#include <cstddef>
#include <string>

#include "core/thread/BlockingQueue.h"

// A first-in, first-out queue of JSON texts holding at most kCapacity; a full queue blocks the
// producer, an empty one the consumer that asks to wait. Any thread.
class BoundedBlockingQueue : public BlockingQueue<std::string> {
 public:
  static constexpr std::size_t kCapacity = 1000;

  BoundedBlockingQueue() : BlockingQueue(kCapacity) {}

  // Returns without queueing once the queue is stopped.
  void Push(const std::string& text) { BlockingQueue::Push(text); }
};
