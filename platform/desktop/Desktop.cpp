#include "platform/desktop/Desktop.h"

#include <mutex>

#include "platform/desktop/X11Desktop.h"

namespace platform::desktop {

namespace {

std::mutex gMutex;
std::shared_ptr<DesktopBackend> gBackend = std::make_shared<X11Desktop>();

}  // namespace

void Desktop::SetBackend(std::shared_ptr<DesktopBackend> backend) {
  std::lock_guard<std::mutex> lock(gMutex);
  gBackend = backend ? std::move(backend) : std::make_shared<X11Desktop>();
}

std::shared_ptr<DesktopBackend> Desktop::Backend() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gBackend;
}

ScreenSize Desktop::PrimaryScreenSize() { return Backend()->PrimaryScreenSize(); }

WindowHandle Desktop::FindTopLevelWindow(const std::string& className) {
  return Backend()->FindTopLevelWindow(className);
}

WindowHandle Desktop::FindChildWindow(WindowHandle parent, const std::string& className) {
  return Backend()->FindChildWindow(parent, className);
}

bool Desktop::SetForegroundWindow(WindowHandle window) { return Backend()->SetForegroundWindow(window); }

void Desktop::ClickLeftButton() { Backend()->ClickLeftButton(); }

WindowHandle Desktop::FindNextTopLevelWindow(WindowHandle after, const std::string& className) {
  return Backend()->FindNextTopLevelWindow(after, className);
}

bool Desktop::GetWindowRect(WindowHandle window, RECT& rect) { return Backend()->GetWindowRect(window, rect); }

}  // namespace platform::desktop
