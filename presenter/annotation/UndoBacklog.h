#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>

#include "platform/log/LogRateLimit.h"

// The phone's undo and redo steps on their way from the packet worker to the GUI thread, bounded
// like its pen events: the worker asks before it sends one on, the window tells when it has taken
// one. While kMostWaiting wait, more are dropped (one log line a second), so a burst of them, a
// forged one included, never queues up work on the GUI thread. Any thread.
class UndoBacklog {
 public:
  // A teacher taps undo a few times a second at most.
  static constexpr std::size_t kMostWaiting = 8;

  bool Admit();
  void Taken();
  // The receiver is replaced: what waited for the old one never comes.
  void Reset();

 private:
  std::mutex mutex_;
  std::size_t waiting_ = 0;
  platform::LogRateLimit dropLog_{1, std::chrono::seconds(1)};
};
