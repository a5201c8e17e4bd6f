#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/winmsg/WindowMessages.h"

namespace platform {

// A window message on the endpoint socket: message, wParam, lParam, little-endian, 20 bytes.
class WindowMessageCodec {
 public:
  static constexpr size_t kSize = 20;

  static std::array<uint8_t, kSize> Encode(const WindowMessage& message);
  // nullopt unless exactly kSize bytes.
  static std::optional<WindowMessage> Decode(const uint8_t* data, size_t size);
};

}  // namespace platform
