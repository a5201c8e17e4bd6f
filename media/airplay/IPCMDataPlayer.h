#pragma once

#include <cstddef>
#include <cstdint>

namespace airplay {

// Where decoded sound goes: opened with its format, then fed interleaved signed 16-bit PCM.
class IPCMDataPlayer {
 public:
  virtual ~IPCMDataPlayer() = default;
  virtual bool Open(int bits, int channels, int sampleRate) = 0;
  virtual void Play(const uint8_t* pcm, size_t size, uint32_t a, uint32_t b) = 0;
};

}  // namespace airplay
