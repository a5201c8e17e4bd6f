#pragma once

#include <cstddef>

#include "companions/local/LocalCommandPacket.h"
#include "core/thread/BlockingQueue.h"

// The bounded queue between the local command server's I/O thread and the local command workers:
// a full queue makes the sender's read loop wait, so that no command the peer sent is lost. Any
// thread.
class LocalPacketQueue : public BlockingQueue<LocalCommandPacket> {
 public:
  static constexpr std::size_t kCapacity = 1000;

  explicit LocalPacketQueue(std::size_t capacity = kCapacity) : BlockingQueue(capacity) {}
};
