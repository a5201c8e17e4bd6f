#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/input/InputBackend.h"

namespace platform::input {

// A backend for tests: keeps every key event (KeybdEvent calls as events without the Unicode
// flag), every mouse event and the clipboard's text, and can be told to refuse the clipboard or to fail a batch.
class RecordingInput : public InputBackend {
 public:
  void KeybdEvent(uint8_t virtualKey, uint32_t flags) override;
  void MouseEvent(uint32_t flags, int32_t dx, int32_t dy, int32_t data) override;
  unsigned SendInput(const std::vector<KeyEvent>& events) override;
  bool SetClipboardText(const std::string& utf8) override;

  void RefuseClipboard(bool refuse);
  // From now on only `count` more events are injected; later ones fail.
  void FailAfter(unsigned count);

  std::vector<KeyEvent> Events() const;
  std::vector<MouseInput> MouseEvents() const;
  std::string Clipboard() const;
  int ClipboardWrites() const;

 private:
  mutable std::mutex mutex_;
  std::vector<KeyEvent> events_;
  std::vector<MouseInput> mouseEvents_;
  std::string clipboard_;
  int clipboardWrites_ = 0;
  bool refuseClipboard_ = false;
  bool limited_ = false;
  unsigned left_ = 0;
};

}  // namespace platform::input
