#include "libs/camera/sim/SimTone.h"

#include <cmath>

namespace {

constexpr int kBlockSamples = SimTone::kSampleRate / 50;
constexpr double kAmplitude = 8000;

}  // namespace

SimTone::SimTone() : block_(kBlockSamples), next_(std::chrono::steady_clock::now()) {}

CameraBackend::Stream::Next SimTone::Read(const uint8_t*& data, std::size_t& length) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    stopped_.wait_until(lock, next_, [this] { return stop_; });
    if (stop_) return Next::Stopped;
  }
  next_ += std::chrono::milliseconds(1000 * kBlockSamples / kSampleRate);
  const double step = 2 * M_PI * kFrequency / kSampleRate;
  for (int16_t& sample : block_) {
    sample = static_cast<int16_t>(std::lround(kAmplitude * std::sin(step * static_cast<double>(position_++ % kSampleRate))));
  }
  data = reinterpret_cast<const uint8_t*>(block_.data());
  length = block_.size() * sizeof(int16_t);
  return Next::Sample;
}

void SimTone::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stop_ = true;
  stopped_.notify_all();
}
