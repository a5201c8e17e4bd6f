#include "platform/automation/fake/FakeDesktop.h"

#include "platform/automation/fake/FakePresentationApp.h"

namespace platform::automation {

desktop::ScreenSize FakeDesktop::PrimaryScreenSize() { return app_->ScreenSize(); }

desktop::WindowHandle FakeDesktop::FindTopLevelWindow(const std::string& className) {
  return className == "screenClass" && app_->ShowRunning() ? kShowWindow : 0;
}

desktop::WindowHandle FakeDesktop::FindChildWindow(desktop::WindowHandle parent, const std::string& className) {
  return parent == kShowWindow && className == "MsoWorkPane" && app_->ShowRunning() ? kWorkPane : 0;
}

bool FakeDesktop::SetForegroundWindow(desktop::WindowHandle window) {
  if (window != kWorkPane) return false;
  app_->CountForegroundRequest();
  return true;
}

void FakeDesktop::ClickLeftButton() { app_->LeaveBlackScreenOnClick(); }

}  // namespace platform::automation
