#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/desktop/DesktopBackend.h"

namespace platform::automation {

// The desktop while LibreOffice Impress is the presentation application: the window the office's
// show runs in answers for the presentation application's slide-show window ("screenClass") and
// for its work pane and command-bar dock children, which Impress does not have, and a click that
// would leave the show's black screen leaves it without the step on that the office would take;
// everything else is the X server's. The office tells where its show window lies; the window is
// the topmost viewable top-level window there that carries no class or the office's, or, where a
// window manager moved or resized it, the office's window that the window manager shows full
// screen. Any thread.
class ImpressDesktop : public desktop::DesktopBackend {
 public:
  struct Office {
    // The show window's rectangle on the screen; none while no show runs.
    std::function<std::optional<RECT>()> showWindowRect;
    // Takes a click as the end of the show's black screen; false when the screen is not black.
    std::function<bool()> leaveBlackScreen;
  };

  explicit ImpressDesktop(Office office);

  desktop::ScreenSize PrimaryScreenSize() override;
  desktop::WindowHandle FindTopLevelWindow(const std::string& className) override;
  desktop::WindowHandle FindChildWindow(desktop::WindowHandle parent, const std::string& className) override;
  bool SetForegroundWindow(desktop::WindowHandle window) override;
  void ClickLeftButton() override;
  desktop::WindowHandle FindNextTopLevelWindow(desktop::WindowHandle after, const std::string& className) override;
  bool GetWindowRect(desktop::WindowHandle window, RECT& rect) override;

 private:
  desktop::WindowHandle ShowWindow();

  Office office_;
  std::shared_ptr<desktop::DesktopBackend> x11_;
};

}  // namespace platform::automation
