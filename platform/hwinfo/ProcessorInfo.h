#pragma once

#include <functional>
#include <string>

namespace platform {

// The processor id that Windows reports as Win32_Processor.ProcessorId: the EDX and EAX words of
// CPUID leaf 1 as "%08X%08X". Any thread may call; tests may put a reader of their own in place.
class ProcessorInfo {
 public:
  using Reader = std::function<bool(std::string& id)>;

  // False (and `id` empty) when the processor reports no id.
  static bool ReadProcessorId(std::string& id);
  // Replaces the real reader; an empty one brings it back.
  static void SetReader(Reader reader);
};

}  // namespace platform
