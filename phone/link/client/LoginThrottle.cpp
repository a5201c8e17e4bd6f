#include "phone/link/client/LoginThrottle.h"

#include <algorithm>

std::atomic<std::chrono::milliseconds::rep> LoginThrottle::firstPauseMs_{kFirstPause.count()};

void LoginThrottle::SetFirstPauseForTesting(std::chrono::milliseconds pause) { firstPauseMs_ = pause.count(); }

bool LoginThrottle::MayCheck(Ipv4Address address, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = entries_.find(address);
  return found == entries_.end() || now >= found->second.pausedUntil;
}

std::chrono::milliseconds LoginThrottle::RecordFailure(Ipv4Address address, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (entries_.find(address) == entries_.end() && entries_.size() >= kMaxAddresses) {
    MakeRoom(now);
  }
  Entry& entry = entries_[address];
  ++entry.failures;
  if (entry.failures < kFreeFailures) {
    return std::chrono::milliseconds::zero();
  }
  // Doubling stops at the cap, which also keeps the shift small.
  const int doublings = std::min(entry.failures - kFreeFailures, 16);
  const std::chrono::milliseconds first(firstPauseMs_.load());
  const std::chrono::milliseconds pause = std::min(std::max(kMaxPause, first), first * (1 << doublings));
  entry.pausedUntil = now + pause;
  return pause;
}

void LoginThrottle::RecordSuccess(Ipv4Address address) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.erase(address);
}

void LoginThrottle::MakeRoom(Clock::time_point now) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    it = it->second.pausedUntil <= now && it->second.failures >= kFreeFailures ? entries_.erase(it) : std::next(it);
  }
  if (entries_.size() < kMaxAddresses) {
    return;
  }
  const auto first = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
    return a.second.pausedUntil < b.second.pausedUntil;
  });
  entries_.erase(first);
}
