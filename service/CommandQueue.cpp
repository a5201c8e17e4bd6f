#include "service/CommandQueue.h"

#include "service/ServiceCommandPacket.h"

CommandQueue::CommandQueue() = default;

CommandQueue::~CommandQueue() {
  ServiceCommandPacket* packet = nullptr;
  while (queue_.pop(packet)) {
    delete packet;
  }
}

bool CommandQueue::Push(std::unique_ptr<ServiceCommandPacket>& packet) {
  if (!queue_.bounded_push(packet.get())) {
    return false;
  }
  packet.release();
  Wake();
  return true;
}

std::unique_ptr<ServiceCommandPacket> CommandQueue::Pop(std::chrono::milliseconds wait) {
  ServiceCommandPacket* packet = nullptr;
  if (!queue_.pop(packet)) {
    std::unique_lock<std::mutex> lock(mutex_);
    signal_.wait_for(lock, wait, [this] { return signalled_; });
    signalled_ = false;
    lock.unlock();
    if (!queue_.pop(packet)) {
      return nullptr;
    }
  }
  return std::unique_ptr<ServiceCommandPacket>(packet);
}

void CommandQueue::Wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = true;
  }
  signal_.notify_one();
}
