#include "platform/input/Input.h"

#include <mutex>

#include "platform/input/X11Input.h"

namespace platform::input {

namespace {

std::mutex& BackendMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<InputBackend>& Installed() {
  static std::shared_ptr<InputBackend> backend;
  return backend;
}

}  // namespace

void Input::SetBackend(std::shared_ptr<InputBackend> backend) {
  std::lock_guard<std::mutex> lock(BackendMutex());
  Installed() = std::move(backend);
}

std::shared_ptr<InputBackend> Input::Backend() {
  std::lock_guard<std::mutex> lock(BackendMutex());
  if (!Installed()) {
    // Made once and kept: it owns the clipboard's contents for as long as the process lives.
    static const std::shared_ptr<InputBackend> x11 = std::make_shared<X11Input>();
    return x11;
  }
  return Installed();
}

void Input::KeybdEvent(uint8_t virtualKey, uint32_t flags) { Backend()->KeybdEvent(virtualKey, flags); }

void Input::MouseEvent(uint32_t flags, int32_t dx, int32_t dy, int32_t data) {
  Backend()->MouseEvent(flags, dx, dy, data);
}

unsigned Input::SendInput(const std::vector<KeyEvent>& events) { return Backend()->SendInput(events); }

bool Input::SetClipboardText(const std::string& utf8) { return Backend()->SetClipboardText(utf8); }

}  // namespace platform::input
