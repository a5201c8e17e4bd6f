#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <unordered_map>

#include "core/net/Ipv4Address.h"

// Bounds the "not logged in" notices a stranger can draw: at most one per address per kInterval,
// and at most kMaxAddresses addresses noticed within one interval (a datagram's claimed sender
// is anyone's address, so the table must not grow with them). Any thread may call it.
class StrangerNoticeLimit {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::chrono::milliseconds kInterval{1000};
  static constexpr std::size_t kMaxAddresses = 256;

  // True when a notice may go to `address` at `now`, which then counts as its last notice.
  bool Admit(Ipv4Address address, Clock::time_point now = Clock::now());

 private:
  std::mutex mutex_;
  std::unordered_map<Ipv4Address, Clock::time_point> lastNotice_;
};
