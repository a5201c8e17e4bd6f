#pragma once

#include <cstdint>

namespace platform::input {

// The X keysym of each virtual-key code the phone can send: letters, digits, modifiers, editing
// and navigation keys, F1 to F24, the number pad, punctuation of a US layout, volume and media keys.
class VirtualKeyMap {
 public:
  // 0 (NoSymbol) for a code without a key, virtual key 0 included.
  static uint32_t Keysym(uint8_t virtualKey);
};

}  // namespace platform::input
