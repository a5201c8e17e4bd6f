#include "presenter/overlays/SyncEvent.h"

void SyncEvent::Set() {
  std::lock_guard<std::mutex> guard(lock_);
  condition_.notify_one();
  signalled_ = true;
}

void SyncEvent::Wait() {
  std::unique_lock<std::mutex> guard(lock_);
  if (signalled_) {
    return;
  }
  condition_.wait(guard, [this] { return signalled_; });
  signalled_ = false;
}
