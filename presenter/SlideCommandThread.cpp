#include "presenter/SlideCommandThread.h"

#include <utility>

SlideCommandThread::SlideCommandThread() : thread_([this] { Run(); }) {}

SlideCommandThread::~SlideCommandThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  posted_.notify_all();
  thread_.join();
}

bool SlideCommandThread::Post(Command command) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || commands_.size() >= kCapacity) return false;
    commands_.push_back(std::move(command));
  }
  posted_.notify_all();
  return true;
}

void SlideCommandThread::Run() {
  for (;;) {
    Command command;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      posted_.wait(lock, [this] { return stopping_ || !commands_.empty(); });
      if (stopping_) return;
      command = std::move(commands_.front());
      commands_.pop_front();
    }
    command();
  }
}
