#pragma once

#include <cstdint>
#include <vector>

#include "libs/camera/CameraBackend.h"
#include "libs/camera/sim/SimClock.h"

// The simulated audio input: a 440 Hz tone, mono 16-bit at 44,100 samples a second, in blocks of
// 20 ms given at the pace a microphone would. Read belongs to one thread, Stop may come from any.
class SimTone : public CameraBackend::AudioStream {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kFrequency = 440;

  SimTone();

  Next Read(const uint8_t*& data, std::size_t& length) override;
  void Stop() override;
  int SampleRate() const override { return kSampleRate; }
  int Channels() const override { return 1; }

 private:
  std::vector<int16_t> block_;
  uint64_t position_ = 0;
  SimClock clock_;
};
