#pragma once

#include <cstddef>
#include <cstdint>

// The sink an audio table gives its decoder: plain functions with the record first.
struct PCMPlayerCallbacks {
  bool (*open)(PCMPlayerCallbacks* record, int bits, int channels, int sampleRate) = nullptr;
  void (*play)(PCMPlayerCallbacks* record, const uint8_t* pcm, size_t size, uint32_t a, uint32_t b) = nullptr;
  void* context = nullptr;
};
