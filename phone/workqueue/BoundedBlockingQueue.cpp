#include "phone/workqueue/BoundedBlockingQueue.h"

void BoundedBlockingQueue::Push(const std::string& text) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return texts_.size() < kCapacity || stopped_; });
  if (stopped_) {
    return;
  }
  texts_.push_back(text);
  // One condition serves producers and consumers; wake all so a waiting consumer is never
  // passed over for another producer.
  changed_.notify_all();
}

bool BoundedBlockingQueue::Pop(std::string& out, bool wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (stopped_) {
      changed_.notify_all();
      return false;
    }
    if (texts_.empty()) {
      if (!wait) {
        return false;
      }
      changed_.wait(lock);
      continue;
    }
    out = std::move(texts_.front());
    texts_.pop_front();
    if (texts_.empty()) {
      texts_.shrink_to_fit();
    }
    changed_.notify_all();
    return true;
  }
}

void BoundedBlockingQueue::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}
