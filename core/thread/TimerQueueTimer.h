#pragma once

#include <cstdint>
#include <functional>
#include <memory>

// A periodic or single-shot timer whose callback runs on the process's shared timer threads
// (platform::TimerQueue). Start and Stop may be called from any thread; Stop does not wait, so a
// callback may still run after it returns. Destruction stops the timer and waits for a callback
// that is running, so the callback never outlives the object; a callback must therefore not
// destroy its own timer.
class TimerQueueTimer {
 public:
  using Callback = std::function<void()>;

  // `intervalMicroseconds` is used in whole milliseconds, as due time and as period. A periodic
  // timer of less than a millisecond fires once.
  TimerQueueTimer(std::int64_t intervalMicroseconds, Callback callback, bool singleShot = false);
  TimerQueueTimer(const TimerQueueTimer&) = delete;
  TimerQueueTimer& operator=(const TimerQueueTimer&) = delete;
  ~TimerQueueTimer();

  // False when the timer was already started or could not be created.
  bool Start();
  void Stop();

 private:
  struct State;

  // Shared with the pending expiry, which may complete after Stop or destruction.
  std::shared_ptr<State> state_;
};
