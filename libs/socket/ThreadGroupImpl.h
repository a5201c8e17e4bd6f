#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace SocketNamespace {

// One io_context driven by exactly one thread, so every handler posted to the group runs after the
// previous one. Started by the constructor. Start and Stop may be called from any thread except the
// group's own thread (a thread cannot join itself; Stop then logs and leaves that thread running).
// An exception that escapes a handler is logged and the thread goes on serving the group.
class ThreadGroupImpl {
 public:
  explicit ThreadGroupImpl(const std::string& name = std::string());
  ~ThreadGroupImpl();
  ThreadGroupImpl(const ThreadGroupImpl&) = delete;
  ThreadGroupImpl& operator=(const ThreadGroupImpl&) = delete;

  // True at once when running; a stopped group can be started again.
  bool Start();
  // Abandons handlers not yet run and joins the thread.
  void Stop();
  bool IsRunning() const { return running_; }
  // True on the group's own thread.
  bool InThisThread() const;

  boost::asio::io_context& IoService() { return io_; }

 private:
  void ThreadMain();

  std::mutex mutex_;  // serialises Start and Stop
  std::atomic<bool> running_{false};
  const int threadCount_ = 1;
  const std::string name_;
  mutable boost::asio::io_context io_;
  std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
  std::vector<std::thread> threads_;
  std::atomic<int> startedThreads_{0};
};

}  // namespace SocketNamespace
