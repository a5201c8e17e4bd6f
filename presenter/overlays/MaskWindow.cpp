#include "presenter/overlays/MaskWindow.h"

#include "platform/desktop/Desktop.h"
#include "platform/log/Log.h"

MaskWindow::~MaskWindow() = default;

void MaskWindow::Start() {
  const auto screen = platform::desktop::Desktop::PrimaryScreenSize();
  if (Create(0, 0, screen.width, screen.height, L"", true, nullptr, 0)) {
    SetForeground();
    CLOG(INFO) << "mask up at " << screen.width << "x" << screen.height;
  } else {
    CLOG(WARNING) << "the mask window could not be created";
  }
}

void MaskWindow::Close() { FinishWindow(0); }

intptr_t MaskWindow::WindowProc(XWindowId window, unsigned message, uintptr_t wparam, intptr_t lparam) {
  switch (message) {
    case kClose:
      DestroyWindow();
      return 0;
    case kDestroy:
      PostQuitMessage();
      return 0;
    default:
      return DefWindowProc(window, message, wparam, lparam);
  }
}
