#include "phone/queue/ReceivedPacketQueue.h"

#include <utility>

ReceivedPacketQueue::ReceivedPacketQueue(std::size_t limit)
    // Storage grows only while packets wait, so an idle queue holds no memory.
    : entries_(boost::circular_buffer_space_optimized<ReceivedPacket>::capacity_type(limit, 0)) {}

bool ReceivedPacketQueue::Push(ReceivedPacket entry) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Wait for as long as the queue stays full: the circular buffer would otherwise overwrite the
  // oldest waiting packet.
  condition_.wait(lock, [this] { return stopped_ || !entries_.full(); });
  if (stopped_) {
    return false;
  }
  entries_.push_back(std::move(entry));
  condition_.notify_all();
  return true;
}

bool ReceivedPacketQueue::Pop(ReceivedPacket& entry, bool wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopped_ && entries_.empty() && wait) {
    condition_.wait(lock);
  }
  if (stopped_ || entries_.empty()) {
    return false;
  }
  entry = std::move(entries_.front());
  entries_.pop_front();
  // Producers and consumers share one condition variable; wake them all so that a waiting
  // producer is never left behind a woken consumer.
  condition_.notify_all();
  return true;
}

void ReceivedPacketQueue::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  condition_.notify_all();
}

std::size_t ReceivedPacketQueue::Size() {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}
