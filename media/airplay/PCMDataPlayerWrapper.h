#pragma once

#include "media/airplay/IPCMDataPlayer.h"
#include "media/airplay/PCMPlayerCallbacks.h"

namespace airplay {

// An IPCMDataPlayer over a table's PCMPlayerCallbacks; without a record or a function it does nothing.
class PCMDataPlayerWrapper : public IPCMDataPlayer {
 public:
  explicit PCMDataPlayerWrapper(PCMPlayerCallbacks* callbacks) : callbacks_(callbacks) {}
  bool Open(int bits, int channels, int sampleRate) override;
  void Play(const uint8_t* pcm, size_t size, uint32_t a, uint32_t b) override;

 private:
  PCMPlayerCallbacks* callbacks_;
};

}  // namespace airplay
