#include "platform/input/RecordingInput.h"

namespace platform::input {

void RecordingInput::KeybdEvent(uint8_t virtualKey, uint32_t flags) {
  std::lock_guard<std::mutex> lock(mutex_);
  events_.push_back({virtualKey, 0, flags});
}

void RecordingInput::MouseEvent(uint32_t flags, int32_t dx, int32_t dy, int32_t data) {
  std::lock_guard<std::mutex> lock(mutex_);
  mouseEvents_.push_back({flags, dx, dy, data});
}

unsigned RecordingInput::SendInput(const std::vector<KeyEvent>& events) {
  std::lock_guard<std::mutex> lock(mutex_);
  unsigned injected = 0;
  for (const KeyEvent& event : events) {
    if (limited_ && left_ == 0) {
      break;
    }
    if (limited_) {
      --left_;
    }
    events_.push_back(event);
    ++injected;
  }
  return injected;
}

bool RecordingInput::SetClipboardText(const std::string& utf8) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (refuseClipboard_) {
    return false;
  }
  clipboard_ = utf8;
  ++clipboardWrites_;
  return true;
}

void RecordingInput::RefuseClipboard(bool refuse) {
  std::lock_guard<std::mutex> lock(mutex_);
  refuseClipboard_ = refuse;
}

void RecordingInput::FailAfter(unsigned count) {
  std::lock_guard<std::mutex> lock(mutex_);
  limited_ = true;
  left_ = count;
}

std::vector<KeyEvent> RecordingInput::Events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

std::vector<MouseInput> RecordingInput::MouseEvents() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return mouseEvents_;
}

std::string RecordingInput::Clipboard() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clipboard_;
}

int RecordingInput::ClipboardWrites() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clipboardWrites_;
}

}  // namespace platform::input
