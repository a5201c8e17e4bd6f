#include "phone/link/dispatch/LaneQueue.h"

#include <utility>

bool LaneQueue::Push(Command command) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopped_) {
    return false;
  }
  if (command.datagram) {
    // Only a repeat of the newest: one of an older command would change what the phone's
    // commands leave on the screen (a show of one photo, another, then the first again).
    if (!datagrams_.empty() && datagrams_.back().key == command.key) {
      return false;
    }
    datagrams_.push_back(std::move(command));
  } else {
    phone_.push_back(std::move(command));
  }
  changed_.notify_all();
  return true;
}

bool LaneQueue::Pop(Command& out, bool wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopped_ && phone_.empty() && datagrams_.empty() && wait) {
    changed_.wait(lock);
  }
  if (stopped_) {
    return false;
  }
  std::deque<Command>& lane = phone_.empty() ? datagrams_ : phone_;
  if (lane.empty()) {
    return false;
  }
  out = std::move(lane.front());
  lane.pop_front();
  return true;
}

void LaneQueue::Stop() {
  // What waits is freed after the lock, as the commands may hold anything.
  std::deque<Command> phone;
  std::deque<Command> datagrams;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    phone.swap(phone_);
    datagrams.swap(datagrams_);
    changed_.notify_all();
  }
}
