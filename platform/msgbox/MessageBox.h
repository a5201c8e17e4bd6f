#pragma once

#include <functional>
#include <string>

namespace platform {

// Windows' MessageBoxW without an owner window and with only an OK button (MB_OK): shows the text
// and blocks the calling thread until the user closes the box. Works before and after the Qt
// application exists; without a display the text goes to the log only. Call it on the main thread.
void MessageBoxW(const std::wstring& text, const std::wstring& caption);

// Replaces how boxes are shown (tests record them instead of blocking); an empty function
// restores the real box.
using MessageBoxPresenter = std::function<void(const std::wstring& text, const std::wstring& caption)>;
void SetMessageBoxPresenter(MessageBoxPresenter presenter);

}  // namespace platform
