#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::input {

// Flags of a keyboard event, as the input calls take them.
constexpr uint32_t kKeyEventKeyUp = 0x2;
constexpr uint32_t kKeyEventUnicode = 0x4;

// Virtual-key codes the product sends; letters and digits are their upper-case character codes.
constexpr uint8_t kVirtualKeyBack = 8;
constexpr uint8_t kVirtualKeyReturn = 13;
constexpr uint8_t kVirtualKeyControl = 0x11;

// One keyboard event of a batch: a virtual key, or with kKeyEventUnicode a UTF-16 unit in
// `scanCode` (virtual key 0).
struct KeyEvent {
  uint16_t virtualKey = 0;
  uint16_t scanCode = 0;
  uint32_t flags = 0;

  bool operator==(const KeyEvent& other) const {
    return virtualKey == other.virtualKey && scanCode == other.scanCode && flags == other.flags;
  }
};

// Keyboard input into the session and its clipboard. Implementations may be called from any thread.
class InputBackend {
 public:
  virtual ~InputBackend() = default;

  // One key down (flags 0) or up (kKeyEventKeyUp) by virtual-key code.
  virtual void KeybdEvent(uint8_t virtualKey, uint32_t flags) = 0;
  // Injects the events in order; returns how many were injected (fewer when one failed).
  virtual unsigned SendInput(const std::vector<KeyEvent>& events) = 0;
  // Replaces the clipboard's contents with the text (UTF-8); false when the clipboard cannot be taken.
  virtual bool SetClipboardText(const std::string& utf8) = 0;
};

}  // namespace platform::input
