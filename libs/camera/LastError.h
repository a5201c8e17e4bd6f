#pragma once

#include <cstdint>

// The library's one process-wide 16-bit last-error code; zero when the library is loaded.
// Read and written under CameraLock.
class LastError {
 public:
  static void Set(uint16_t code);
  static uint16_t Get();
};
