#pragma once

#include <any>
#include <condition_variable>
#include <mutex>

// A one-shot signal with a value slot, for request/reply waits: the replying thread sets the data
// and notifies; the waiting thread waits and reads the data. Shared through a shared pointer, so a
// waiter that timed out may let go while a late notifier still holds it.
class NotifyEvent {
 public:
  // Sets the signal and wakes one waiter.
  void Notify();

  // True when the signal is set or becomes set within `timeoutMs`. A signal that was already set
  // stays set; one that arrives during the wait is consumed. False on time-out.
  bool Wait(long timeoutMs);

  void SetData(std::any value);
  // A copy of the value; empty when none was set.
  std::any GetData() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable condition_;
  bool signalled_ = false;
  std::any data_;
};
