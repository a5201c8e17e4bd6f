#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "core/thread/Thread.h"

// One-shot timers of whole seconds whose callbacks run on the loop's own thread. The program keeps
// one, made through Singleton<TimerLoop>. Start, Stop, AddTimer and RemoveTimer may be called from
// any thread, and callbacks may add or remove timers; Stop must not be called from a callback.
class TimerLoop : public Thread {
 public:
  using TimerCallback = std::function<void(int)>;

  // `second`: how long one second of a delay lasts; tests shorten it.
  explicit TimerLoop(std::chrono::milliseconds second = std::chrono::seconds(1));
  ~TimerLoop() override;

  // Starts the loop thread unless it runs.
  void Start() override;
  // Ends the loop thread, drops every pending timer and restarts the ids at 1.
  void Stop() override;

  bool IsRunning() const { return running_.load(); }

  // Calls `callback(userValue)` on the loop thread once, `delaySeconds` from now. Returns the
  // timer's id (never 0), or 0 when the loop does not run.
  std::uint64_t AddTimer(TimerCallback callback, int userValue, int delaySeconds);
  // Drops a pending timer; unknown ids and 0 are ignored.
  void RemoveTimer(std::uint64_t timerId);

 protected:
  void Run() override;

 private:
  // The I/O context (made by Start, dropped by Stop) and the system timers of armed timers.
  struct Impl;

  struct Entry {
    TimerCallback callback;
    int userValue = 0;
    int delaySeconds = 0;
    bool armed = false;
  };

  // Loop thread: starts the system timer of a timer added from any thread.
  void Arm(std::uint64_t timerId);
  // Loop thread: a system timer expired.
  void Fire(std::uint64_t timerId);

  const std::chrono::milliseconds second_;
  std::mutex startStopMutex_;
  std::atomic<std::uint32_t> idCounter_{0};

  // Guards the table and the context pointer, which exists only while the loop runs.
  std::mutex tableMutex_;
  std::map<std::uint64_t, Entry> table_;
  // The context pointer under tableMutex_; the system timers on the loop thread only (and Stop
  // once the loop thread has ended).
  std::unique_ptr<Impl> impl_;
};
