#pragma once

#include <functional>
#include <string>

namespace platform {

// Windows' MessageBoxW without an owner window and with only an OK button (MB_OK): shows the text
// and blocks the calling thread until the user closes the box. Works before and after the Qt
// application exists; without a display the text goes to the log only. Call it on the main thread,
// or on any thread once ShowMessageBoxesOnOwnThread has run.
void MessageBoxW(const std::wstring& text, const std::wstring& caption);

// Replaces how boxes are shown (tests record them instead of blocking); an empty function
// restores the real box.
using MessageBoxPresenter = std::function<void(const std::wstring& text, const std::wstring& caption)>;
void SetMessageBoxPresenter(MessageBoxPresenter presenter);

// MessageBoxW with Yes and No buttons (MB_YESNO), blocking like MessageBoxW. True only when the
// user chose Yes: a box that cannot be shown (no display, not the GUI thread and no box thread of
// ShowMessageBoxesOnOwnThread) counts as No.
bool MessageBoxYesNo(const std::wstring& text, const std::wstring& caption);

// Replaces how Yes/No boxes are shown (tests answer them); an empty function restores the real box.
using YesNoPresenter = std::function<bool(const std::wstring& text, const std::wstring& caption)>;
void SetYesNoPresenter(YesNoPresenter presenter);

// For a program without a widget application whose boxes come from several threads (the elevated
// service): from now on one thread of this module's own shows every box, one at a time, and the
// caller waits for its answer; Qt takes that thread for the program's main thread. Call it on the
// main thread before anything in the program uses Qt.
void ShowMessageBoxesOnOwnThread();

}  // namespace platform
