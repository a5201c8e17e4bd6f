#include "libs/socket/PeriodicTask.h"

#include <boost/asio/post.hpp>

#include <chrono>
#include <exception>

#include "platform/log/Log.h"

namespace SocketNamespace {

PeriodicTask::PeriodicTask() : threadGroup_(std::make_unique<ThreadGroupImpl>()) {}

PeriodicTask::~PeriodicTask() {
  Stop();
  // Joined before the group goes: a run in progress still reaches the group to post the next one.
  threadGroup_->Stop();
}

void PeriodicTask::Start(const boost::function<void()>& task) {
  unsigned round;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    task_ = task;
    if (running_) return;
    running_ = true;
    interrupted_ = false;
    round = ++round_;
  }
  if (threadGroup_->Start()) boost::asio::post(threadGroup_->IoService(), [this, round] { Run(round); });
}

void PeriodicTask::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = false;
  interrupted_ = true;
  interrupter_.notify_all();
}

void PeriodicTask::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  interrupter_.wait_for(lock, std::chrono::milliseconds(interval_.load()), [this] { return interrupted_; });
}

void PeriodicTask::Run(unsigned round) {
  if (!running_) return;
  Wait();
  boost::function<void()> task;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_ || round != round_) return;
    task = task_;
  }
  if (task) {
    try {
      task();
    } catch (const std::exception& e) {
      CLOG(ERROR) << "error, periodic task threw: " << e.what();
    } catch (...) {
      CLOG(ERROR) << "error, periodic task threw an unknown exception";
    }
  }
  boost::asio::post(threadGroup_->IoService(), [this, round] { Run(round); });
}

}  // namespace SocketNamespace
