#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

// The commands that wait for a feature's lane thread (PhoneCommandLane), in two lanes: the phone's
// (those that came over its TCP connections, and the feature's own), taken first; and those that
// came in datagrams, taken only while none of the phone's wait. A datagram's command identical to
// the newest datagram's that waits is not queued again. How many may wait is the lane's business: a push never
// waits. Any thread; all state is guarded by the queue's mutex.
class LaneQueue {
 public:
  struct Command {
    std::function<void()> run;
    bool datagram = false;
    // A byte command (a pen's or a pointer's), not a JSON one.
    bool bytes = false;
    // For a datagram: the command as it came, which tells whether two are the same.
    std::string key;
  };

  LaneQueue() = default;
  LaneQueue(const LaneQueue&) = delete;
  LaneQueue& operator=(const LaneQueue&) = delete;

  // False, with the command dropped, once stopped, or for a datagram's command that repeats the
  // newest datagram's that waits.
  bool Push(Command command);
  // Moves the phone's oldest waiting command into `out`, else the oldest datagram's; with `wait`
  // blocks while both lanes are empty. False when nothing was taken (stopped, or empty without
  // waiting).
  bool Pop(Command& out, bool wait);
  // Wakes every waiter and drops what waits; from then on Push drops and Pop returns false.
  void Stop();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Command> phone_;
  std::deque<Command> datagrams_;
  bool stopped_ = false;
};
