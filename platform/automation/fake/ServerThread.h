#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/automation/AutomationError.h"

#include "platform/automation/Variant.h"

namespace platform::automation {

// The thread of an out-of-process automation server: every call into the server's objects runs
// here, one at a time, while the calling thread waits, as a call into another process would.
// Call may come from any thread; Stop from any thread but this one.
class ServerThread {
 public:
  ServerThread();
  ~ServerThread();
  ServerThread(const ServerThread&) = delete;
  ServerThread& operator=(const ServerThread&) = delete;

  // Runs the task on the server thread and returns its value; an AutomationError it raises
  // reaches the caller. A stopped server fails the call as stale, a busy one as "retry later".
  Variant Call(const std::function<Variant()>& task);

  // Ends the server as a killed process would: queued and later calls fail as stale.
  void Stop();

  bool IsRunning() const { return running_; }
  void SetRejecting(bool rejecting) { rejecting_ = rejecting; }
  // The next call waits this long on the server thread before it runs, as a hung server would;
  // Stop ends the wait.
  void HangNextCall(std::chrono::milliseconds duration) { hangMs_ = duration.count(); }

 private:
  // A failure travels back as a copy, so no exception object is shared between the threads.
  struct Outcome {
    Variant value;
    std::optional<AutomationError> error;
  };

  struct Job {
    std::function<Variant()> task;
    std::promise<Outcome> result;
  };

  static Outcome Execute(const std::function<Variant()>& task);

  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::atomic<bool> running_{true};
  std::atomic<bool> rejecting_{false};
  std::atomic<long long> hangMs_{0};
  std::thread thread_;
};

}  // namespace platform::automation
