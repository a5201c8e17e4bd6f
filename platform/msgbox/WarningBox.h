#pragma once

#include <functional>
#include <string>

namespace platform {

// Windows' MessageBoxW with the warning icon, the OK button, topmost and without an owner window,
// shown without blocking the caller: the box is made on the GUI thread and lives until the user
// closes it. Any thread; without a widget application the text goes to the log only.
void ShowWarningBoxAsync(const std::wstring& text, const std::wstring& caption);

// Replaces how warning boxes are shown (tests record them); an empty function restores the real box.
using WarningBoxPresenter = std::function<void(const std::wstring& text, const std::wstring& caption)>;
void SetWarningBoxPresenter(WarningBoxPresenter presenter);

}  // namespace platform
