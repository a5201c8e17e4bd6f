#pragma once

#include <cstdint>

// The library's one process-wide 16-bit last-error code; zero when the library is loaded.
// Read and written under CameraLock.
class LastError {
 public:
  static void Set(uint16_t code);
  // Sets `code` and gives 0, what most exports return when they fail.
  static int Fail(uint16_t code);
  static uint16_t Get();
};
