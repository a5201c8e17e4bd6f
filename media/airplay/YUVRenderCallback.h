#pragma once

#include <cstdint>

// The target a mirror table gives its decoder: a plain function with the record first.
struct YUVRenderCallback {
  void (*render)(YUVRenderCallback* record, const uint8_t* y, int yPitch, const uint8_t* u, int uPitch,
                 const uint8_t* v, int vPitch, int width, int height, uint32_t a, uint32_t b) = nullptr;
  void* context = nullptr;
};
