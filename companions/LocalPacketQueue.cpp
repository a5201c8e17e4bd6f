#include "companions/LocalPacketQueue.h"

#include <utility>

LocalPacketQueue::LocalPacketQueue(std::size_t capacity)
    : packets_(boost::circular_buffer_space_optimized<LocalCommandPacket>::capacity_type(capacity)) {}

bool LocalPacketQueue::Push(LocalCommandPacket packet) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Waiting only once and then overwriting the oldest packet would lose a command the peer sent;
  // the sender's read loop simply waits for room instead.
  condition_.wait(lock, [this] { return stopped_ || !packets_.full(); });
  if (stopped_) {
    return false;
  }
  packets_.push_back(std::move(packet));
  condition_.notify_all();
  return true;
}

bool LocalPacketQueue::Pop(LocalCommandPacket& out, bool wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopped_ && packets_.empty()) {
    if (!wait) {
      return false;
    }
    condition_.wait(lock);
  }
  if (stopped_) {
    return false;
  }
  out = std::move(packets_.front());
  packets_.pop_front();
  condition_.notify_all();
  return true;
}

void LocalPacketQueue::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  condition_.notify_all();
}
