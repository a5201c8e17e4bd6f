#pragma once

#include <cstdint>

namespace platform::automation {

// Per-thread automation initialisation. The first call on a thread fixes its mode; a repeat in the
// same mode answers "already initialised" (1), one in the other mode fails with changed-mode.
class ComApartment {
 public:
  static int32_t Initialize(bool multithreaded);
  static void Uninitialize();
};

}  // namespace platform::automation
