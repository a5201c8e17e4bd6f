#include "libs/socket/ThreadGroupImpl.h"

#include <exception>
#include <system_error>

#include "platform/log/Log.h"

namespace SocketNamespace {

ThreadGroupImpl::ThreadGroupImpl(const std::string& name) : name_(name) { Start(); }

ThreadGroupImpl::~ThreadGroupImpl() { Stop(); }

bool ThreadGroupImpl::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (running_) return true;
  running_ = true;
  io_.restart();
  work_ = std::make_unique<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>(
      io_.get_executor());
  try {
    for (int i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { ThreadMain(); });
  } catch (const std::system_error& e) {
    CLOG(ERROR) << "error, thread group " << name_ << " could not create a thread: " << e.what();
    running_ = false;
    work_.reset();
    io_.stop();
    for (auto& t : threads_) t.join();
    startedThreads_ = 0;
    threads_.clear();
    return false;
  }
  while (startedThreads_.load() != threadCount_) std::this_thread::yield();
  return true;
}

void ThreadGroupImpl::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!running_) return;
  running_ = false;
  work_.reset();
  io_.stop();
  for (auto& t : threads_) {
    if (t.get_id() == std::this_thread::get_id()) {
      CLOG(ERROR) << "error, thread group " << name_ << " stopped from its own thread; the thread is left to end";
      t.detach();
    } else {
      t.join();
    }
    --startedThreads_;
  }
  threads_.clear();
}

bool ThreadGroupImpl::InThisThread() const { return io_.get_executor().running_in_this_thread(); }

void ThreadGroupImpl::ThreadMain() {
  ++startedThreads_;
  for (;;) {
    try {
      io_.run();
      return;
    } catch (const std::exception& e) {
      CLOG(ERROR) << "error, exception escaped a handler of thread group " << name_ << ": " << e.what();
    } catch (...) {
      CLOG(ERROR) << "error, unknown exception escaped a handler of thread group " << name_;
    }
  }
}

}  // namespace SocketNamespace
