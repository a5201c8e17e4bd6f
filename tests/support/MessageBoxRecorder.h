#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/msgbox/MessageBox.h"

namespace corvane::test {

// Records OK message boxes (text, caption) instead of showing them, while it exists.
class MessageBoxRecorder {
 public:
  MessageBoxRecorder() {
    platform::SetMessageBoxPresenter([this](const std::wstring& text, const std::wstring& caption) {
      boxes.emplace_back(text, caption);
    });
  }
  ~MessageBoxRecorder() { platform::SetMessageBoxPresenter(nullptr); }
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  std::vector<std::pair<std::wstring, std::wstring>> boxes;
};

}  // namespace corvane::test
