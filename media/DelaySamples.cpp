#include "media/DelaySamples.h"

namespace {

constexpr int kSlowDelayMs = 120;
constexpr int64_t kMinSpacingMs = 1500;
constexpr int64_t kWindowMs = 31000;

}  // namespace

void DelaySamples::Add(int delayMs, int64_t nowMs) {
  if (delayMs <= kSlowDelayMs) {
    return;
  }
  if (!samples_.empty() && nowMs - samples_.back().second < kMinSpacingMs) {
    samples_.pop_back();
  }
  samples_.emplace_back(delayMs, nowMs);
  while (!samples_.empty() && nowMs - samples_.front().second >= kWindowMs) {
    samples_.pop_front();
  }
}
