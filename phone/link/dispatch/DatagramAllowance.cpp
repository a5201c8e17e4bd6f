#include "phone/link/dispatch/DatagramAllowance.h"

#include <algorithm>

DatagramAllowance::DatagramAllowance(Clock::duration perSecond, Clock::duration least)
    : perSecond_(perSecond), least_(least), left_(perSecond), refilled_(Clock::now()) {}

void DatagramAllowance::Refill(Clock::time_point now) {
  if (now <= refilled_) {
    return;
  }
  const auto earned = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(now - refilled_) * (std::chrono::duration<double>(perSecond_).count()));
  left_ = std::min(perSecond_, left_ + earned);
  refilled_ = now;
}

bool DatagramAllowance::Allows(Clock::time_point now) {
  Refill(now);
  return left_ > Clock::duration::zero();
}

void DatagramAllowance::Charge(Clock::duration took, Clock::time_point now) {
  Refill(now);
  left_ -= std::max(took, least_);
}
