#include "platform/desktop/Desktop.h"

#include <mutex>

#include "platform/log/Log.h"

namespace platform::desktop {

namespace {

std::mutex gMutex;
std::shared_ptr<DesktopBackend> gBackend;

}  // namespace

void Desktop::SetBackend(std::shared_ptr<DesktopBackend> backend) {
  std::lock_guard<std::mutex> lock(gMutex);
  gBackend = std::move(backend);
}

std::shared_ptr<DesktopBackend> Desktop::Backend() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gBackend;
}

ScreenSize Desktop::PrimaryScreenSize() {
  if (auto backend = Backend()) return backend->PrimaryScreenSize();
  CLOG(WARNING) << "not available";
  return {};
}

WindowHandle Desktop::FindTopLevelWindow(const std::string& className) {
  if (auto backend = Backend()) return backend->FindTopLevelWindow(className);
  CLOG(WARNING) << "not available";
  return 0;
}

WindowHandle Desktop::FindChildWindow(WindowHandle parent, const std::string& className) {
  if (auto backend = Backend()) return backend->FindChildWindow(parent, className);
  CLOG(WARNING) << "not available";
  return 0;
}

bool Desktop::SetForegroundWindow(WindowHandle window) {
  if (auto backend = Backend()) return backend->SetForegroundWindow(window);
  CLOG(WARNING) << "not available";
  return false;
}

void Desktop::ClickLeftButton() {
  if (auto backend = Backend()) return backend->ClickLeftButton();
  CLOG(WARNING) << "not available";
}

}  // namespace platform::desktop
