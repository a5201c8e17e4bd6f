#include "libs/camera/sim/SimTone.h"

#include <cmath>

namespace {

constexpr int kBlockSamples = SimTone::kSampleRate / 50;
constexpr double kAmplitude = 8000;

}  // namespace

SimTone::SimTone()
    : block_(kBlockSamples), clock_(std::chrono::microseconds(1000000LL * kBlockSamples / kSampleRate)) {}

CameraBackend::Stream::Next SimTone::Read(const uint8_t*& data, std::size_t& length) {
  if (!clock_.Wait()) return Next::Stopped;
  const double step = 2 * M_PI * kFrequency / kSampleRate;
  for (int16_t& sample : block_) {
    const double phase = step * static_cast<double>(position_++ % kSampleRate);
    sample = static_cast<int16_t>(std::lround(kAmplitude * std::sin(phase)));
  }
  data = reinterpret_cast<const uint8_t*>(block_.data());
  length = block_.size() * sizeof(int16_t);
  return Next::Sample;
}

void SimTone::Stop() { clock_.Stop(); }
