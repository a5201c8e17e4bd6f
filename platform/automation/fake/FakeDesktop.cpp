#include "platform/automation/fake/FakeDesktop.h"

#include "platform/automation/fake/FakePresentationApp.h"

namespace platform::automation {

desktop::ScreenSize FakeDesktop::PrimaryScreenSize() { return app_->ScreenSize(); }

desktop::WindowHandle FakeDesktop::FindTopLevelWindow(const std::string& className) {
  return className == "screenClass" && app_->ShowRunning() ? kShowWindow : 0;
}

desktop::WindowHandle FakeDesktop::FindChildWindow(desktop::WindowHandle parent, const std::string& className) {
  if (parent != kShowWindow || !app_->ShowRunning()) return 0;
  if (className == "MsoWorkPane") return kWorkPane;
  return className == "MsoCommandBarDock" ? kCommandBarDock : 0;
}

desktop::WindowHandle FakeDesktop::FindNextTopLevelWindow(desktop::WindowHandle after, const std::string& className) {
  return after == 0 ? FindTopLevelWindow(className) : 0;
}

bool FakeDesktop::GetWindowRect(desktop::WindowHandle window, RECT& rect) {
  if (window != kShowWindow || !app_->ShowRunning()) return false;
  rect = app_->ShowWindowRect();
  return true;
}

bool FakeDesktop::SetForegroundWindow(desktop::WindowHandle window) {
  if (window != kWorkPane) return false;
  app_->CountForegroundRequest();
  return true;
}

void FakeDesktop::ClickLeftButton() { app_->LeaveBlackScreenOnClick(); }

}  // namespace platform::automation
