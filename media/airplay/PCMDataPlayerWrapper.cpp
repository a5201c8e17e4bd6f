#include "media/airplay/PCMDataPlayerWrapper.h"

namespace airplay {

bool PCMDataPlayerWrapper::Open(int bits, int channels, int sampleRate) {
  return callbacks_ != nullptr && callbacks_->open != nullptr && callbacks_->open(callbacks_, bits, channels, sampleRate);
}

void PCMDataPlayerWrapper::Play(const uint8_t* pcm, size_t size, uint32_t a, uint32_t b) {
  if (callbacks_ != nullptr && callbacks_->play != nullptr) {
    callbacks_->play(callbacks_, pcm, size, a, b);
  }
}

}  // namespace airplay
