#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/input/InputBackend.h"

namespace platform::input {

// Keyboard, mouse and clipboard of the session, through the backend that is installed: the X server
// unless another one is set. Thread-safe.
class Input {
 public:
  // Null returns to the X server.
  static void SetBackend(std::shared_ptr<InputBackend> backend);

  static void KeybdEvent(uint8_t virtualKey, uint32_t flags);
  static void MouseEvent(uint32_t flags, int32_t dx, int32_t dy, int32_t data);
  static unsigned SendInput(const std::vector<KeyEvent>& events);
  static bool SetClipboardText(const std::string& utf8);

 private:
  static std::shared_ptr<InputBackend> Backend();
};

}  // namespace platform::input
