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

// Flags of a mouse event, as the input calls take them. A move is relative (in mouse units that
// the pointer acceleration applies to) unless kMouseEventAbsolute is set, which makes x and y
// 0..65535 across the primary monitor.
constexpr uint32_t kMouseEventMove = 0x0001;
constexpr uint32_t kMouseEventLeftDown = 0x0002;
constexpr uint32_t kMouseEventLeftUp = 0x0004;
constexpr uint32_t kMouseEventRightDown = 0x0008;
constexpr uint32_t kMouseEventRightUp = 0x0010;
constexpr uint32_t kMouseEventWheel = 0x0800;
constexpr uint32_t kMouseEventAbsolute = 0x8000;
// Wheel amount of one notch; positive turns away from the user.
constexpr int32_t kWheelDelta = 120;

// One mouse event: flags, the move and the wheel amount.
struct MouseInput {
  uint32_t flags = 0;
  int32_t dx = 0;
  int32_t dy = 0;
  int32_t data = 0;

  bool operator==(const MouseInput& other) const {
    return flags == other.flags && dx == other.dx && dy == other.dy && data == other.data;
  }
};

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

// Keyboard and mouse input into the session and its clipboard. Implementations may be called from any thread.
class InputBackend {
 public:
  virtual ~InputBackend() = default;

  // One key down (flags 0) or up (kKeyEventKeyUp) by virtual-key code.
  virtual void KeybdEvent(uint8_t virtualKey, uint32_t flags) = 0;
  // One mouse event: the move first, then the buttons (left down, left up, right down, right up),
  // then the wheel by `data`; a wheel amount short of a notch is kept for the next wheel event.
  virtual void MouseEvent(uint32_t flags, int32_t dx, int32_t dy, int32_t data) = 0;
  // Injects the events in order; returns how many were injected (fewer when one failed).
  virtual unsigned SendInput(const std::vector<KeyEvent>& events) = 0;
  // Replaces the clipboard's contents with the text (UTF-8); false when the clipboard cannot be taken.
  virtual bool SetClipboardText(const std::string& utf8) = 0;
};

}  // namespace platform::input
