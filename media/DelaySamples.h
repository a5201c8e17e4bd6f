#pragma once

#include <cstdint>
#include <deque>
#include <utility>

// The slow return delays the phone reported for the screen stream: delays over 120 ms of the last
// 31 s, at least 1.5 s apart (a newer one replaces one that came less than 1.5 s before it).
// Three of them mean the network is slow. Used by the command thread only.
class DelaySamples {
 public:
  // `delayMs` measured at `nowMs` of the steady clock.
  void Add(int delayMs, int64_t nowMs);
  bool IsNetworkSlow() const { return samples_.size() > 2; }
  // (delay, arrival) pairs, oldest first.
  const std::deque<std::pair<int, int64_t>>& Samples() const { return samples_; }

 private:
  std::deque<std::pair<int, int64_t>> samples_;
};
