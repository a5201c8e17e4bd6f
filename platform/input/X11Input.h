#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/input/InputBackend.h"

namespace platform::input {

class X11Clipboard;

// The session's X server: key and mouse events through XTest on one connection (so that a batch
// reaches its windows in order), Unicode units by a spare key code mapped to the character, and the
// CLIPBOARD selection served by X11Clipboard. Absolute moves land on the primary monitor (XRandR),
// else on the screen; relative ones get the server's pointer acceleration. Without a display the
// input is dropped (logged once) and a new connection is tried at most once a second. Any thread;
// calls are serialised.
class X11Input : public InputBackend {
 public:
  X11Input();
  ~X11Input() override;

  void KeybdEvent(uint8_t virtualKey, uint32_t flags) override;
  void MouseEvent(uint32_t flags, int32_t dx, int32_t dy, int32_t data) override;
  unsigned SendInput(const std::vector<KeyEvent>& events) override;
  bool SetClipboardText(const std::string& utf8) override;

 private:
  struct Connection;

  std::mutex mutex_;
  std::unique_ptr<Connection> connection_;
  std::unique_ptr<X11Clipboard> clipboard_;
};

}  // namespace platform::input
