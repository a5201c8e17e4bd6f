#include "phone/link/client/StrangerNoticeLimit.h"

bool StrangerNoticeLimit::Admit(Ipv4Address address, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = lastNotice_.find(address);
  if (found != lastNotice_.end()) {
    if (now - found->second < kInterval) {
      return false;
    }
    found->second = now;
    return true;
  }
  if (lastNotice_.size() >= kMaxAddresses) {
    for (auto it = lastNotice_.begin(); it != lastNotice_.end();) {
      it = now - it->second >= kInterval ? lastNotice_.erase(it) : std::next(it);
    }
    if (lastNotice_.size() >= kMaxAddresses) {
      return false;
    }
  }
  lastNotice_.emplace(address, now);
  return true;
}
