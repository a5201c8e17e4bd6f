#include "phone/features/workqueue/TaskThread.h"

#include "phone/features/workqueue/BoundedBlockingQueue.h"

TaskThread::TaskThread(AddressSource addresses, SendCall send)
    : addresses_(std::move(addresses)), send_(std::move(send)) {}

TaskThread::~TaskThread() { Stop(); }

bool TaskThread::Start(BoundedBlockingQueue* queue) {
  queue_ = queue;
  running_ = true;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void TaskThread::Stop() {
  running_ = false;
  if (queue_ != nullptr) {
    queue_->Stop();
  }
  if (thread_.joinable()) {
    thread_.join();
  }
}

void TaskThread::Run() {
  std::string text;
  while (running_) {
    if (!queue_->Pop(text, true)) {
      continue;
    }
    Ipv4Address phoneIp;
    Ipv4Address localIp;
    addresses_(phoneIp, localIp);
    send_(phoneIp, text, localIp);
  }
}
