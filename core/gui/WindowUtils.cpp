#include "core/gui/WindowUtils.h"

#include <unistd.h>

#include <QWidget>

#include "core/utils/CommonUtils.h"
#include "platform/desktop/X11WindowFocus.h"
#include "platform/log/Log.h"

using platform::desktop::X11WindowFocus;

std::wstring GetModuleDirectory() { return CommonUtils::Utf8ToWide(CommonUtils::GetModuleDirectory()); }

bool ForceForegroundWindow(platform::desktop::WindowHandle window) {
  if (window == 0) {
    return false;
  }
  const platform::desktop::WindowHandle active = X11WindowFocus::ActiveWindow();
  if (active != 0 && X11WindowFocus::OwnerProcessId(active) == static_cast<uint32_t>(::getpid())) {
    CLOG(INFO) << "the active window 0x" << std::hex << active << " is this program's own; 0x" << window
               << " left alone";
    return false;
  }
  const bool activated = X11WindowFocus::Activate(window);
  CLOG(INFO) << "window 0x" << std::hex << window << (activated ? " brought to the front" : " could not be activated");
  return activated;
}

void RaiseIfActive(QWidget* widget) {
  if (widget != nullptr && widget->isActiveWindow()) {
    widget->raise();
  }
}
