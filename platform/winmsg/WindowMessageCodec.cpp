#include "platform/winmsg/WindowMessageCodec.h"

namespace platform {
namespace {

void Put(uint8_t* out, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) {
    out[i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

uint64_t Get(const uint8_t* in, size_t bytes) {
  uint64_t value = 0;
  for (size_t i = 0; i < bytes; ++i) {
    value |= uint64_t{in[i]} << (8 * i);
  }
  return value;
}

}  // namespace

std::array<uint8_t, WindowMessageCodec::kSize> WindowMessageCodec::Encode(const WindowMessage& message) {
  std::array<uint8_t, kSize> bytes{};
  Put(bytes.data(), message.message, 4);
  Put(bytes.data() + 4, message.wParam, 8);
  Put(bytes.data() + 12, static_cast<uint64_t>(message.lParam), 8);
  return bytes;
}

std::optional<WindowMessage> WindowMessageCodec::Decode(const uint8_t* data, size_t size) {
  if (size != kSize) {
    return std::nullopt;
  }
  WindowMessage message;
  message.message = static_cast<uint32_t>(Get(data, 4));
  message.wParam = Get(data + 4, 8);
  message.lParam = static_cast<int64_t>(Get(data + 12, 8));
  return message;
}

}  // namespace platform
