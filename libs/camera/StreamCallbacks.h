#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "libs/camera/RQTCam.h"

// One stream's registered callbacks, at most 16, called in registration order. The host appends
// under CameraLock while the streaming thread may be calling them: an entry is written before the
// count that publishes it.
class StreamCallbacks {
 public:
  static constexpr std::size_t kCapacity = 16;

  // False when the list is full.
  bool Add(StreamCallback callback);
  // Streaming thread.
  void Call(uint8_t* data, int32_t length, const FrameInfo* info) const;

 private:
  std::array<StreamCallback, kCapacity> callbacks_{};
  std::atomic<std::size_t> count_{0};
};
