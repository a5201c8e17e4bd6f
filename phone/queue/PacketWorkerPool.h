#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

class CommandPacket;
class ReceivedPacketQueue;

// The threads that drain a received-packet queue, turning each entry into a CommandPacket and
// handing it to the sink (for the phone's queue, the dispatcher). Started and stopped by its
// owner's thread; the sink runs on the worker threads without any lock held.
class PacketWorkerPool {
 public:
  using PacketSink = std::function<void(const CommandPacket&)>;

  explicit PacketWorkerPool(PacketSink sink);
  ~PacketWorkerPool();

  PacketWorkerPool(const PacketWorkerPool&) = delete;
  PacketWorkerPool& operator=(const PacketWorkerPool&) = delete;

  // Starts `threadCount` workers on the queue; always true.
  bool Start(ReceivedPacketQueue* queue, int threadCount);

  // Stops the queue and joins the workers; packets still waiting are dropped.
  void Stop();

 private:
  void Run();

  PacketSink sink_;
  ReceivedPacketQueue* queue_ = nullptr;
  std::atomic<bool> running_{false};
  std::vector<std::thread> threads_;
};
