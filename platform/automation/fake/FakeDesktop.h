#pragma once

#include "platform/desktop/DesktopBackend.h"

namespace platform::automation {

class FakePresentationApp;

// The desktop as the fake presentation application shows it: the slide-show window (class
// "screenClass" with its "MsoWorkPane" and "MsoCommandBarDock" children, at the rectangle the
// test set) exists while a show runs, and a left click leaves a black screen. The application outlives this object's installation.
class FakeDesktop : public desktop::DesktopBackend {
 public:
  explicit FakeDesktop(FakePresentationApp* app) : app_(app) {}

  desktop::ScreenSize PrimaryScreenSize() override;
  desktop::WindowHandle FindTopLevelWindow(const std::string& className) override;
  desktop::WindowHandle FindChildWindow(desktop::WindowHandle parent, const std::string& className) override;
  bool SetForegroundWindow(desktop::WindowHandle window) override;
  void ClickLeftButton() override;
  desktop::WindowHandle FindNextTopLevelWindow(desktop::WindowHandle after, const std::string& className) override;
  bool GetWindowRect(desktop::WindowHandle window, RECT& rect) override;

 private:
  static constexpr desktop::WindowHandle kShowWindow = 1;
  static constexpr desktop::WindowHandle kWorkPane = 2;
  static constexpr desktop::WindowHandle kCommandBarDock = 3;

  FakePresentationApp* app_;
};

}  // namespace platform::automation
