#include "libs/camera/StreamCallbacks.h"

bool StreamCallbacks::Add(StreamCallback callback) {
  const std::size_t count = count_.load();
  if (count == kCapacity) return false;
  callbacks_[count] = callback;
  count_.store(count + 1);
  return true;
}

void StreamCallbacks::Call(uint8_t* data, int32_t length, const FrameInfo* info) const {
  const std::size_t count = count_.load();
  for (std::size_t i = 0; i < count; ++i) callbacks_[i](data, length, info);
}
