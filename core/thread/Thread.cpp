#include "core/thread/Thread.h"

#include <system_error>

#include "platform/log/Log.h"

Thread::~Thread() {
  // Joining here is the last resort: a joinable std::thread would terminate the process.
  running_ = false;
  if (thread_ && thread_->joinable()) {
    thread_->join();
  }
}

void Thread::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (running_.exchange(true)) {
    return;
  }
  if (thread_ && thread_->joinable()) {
    thread_->join();
  }
  try {
    thread_ = std::make_unique<std::thread>([this] {
      Run();
      running_ = false;
    });
  } catch (const std::system_error& e) {
    CLOG(ERROR) << "thread creation failed: " << e.what();
    thread_.reset();
    running_ = false;
  }
}

void Thread::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = false;
  if (thread_) {
    OnStop();
    if (thread_->joinable()) {
      thread_->join();
    }
    thread_.reset();
  }
}

void Thread::OnStop() {}

Thread::NativeHandle Thread::GetNativeHandle() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!thread_) {
    return static_cast<NativeHandle>(-1);
  }
  return thread_->native_handle();
}
