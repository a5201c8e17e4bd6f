#include "phone/link/dispatch/DatagramAllowance.h"

#include <algorithm>

DatagramAllowance::DatagramAllowance(Clock::duration perSecond, Clock::duration least)
    : perSecond_(perSecond), least_(least), left_(perSecond) {}

void DatagramAllowance::Refill(Clock::time_point now) {
  // Full at its first use, by whatever clock its user goes.
  if (!started_) {
    started_ = true;
    refilled_ = now;
    return;
  }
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
