#pragma once

#include <cstddef>

#include "core/thread/BlockingQueue.h"
#include "phone/link/queue/ReceivedPacket.h"

// The bounded queue between the command servers' I/O threads (producers) and the packet workers
// (consumers): a full queue makes the servers wait, so that no packet is ever dropped. Any thread.
class ReceivedPacketQueue : public BlockingQueue<ReceivedPacket> {
 public:
  static constexpr std::size_t kLimit = 1000;

  explicit ReceivedPacketQueue(std::size_t limit = kLimit) : BlockingQueue(limit) {}
};
