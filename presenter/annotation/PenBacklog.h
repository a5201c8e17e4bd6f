#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>

#include "platform/log/LogRateLimit.h"

// The phone's pen events on their way from the packet worker to the GUI thread, which draws them:
// the worker asks before it sends one on, the receiving slot tells when it has taken one. So the
// GUI thread never falls further behind than it can catch up with at once, and the memory the
// waiting events hold stays small, however fast pen bytes arrive. While kMovesWaiting events
// wait, moves are dropped (the stroke goes on straight from its last point drawn); downs and ups
// still go, so every stroke drawn gets its end. At kMostWaiting a down is dropped, and with it the
// moves and the up of its stroke. Any thread.
class PenBacklog {
 public:
  enum class Event { kDown, kMove, kUp };

  // At the phone's pace (about a hundred points a second) the GUI thread is then half a second
  // behind; a teacher's stroke never gets there.
  static constexpr std::size_t kMovesWaiting = 64;
  static constexpr std::size_t kMostWaiting = 1024;

  // Whether `event` goes on; it then waits until Taken.
  bool Admit(Event event);
  // The receiver took one event.
  void Taken();
  // The receiver is replaced: what waited for the old one never comes.
  void Reset();
  std::size_t Waiting() const;

 private:
  void Drop();

  mutable std::mutex mutex_;
  std::size_t waiting_ = 0;
  // A down went on whose up has not.
  bool strokeOpen_ = false;
  // A down was dropped: its stroke is dropped up to its up.
  bool droppingStroke_ = false;
  platform::LogRateLimit dropLog_{1, std::chrono::seconds(1)};
};
