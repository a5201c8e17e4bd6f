#pragma once

#include <functional>

#include "core/thread/QueueWorkers.h"
#include "phone/link/queue/ReceivedPacket.h"
#include "phone/link/queue/ReceivedPacketQueue.h"

class CommandPacket;

// The threads that drain a received-packet queue, turning each entry into a CommandPacket and
// handing it to the sink (for the phone's queue, the dispatcher). Started and stopped by its
// owner's thread; the sink runs on the worker threads without any lock held.
class PacketWorkerPool {
 public:
  using PacketSink = std::function<void(const CommandPacket&)>;

  explicit PacketWorkerPool(PacketSink sink);

  PacketWorkerPool(const PacketWorkerPool&) = delete;
  PacketWorkerPool& operator=(const PacketWorkerPool&) = delete;

  // Starts `threadCount` workers on the queue; always true.
  bool Start(ReceivedPacketQueue* queue, int threadCount);

  // Stops the queue and joins the workers; packets still waiting are dropped.
  void Stop();

 private:
  void Handle(ReceivedPacket& entry);

  PacketSink sink_;
  QueueWorkers<ReceivedPacket, ReceivedPacketQueue> workers_;
};
