#pragma once

#include <chrono>
#include <cstdint>

// Milliseconds of the steady clock: the encoder stamps its frames with it, and the mirror and the
// stream sender measure delays and spacing against it.
inline int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
