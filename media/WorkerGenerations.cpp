#include "media/WorkerGenerations.h"

uint64_t WorkerGenerations::Begin() {
  std::lock_guard<std::mutex> lock(mutex_);
  current_ = ++last_;
  alive_.insert(current_);
  return current_;
}

void WorkerGenerations::End(uint64_t generation) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    alive_.erase(generation);
  }
  ended_.notify_all();
}

bool WorkerGenerations::IsCurrent(uint64_t generation) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return generation == current_;
}

bool WorkerGenerations::HasCurrent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return current_ != 0;
}

uint64_t WorkerGenerations::Retire() {
  std::lock_guard<std::mutex> lock(mutex_);
  current_ = 0;
  return last_;
}

void WorkerGenerations::WaitEnded(uint64_t generation) {
  std::unique_lock<std::mutex> lock(mutex_);
  ended_.wait(lock, [&] { return alive_.empty() || *alive_.begin() > generation; });
}

bool WorkerGenerations::AnyAlive() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !alive_.empty();
}
