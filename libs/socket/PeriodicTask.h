#pragma once

#include <boost/function.hpp>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "libs/socket/ThreadGroupImpl.h"

namespace SocketNamespace {

// Runs a task on a thread of its own, one interval after the start and then one interval after each
// run ends. Start, Stop and SetInterval may be called from any thread; a stop ends the current wait
// at once. The destructor joins the thread, so a run in progress ends before the task goes away; do
// not destroy a PeriodicTask from its own task.
class PeriodicTask {
 public:
  PeriodicTask();
  ~PeriodicTask();
  PeriodicTask(const PeriodicTask&) = delete;
  PeriodicTask& operator=(const PeriodicTask&) = delete;

  // Stores the task and, unless already running, starts the periodic runs.
  void Start(const boost::function<void()>& task);
  // No further runs; a run in progress finishes.
  void Stop();
  bool IsRunning() const { return running_; }

  // Takes effect with the next wait.
  void SetInterval(int milliseconds) { interval_ = milliseconds; }
  int Interval() const { return interval_; }

 private:
  // `round` tells runs of an earlier Start, which end, from the current ones.
  void Run(unsigned round);
  // Waits the interval or until interrupted.
  void Wait();

  std::unique_ptr<ThreadGroupImpl> threadGroup_;
  std::atomic<bool> running_{false};
  std::mutex mutex_;  // guards task_ and the interrupter
  boost::function<void()> task_;
  std::atomic<int> interval_{1000};
  std::condition_variable interrupter_;
  bool interrupted_ = false;
  unsigned round_ = 0;
};

}  // namespace SocketNamespace
